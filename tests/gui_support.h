// A whole program per test, driven through its real windows.
#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/program.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/virtual_hid_bus.h"
#include "core/languages/text_catalogue.h"
#include "core/records/station_stores.h"
#include "ui/analyser/device_link.h"
#include "ui/analyser/wave_view.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/message_box.h"

namespace lumivex {

// A control of `window` by its object name; a test fails when there is none.
template <class T>
T* control(const QObject& window, const QString& name) {
    T* found = dynamic_cast<T*>(window.findChild<QObject*>(name));
    if (found == nullptr)
        ADD_FAILURE() << "no control " << name.toStdString();
    return found;
}

// The tester window's controls, found by their names: the window keeps them
// to itself, and the tests read them back.
struct TesterControls {
    explicit TesterControls(const TForm1& f) : form(f) {}
    KeyPanel* Panel(int k) const {
        return control<KeyPanel>(form, QStringLiteral("Panel%1").arg(k));
    }

    const TForm1& form;
    QScrollArea* Scroll = control<QScrollArea>(form, QStringLiteral("Scroll"));
    QWidget* Canvas = control<QWidget>(form, QStringLiteral("Canvas"));
    QWidget* Panel999 = control<QWidget>(form, QStringLiteral("Panel999"));
    QLabel* Label5 = control<QLabel>(form, QStringLiteral("Label5"));
    QPlainTextEdit* Memo1 = control<QPlainTextEdit>(form, QStringLiteral("Memo1"));
    QGroupBox* GroupBox1 = control<QGroupBox>(form, QStringLiteral("GroupBox1"));
    QGroupBox* GroupBox3 = control<QGroupBox>(form, QStringLiteral("GroupBox3"));
    QLabel* Label111 = control<QLabel>(form, QStringLiteral("Label111"));
    QLineEdit* Edit2 = control<QLineEdit>(form, QStringLiteral("Edit2"));
    QLabel* Label1 = control<QLabel>(form, QStringLiteral("Label1"));
    QComboBox* ComboBox1 = control<QComboBox>(form, QStringLiteral("ComboBox1"));
    QLabel* Label2 = control<QLabel>(form, QStringLiteral("Label2"));
    QLineEdit* Edit1 = control<QLineEdit>(form, QStringLiteral("Edit1"));
    QCheckBox* CheckBox1 = control<QCheckBox>(form, QStringLiteral("CheckBox1"));
    QPushButton* Button5 = control<QPushButton>(form, QStringLiteral("Button5"));
    QGroupBox* GroupBox2 = control<QGroupBox>(form, QStringLiteral("GroupBox2"));
    QPushButton* Button1 = control<QPushButton>(form, QStringLiteral("Button1"));
    QPushButton* Button2 = control<QPushButton>(form, QStringLiteral("Button2"));
    QPushButton* Button3 = control<QPushButton>(form, QStringLiteral("Button3"));
    QPushButton* Button4 = control<QPushButton>(form, QStringLiteral("Button4"));
    QPlainTextEdit* Memo2 = control<QPlainTextEdit>(form, QStringLiteral("Memo2"));
    QLabel* Label8 = control<QLabel>(form, QStringLiteral("Label8"));
    QLabel* Label7 = control<QLabel>(form, QStringLiteral("Label7"));
    QLabel* Label3 = control<QLabel>(form, QStringLiteral("Label3"));
    QTimer* Timer1 = control<QTimer>(form, QStringLiteral("Timer1"));
    QTimer* Timer2 = control<QTimer>(form, QStringLiteral("Timer2"));
    FileDialog* OpenDialog1 = control<FileDialog>(form, QStringLiteral("OpenDialog1"));
    FileDialog* SaveDialog1 = control<FileDialog>(form, QStringLiteral("SaveDialog1"));
};

inline TesterControls controls(const TForm1& tester) {
    return TesterControls(tester);
}

}  // namespace lumivex

