/*
 * Runs a callback on its own QThread while a local event loop keeps the GUI thread handling
 * events, and a timer feeds a window-modal progress dialog from the shared TaskProgress. The
 * running task's dialog and progress sit in file-level pointers so the static dialog(), cancel()
 * and running() can reach them; run() saves the previous pair and restores it on return, so a run
 * started inside another run's loop hands back to the outer one.
 */
#include "ui/widgets/background_task.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <limits>
#include <memory>

namespace lumivex {

namespace {

constexpr int kShowAfterMs = 400;
constexpr int kUpdateMs = 100;

// The task under way; tasks run one at a time (the dialog is window modal).
QPointer<QProgressDialog> current_dialog;
TaskProgress* current_progress = nullptr;

}  // namespace

bool BackgroundTask::run(QWidget* parent, const QString& label, const QString& cancel_text,
                         const std::function<void(TaskProgress&)>& work) {
    TaskProgress progress;
    QProgressDialog dialog(label, cancel_text, 0, 0, parent);
    dialog.setObjectName(QStringLiteral("TaskProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(kShowAfterMs);
    // Reaching the maximum must neither hide nor reset the dialog while the work may still run;
    // run() hides it itself at the end.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&progress] { progress.cancelled = true; });

    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&work, &progress] { work(progress); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer update;
    update.setInterval(kUpdateMs);
    QObject::connect(&update, &QTimer::timeout, &dialog, [&dialog, &progress] {
        const std::int64_t total = progress.total;
        constexpr std::int64_t kMost = std::numeric_limits<int>::max();
        // Only a known total that fits an int sets the range; otherwise it stays 0..0, which
        // QProgressDialog shows as a busy indicator. done is capped at total, so 12 of 10 shows as
        // 10 of 10.
        if (total > 0 && total <= kMost) {
            dialog.setMaximum(static_cast<int>(total));
            dialog.setValue(static_cast<int>(std::min(progress.done.load(), total)));
        }
    });

    const QPointer<QProgressDialog> outer_dialog = current_dialog;
    TaskProgress* const outer_progress = current_progress;
    current_dialog = &dialog;
    current_progress = &progress;
    dialog.setValue(0);  // starts the dialog's own clock for minimumDuration
    update.start();
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    // The QThread must have returned before the unique_ptr destroys it at the end of the scope.
    thread->wait();
    update.stop();
    current_dialog = outer_dialog;
    current_progress = outer_progress;
    dialog.hide();
    return !progress.cancelled;
}

QProgressDialog* BackgroundTask::dialog() {
    return current_dialog;
}

void BackgroundTask::cancel() {
    if (current_progress != nullptr)
        current_progress->cancelled = true;
}

bool BackgroundTask::running() {
    return current_progress != nullptr;
}

}  // namespace lumivex
