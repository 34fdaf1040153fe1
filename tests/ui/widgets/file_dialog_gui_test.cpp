/*
 * Tests FileDialog's conversion of pipe-separated filters into Qt's ";;" form, its queue of
 * scripted answers, and the real QFileDialog each window shows. A queued answer is taken by one
 * Execute call in the order queued. A path or a callable gives a chosen name, and std::nullopt
 * cancels. The ShownDialogs fixture starts a poll with when_shown before it calls show(). That
 * poll finds the modal dialog, fills in a path and accepts it, and answers any replace question
 * No, so the test can compare the filters and the question with each window's expectation.
 */
#include "ui/widgets/file_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "app/main_form.h"
#include "tests/gui_support.h"
#include "tests/ir_signals.h"
#include "ui/analyser/waveform_file_commands.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/tester/line_window.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

TEST(FileDialog, FiltersInQtForm) {
    // Each caption|pattern pair becomes "caption (pattern)" and the pairs are joined with ";;", so
    // "Word文档|*.doc" becomes "Word文档 (*.doc)".
    EXPECT_EQ(
        FileDialog::qt_filter(QStringLiteral("文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*")),
        QStringLiteral("文本文件(.txt) (*.txt);;Word文档 (*.doc);;所有文件 (*.*)"));
    // A caption that already holds its pattern still gets the pattern appended in this form; the
    // shown dialog's labels are checked separately below.
    EXPECT_EQ(FileDialog::qt_filter(QStringLiteral("文本文件(*.txt)|*.txt")),
              QStringLiteral("文本文件(*.txt) (*.txt)"));
}

TEST(FileDialog, AnswersInOrderAndAddsTheDefaultExtension) {
    QWidget parent;
    FileDialog dialog(FileDialog::Mode::Save, &parent, QStringLiteral("SaveDialog1"));
    dialog.FileName = QStringLiteral("波形");
    dialog.DefaultExt = QStringLiteral("*.txt");
    QString offered;
    // The first answer is a callable that receives the dialog, which lets the test see which
    // FileName the dialog offered before the answer replaced it.
    FileDialog::answer_next([&](const FileDialog& d) {
        offered = d.FileName;
        return std::optional<QString>(QStringLiteral("/tmp/x/wave"));
    });
    // This answer already has an extension, and the next one is a cancel.
    FileDialog::answer_next(QStringLiteral("/tmp/x/wave.doc"));
    FileDialog::answer_next(std::nullopt);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(offered, QStringLiteral("波形"));
    // "/tmp/x/wave" has no extension, so the DefaultExt "*.txt" adds ".txt" without its "*".
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.txt"));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.doc"));
    EXPECT_FALSE(dialog.Execute());
    // A cancelled Execute returns false and leaves the previous FileName in place.
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.doc"));
    // Each Execute took one queued answer, so none is left over for later tests.
    EXPECT_EQ(FileDialog::pending_answers(), 0);
}

TEST(FileDialog, OpeningTakesTheChosenNameAsItIsWithoutAddingAnExtension) {
    QWidget parent;
    FileDialog dialog(FileDialog::Mode::Open, &parent, QStringLiteral("OpenDialog1"));
    dialog.DefaultExt = QStringLiteral("*.txt");
    FileDialog::answer_next(QStringLiteral("/tmp/x/wave"));
    ASSERT_TRUE(dialog.Execute());
    // In Open mode, "/tmp/x/wave" stays without the ".txt" that Save would add.
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave"));
}

// ---- the Qt dialogs the windows show

// Runs `act` on the modal dialog of type T as soon as it shows. The timer
// that waits for it is returned: deleting it stops the wait.
template <class T>
QTimer* when_shown(std::function<void(T&)> act) {
    // The timer has no parent and calls deleteLater on both of its exit paths.
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, ticks] {
        // At 5 ms per tick, 2000 ticks give the dialog about ten seconds to appear.
        if (++*ticks > 2000) {  // never shown: the test fails on what it did not see
            poll->stop();
            poll->deleteLater();
            return;
        }
        // This check runs inside the modal dialog's own event loop, which keeps timers firing
        // while show() blocks.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            // The poll stops before act runs, so a nested modal that act opens cannot trigger it
            // again.
            act(*dialog);
        }
    });
    poll->start();
    return poll;
}

QStringList combo_items(const QFileDialog& dialog) {
    QStringList items;
    // If no combo has that object name, the list comes back empty, and the comparison shows no
    // filters.
    if (const auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    }
    return items;
}