namespace lumivex::test {

// Runs the event loop until `done` or the time is up. Reports come from other
// threads as posted events; the tick only makes sure the loop looks at the clock.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QTimer tick;
    tick.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class ProgramTest : public testing::Test {
  protected:
    // Every test has its own settings file, in a scratch folder.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // Given back at the end: a later test must not write into this
        // test's folder once it is gone (it would be made again, and left).
        for (Variable& v : variables_)
            v.value =
                qEnvironmentVariableIsSet(v.name) ? std::optional(qgetenv(v.name)) : std::nullopt;
        settings_file = scratch.filePath(QStringLiteral("IR_SET.txt"));
        qputenv("LUMIVEX_SETTINGS", settings_file.toUtf8());
        // Language files only from the scratch folder, none of the machine's.
        qputenv("LUMIVEX_LANGUAGES", scratch.filePath(QStringLiteral("languages")).toUtf8());
        // No test sees the machine's own HID devices: the program's devices
        // are a virtual bus that tests plug simulated boxes into.
        bus = std::make_shared<VirtualHidBus>();
        start_program();
    }
    void start_program() {
        program.reset();
        exit_codes.clear();
        ProgramOptions options;
        options.backend = bus;
        options.station_stores = station_stores;
        // Nor the machine's other sources of captures: only those a test gives.
        options.source_directories = source_directories;
        program = std::make_unique<Program>(std::move(options));
        program->mainForm->end_process = [this](int code) { exit_codes.push_back(code); };
    }
    // Starts the program again, the settings file holding `text` (or no file).
    void restart_with_settings(const std::optional<std::string>& text) {
        program.reset();
        QFile::remove(settings_file);
        if (text) {
            QFile file(settings_file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text->data(), static_cast<qint64>(text->size()));
        }
        start_program();
    }
    std::string settings_text() const {
        QFile file(settings_file);
        if (!file.open(QIODevice::ReadOnly))
            return "<no file>";
        return file.readAll().toStdString();
    }
    void TearDown() override {
        program.reset();
        for (const Variable& v : variables_) {
            if (v.value)
                qputenv(v.name, *v.value);
            else
                qunsetenv(v.name);
        }
        use_added_language(nullptr);
        EXPECT_EQ(FileDialog::pending_answers(), 0) << "a dialog answer was never used";
        FileDialog::clear_answers();
    }

    TmainForm& main_form() { return *program->mainForm; }
    ChannelStore& store() { return program->store; }

    // Lets the start-up timer tick, as the message loop would.
    void finish_startup() {
        EXPECT_TRUE(test::wait_until([&] { return !main_form().Timer1->isActive(); }, 2000))
            << "never true: !main_form().Timer1->isActive()";
    }

    // The capture box sends the frame that carries `levels`.
    void capture(std::span<const double> levels) {
        auto reports = encode_frame(levels);
        ASSERT_TRUE(reports) << reports.error();
        for (const Report& r : *reports)
            send_report(r);
    }
    void send_report(std::span<const std::uint8_t> bytes) {
        main_form().ReceiveReport(nullptr, 0, bytes.data(),
                                  static_cast<std::uint16_t>(bytes.size()));
    }

    void trigger(std::string_view item) {
        QAction* action = main_form().menu_item(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    QTemporaryDir scratch;
    QString settings_file;
    MessageCollector messages;  // no test shows a modal box
    std::shared_ptr<VirtualHidBus> bus;
    // Where the production line keeps its records; none: the real databases.
    std::shared_ptr<StationStores> station_stores;
    SourceDirectories source_directories;
    std::unique_ptr<Program> program;
    std::vector<int> exit_codes;

  private:
    struct Variable {
        const char* name;
        std::optional<QByteArray> value;
    };
    Variable variables_[2] = {{"LUMIVEX_SETTINGS", {}}, {"LUMIVEX_LANGUAGES", {}}};
};

}  // namespace lumivex::test
