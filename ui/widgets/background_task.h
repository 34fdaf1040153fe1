// Long work (reading every record, writing an export) runs on a worker
// thread while the window stays live: the GUI thread goes on processing
// events and shows a progress dialog whose button cancels the work.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class QProgressDialog;
class QWidget;

namespace lumivex {

// Shared by the worker (which reports) and the dialog (which cancels).
struct TaskProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};  // 0: not known yet
};

class BackgroundTask {
  public:
    // Runs `work` on a thread of its own and returns when it has finished;
    // meanwhile the GUI thread handles events and, after a moment, shows a
    // progress dialog over `parent` with `label` and a cancel button. True
    // when the work ran to its end, false when it was cancelled (the work
    // sees `cancelled` and should stop soon).
    static bool run(QWidget* parent, const QString& label, const QString& cancel_text,
                    const std::function<void(TaskProgress&)>& work);

    // The dialog of the task under way (none when there is none), and a way
    // to cancel it as the dialog's button does.
    static QProgressDialog* dialog();
    static void cancel();
    static bool running();
};

}  // namespace lumivex