class ShownDialogs : public test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        finish_startup();
    }
    // Shows `dialog` as its window does, answers it with `path` and tells
    // what the Qt dialog showed: its filters and any question asked.
    struct Seen {
        bool chosen = false;
        QStringList filters;
        QString question;
    };
    Seen execute(const std::function<void()>& show, const QString& path) {
        Seen seen;
        // The poll must be started before show(), because show() blocks until the dialog closes.
        when_shown<QFileDialog>([&seen, path](QFileDialog& dialog) {
            seen.filters = combo_items(dialog);
            // The question timer deletes itself once it fires, and QPointer then becomes null,
            // which makes the delete below do nothing.
            QPointer<QTimer> question = when_shown<QMessageBox>([&seen](QMessageBox& box) {
                seen.question = box.text();
                if (QAbstractButton* no = box.button(QMessageBox::No))
                    no->click();
                else
                    box.reject();
            });
            // The dialog may start where an earlier test's folder was.
            dialog.setDirectory(QFileInfo(path).absolutePath());
            dialog.selectFile(QFileInfo(path).fileName());
            // accept is virtual, so QFileDialog's override runs, and any replace question is
            // answered by the inner poll before this call returns.
            static_cast<QDialog&>(dialog).accept();  // QFileDialog's own, which may ask
            // A dialog that is still visible had its accept refused after the question was
            // answered No.
            seen.chosen = !dialog.isVisible();
            delete question;   // no question came
            // Rejecting closes the dialog, so show() returns.
            if (!seen.chosen)  // the question was answered No
                dialog.reject();
        });
        show();
        // The lambda fills seen through its reference while show() runs, so seen is complete here.
        return seen;
    }
    QString existing_file() {
        // An existing file is the one that makes a replacing save dialog ask its question.
        const QString path = scratch.filePath(QStringLiteral("there.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        return path;
    }
};

// Each filter reads exactly as its caption, never with Qt's copy of the
// pattern after it ("文本文件(*.txt) (*.txt)").
TEST_F(ShownDialogs, FiltersReadExactlyAsTheirCaptions) {
    struct Case {
        const char* what;
        std::function<void()> show;
        QStringList expected;
    };
    const QString there = existing_file();
    const std::vector<Case> cases = {
        {"waveform open", [this] { trigger("N2"); }, {QStringLiteral("文本文件(*.txt)")}},
        {"waveform save",
         [this] { main_form().waveform_file().SaveDialog1->Execute(); },
         {QStringLiteral("文本文件(.txt)"), QStringLiteral("Word文档"),
          QStringLiteral("所有文件")}},
        {"test-file save",
         [this] { controls(*program->Form1).SaveDialog1->Execute(); },
         {QStringLiteral("文本文件(.txt)"), QStringLiteral("Word文档"),
          QStringLiteral("所有文件")}},
        {"records CSV",
         [this] { program->line_window->ExportDialog->Execute(); },
         {QStringLiteral("CSV (*.csv)")}},
    };
    for (const Case& c : cases) {
        const Seen seen = execute(c.show, there);
        // Joining both lists with '|' makes a mismatch print the whole list with the case name.
        EXPECT_EQ(to_std(seen.filters.join(QLatin1Char('|'))),
                  to_std(c.expected.join(QLatin1Char('|'))))
            << c.what;
    }
}

// The new save dialogs ask before they replace a file; the waveform and
// test-file dialogs replace it as they always did.
TEST_F(ShownDialogs, SaveDialogsAskBeforeReplacingAFileExceptTheWaveformAndTestFile) {
    // Gives the exchange a captured signal before its export is run.
    capture(test::nec_like({0x04, 0xFB, 0x08, 0xF7}));
    const QString there = existing_file();
    struct Case {
        const char* what;
        std::function<void()> show;
        bool asks;
    };
    SignalExchange& exchange = main_form().signal_exchange();
    const std::vector<Case> cases = {
        {"signal export", [&exchange] { exchange.export_channel("pronto"); }, true},
        {"key table export", [&exchange] { exchange.KeyTableSaveDialog->Execute(); }, true},
        {"records CSV", [this] { program->line_window->ExportDialog->Execute(); }, true},
        {"picture", [this] { main_form().PictureDialog->Execute(); }, true},
        {"waveform", [this] { main_form().waveform_file().SaveDialog1->Execute(); }, false},
        {"test file", [this] { controls(*program->Form1).SaveDialog1->Execute(); }, false},
    };
    for (const Case& c : cases) {
        const Seen seen = execute(c.show, there);
        if (c.asks) {
            // The question must name the file, and answering No must leave nothing chosen.
            EXPECT_TRUE(seen.question.contains(QStringLiteral("there.txt"))) << c.what;
            EXPECT_FALSE(seen.chosen) << c.what;
        } else {
            // Printing the question shows which dialog asked when it should not have.
            EXPECT_TRUE(seen.question.isEmpty()) << c.what << ": " << to_std(seen.question);
            EXPECT_TRUE(seen.chosen) << c.what;
        }
    }
}

}  // namespace
}  // namespace lumivex
