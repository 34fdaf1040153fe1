#include "tester/line_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "records/line_store.h"
#include "records/record_csv.h"
#include "records/sha256.h"
#include "tester/line_texts.h"
#include "tester/test_file.h"
#include "tester/tester_form.h"
#include "widgets/file_dialog.h"
#include "widgets/qt_text.h"

#include "records/postgres_store.h"
#include "records/sqlite_store.h"

namespace lumivex {

namespace {

constexpr int kVerdictPixels = 72;  // about 19 mm on a common screen: readable from two metres
constexpr int kServerCheckMs = 1000;
constexpr std::chrono::milliseconds kSenderIdleCheck{5000};
constexpr std::string_view kCsvFilter = "CSV (*.csv)|*.csv";
const QColor kPassColour(0, 150, 0);
const QColor kFailColour(210, 0, 0);
const QColor kWaitingColour(120, 120, 120);
const QColor kProblemText(190, 0, 0);
const QColor kFineText(0, 100, 0);
const QColor kWarningText(170, 90, 0);

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

QColor key_background(UnitKeyState state) {
    switch (state) {
        case UnitKeyState::Passed:
            return {170, 230, 170};
        case UnitKeyState::OutOfOrder:
            return {250, 210, 140};
        case UnitKeyState::Missing:
            return {250, 160, 160};
        case UnitKeyState::Waiting:
            break;
    }
    return {255, 255, 255};
}

}  // namespace

QColor LineWindow::pass_colour() {
    return kPassColour;
}
QColor LineWindow::fail_colour() {
    return kFailColour;
}
QColor LineWindow::waiting_colour() {
    return kWaitingColour;
}

LineWindow::LineWindow(TForm1& tester, const UiLanguage& language,
                       std::filesystem::path settings_file, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tester_(tester),
      language_(language),
      settings_file_(std::move(settings_file)) {
    setObjectName(QStringLiteral("LineWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    build_controls();
    auto read = read_line_settings(line_settings_path(settings_file_));
    if (read)
        settings_ = *read;
    else
        settings_error_ = read.failure();
    show_settings();
    apply_settings();
    tester_.on_judged = [this](const JudgedCapture& capture) { judged(capture); };
    tester_.on_learned = [this](int key) { learned(key); };
    tester_.on_test_file_opened = [this](const QString& path, const std::string& text) {
        test_file_opened(path, text);
    };
    tester_.on_test_file_saved = [this](const QString& path, const std::string& text) {
        test_file_opened(path, text);
    };
    apply_language(language_.language());
}

LineWindow::~LineWindow() {
    tester_.on_judged = nullptr;
    tester_.on_learned = nullptr;
    tester_.on_test_file_opened = nullptr;
    tester_.on_test_file_saved = nullptr;
}

void LineWindow::build_controls() {
    resize(1000, 700);
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    VerdictLabel = named(new QLabel(this), "VerdictLabel");
    VerdictLabel->setTextFormat(Qt::PlainText);
    VerdictLabel->setAlignment(Qt::AlignCenter);
    VerdictLabel->setAutoFillBackground(true);
    VerdictLabel->setMinimumHeight(260);
    QFont big = VerdictLabel->font();
    big.setPixelSize(kVerdictPixels);
    big.setBold(true);
    VerdictLabel->setFont(big);
    paint(VerdictLabel, QPalette::WindowText, Qt::white);
    left->addWidget(VerdictLabel);

    ExplainLabel = named(new QLabel(this), "ExplainLabel");
    WarningLabel = named(new QLabel(this), "WarningLabel");
    RecordsLabel = named(new QLabel(this), "RecordsLabel");
    for (QLabel* label : {ExplainLabel, WarningLabel, RecordsLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont font = label->font();
        font.setPixelSize(16);
        label->setFont(font);
        left->addWidget(label);
    }
    ExplainLabel->setMinimumHeight(130);
    paint(WarningLabel, QPalette::WindowText, kWarningText);
    left->addStretch();

    auto* serial_row = new QHBoxLayout;
    SerialCaption = named(new QLabel(this), "SerialCaption");
    SerialEdit = named(new QLineEdit(this), "SerialEdit");
    serial_row->addWidget(SerialCaption);
    serial_row->addWidget(SerialEdit, 1);
    right->addLayout(serial_row);
    SerialLabel = named(new QLabel(this), "SerialLabel");
    SerialLabel->setTextFormat(Qt::PlainText);
    SerialLabel->setWordWrap(true);
    right->addWidget(SerialLabel);
    SerialRequiredCheck = named(new QCheckBox(this), "SerialRequiredCheck");
    SequenceCheck = named(new QCheckBox(this), "SequenceCheck");
    UnitDoneButton = named(new QPushButton(this), "UnitDoneButton");
    right->addWidget(SerialRequiredCheck);
    right->addWidget(SequenceCheck);
    right->addWidget(UnitDoneButton);
    UnitKeysCaption = named(new QLabel(this), "UnitKeysCaption");
    UnitKeysList = named(new QListWidget(this), "UnitKeysList");
    right->addWidget(UnitKeysCaption);
    right->addWidget(UnitKeysList, 1);

    SettingsGroup = named(new QGroupBox(this), "SettingsGroup");
    auto* form = new QFormLayout(SettingsGroup);
    const auto row = [&](QLabel*& caption, const char* name, QWidget* field) {
        caption = named(new QLabel(SettingsGroup), name);
        form->addRow(caption, field);
    };
    row(StationCaption, "StationCaption", StationEdit = named(new QLineEdit, "StationEdit"));
    row(OperatorCaption, "OperatorCaption", OperatorEdit = named(new QLineEdit, "OperatorEdit"));
    StationFileRadio = named(new QRadioButton(SettingsGroup), "StationFileRadio");
    ServerRadio = named(new QRadioButton(SettingsGroup), "ServerRadio");
    form->addRow(StationFileRadio);
    form->addRow(ServerRadio);
    row(HostCaption, "HostCaption", HostEdit = named(new QLineEdit, "HostEdit"));
    PortSpin = named(new QSpinBox, "PortSpin");
    PortSpin->setRange(1, 65535);
    row(PortCaption, "PortCaption", PortSpin);
    row(DatabaseCaption, "DatabaseCaption", DatabaseEdit = named(new QLineEdit, "DatabaseEdit"));
    row(UserCaption, "UserCaption", UserEdit = named(new QLineEdit, "UserEdit"));
    row(ServiceCaption, "ServiceCaption", ServiceEdit = named(new QLineEdit, "ServiceEdit"));
    PasswordNote = named(new QLabel(SettingsGroup), "PasswordNote");
    form->addRow(PasswordNote);
    ApplyButton = named(new QPushButton(SettingsGroup), "ApplyButton");
    form->addRow(ApplyButton);
    right->addWidget(SettingsGroup);

    auto* buttons = new QHBoxLayout;
    ExportButton = named(new QPushButton(this), "ExportButton");
    YieldButton = named(new QPushButton(this), "YieldButton");
    buttons->addWidget(ExportButton);
    buttons->addWidget(YieldButton);
    right->addLayout(buttons);

    ExportDialog = new FileDialog(FileDialog::Mode::Save, this, QStringLiteral("ExportDialog"));
    ExportDialog->Filter = qs(kCsvFilter);
    ExportDialog->DefaultExt = QStringLiteral("*.csv");
    ExportDialog->FileName = QStringLiteral("records.csv");

    ServerTimer = new QTimer(this);
    ServerTimer->setInterval(kServerCheckMs);
    connect(ServerTimer, &QTimer::timeout, this, [this] {
        if (sender_)
            server_error_ = sender_->server_error();
        render_records_state();
    });

    connect(SerialEdit, &QLineEdit::returnPressed, this, &LineWindow::SerialEditReturn);
    connect(UnitDoneButton, &QPushButton::clicked, this, &LineWindow::UnitDoneClick);
    connect(ApplyButton, &QPushButton::clicked, this, &LineWindow::ApplyClick);
    connect(ExportButton, &QPushButton::clicked, this, &LineWindow::ExportClick);
    connect(YieldButton, &QPushButton::clicked, this, [this] {
        if (show_yield)
            show_yield();
    });
    for (QCheckBox* check : {SerialRequiredCheck, SequenceCheck})
        connect(check, &QCheckBox::toggled, this, &LineWindow::rules_changed);
}

// --- settings and the store

void LineWindow::show_settings() {
    const QSignalBlocker serial(SerialRequiredCheck);
    const QSignalBlocker sequence(SequenceCheck);
    StationEdit->setText(qs(settings_.station));
    OperatorEdit->setText(qs(settings_.operator_name));
    SerialRequiredCheck->setChecked(settings_.serial_required);
    SequenceCheck->setChecked(settings_.sequence_mode);
    StationFileRadio->setChecked(settings_.target == RecordsTarget::Station);
    ServerRadio->setChecked(settings_.target == RecordsTarget::Server);
    HostEdit->setText(qs(settings_.server.host));
    PortSpin->setValue(settings_.server.port);
    DatabaseEdit->setText(qs(settings_.server.database));
    UserEdit->setText(qs(settings_.server.user));
    ServiceEdit->setText(qs(settings_.server.service));
}

LineSettings LineWindow::settings_from_controls() const {
    LineSettings s = settings_;
    s.station = to_std(StationEdit->text());
    s.operator_name = to_std(OperatorEdit->text());
    s.serial_required = SerialRequiredCheck->isChecked();
    s.sequence_mode = SequenceCheck->isChecked();
    s.target = ServerRadio->isChecked() ? RecordsTarget::Server : RecordsTarget::Station;
    s.server.host = to_std(HostEdit->text());
    s.server.port = PortSpin->value();
    s.server.database = to_std(DatabaseEdit->text());
    s.server.user = to_std(UserEdit->text());
    s.server.service = to_std(ServiceEdit->text());
    return s;
}

void LineWindow::apply_settings() {
    session.rules = {settings_.serial_required,
                     settings_.sequence_mode,
                     {settings_.fail_on_repeat, settings_.fail_on_out_of_order}};
    session.context.station = settings_.station;
    session.context.operator_name = settings_.operator_name;
    records_file_ = settings_.records_file.empty()
                        ? station_records_path(settings_file_)
                        : std::filesystem::path(std::u8string(settings_.records_file.begin(),
                                                              settings_.records_file.end()));
}

void LineWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!store_opened_) {
        open_store();
        render_records_state();
    }
}

void LineWindow::ensure_store() {
    if (!store_opened_)
        open_store();
}

void LineWindow::open_store() {
    sender_.reset();
    server_error_.reset();
    ServerTimer->stop();
    store_opened_ = true;
#ifdef LUMIVEX_HAVE_DATABASES
    const bool to_server = settings_.target == RecordsTarget::Server;
    SqliteOptions options;
    options.queue_for_server = to_server;
    std::error_code ignored;
    std::filesystem::create_directories(records_file_.parent_path(), ignored);
    auto local = SqliteRecordStore::open(records_file_, options);
    if (!local) {
        session.set_store(nullptr, local.failure());
        return;
    }
    session.set_store(std::move(local.value()));
    if (!to_server)
        return;
    const ServerSettings server = settings_.server;
    auto line = LineRecordStore::open(
        records_file_, [server]() -> RecordResult<std::unique_ptr<RecordStore>> {
            auto connected = PostgresRecordStore::connect(server);
            if (!connected)
                return connected.failure();
            return std::unique_ptr<RecordStore>(std::move(connected.value()));
        });
    if (!line) {
        server_error_ = line.failure();
        return;
    }
    sender_ = std::make_shared<RecordSender>(std::move(line.value()), kSenderIdleCheck);
    sender_->notify();
    ServerTimer->start();
#else
    session.set_store(std::make_unique<MemoryRecordStore>());
#endif
}

void LineWindow::use_store(std::unique_ptr<RecordStore> store) {
    store_opened_ = true;
    sender_.reset();
    server_error_.reset();
    session.set_store(std::move(store));
    render();
}

void LineWindow::after_commit() {
    if (sender_)
        sender_->notify();
}

RecordResult<std::vector<Record>> LineWindow::all_records() {
    ensure_store();
#ifdef LUMIVEX_HAVE_DATABASES
    if (settings_.target == RecordsTarget::Server) {
        if (auto server = PostgresRecordStore::connect(settings_.server))
            return server.value()->query({});
    }
#endif
    if (session.store() == nullptr)
        return session.store_error().value_or(
            RecordError{RecordError::Code::StorageFailed, {}, 0, {}, {}});
    return session.store()->query({});
}

// --- what the tester reports

void LineWindow::judged(const JudgedCapture& capture) {
    const KeyTable& table = tester_.tester.table;
    if (test_file_changed_) {
        session.context.test_file_sha256 = sha256_hex(test_file_text(table));
        test_file_changed_ = false;
    }
    ensure_store();
    // Committed here, before anything of the verdict is shown.
    CaptureVerdict verdict = session.on_capture(table, capture.levels, capture.level_count,
                                                capture.tolerance, capture.lines, now_stamp());
    after_commit();
    const auto count = static_cast<std::size_t>(
        std::clamp(capture.level_count, 0, static_cast<int>(capture.levels.size())));
    last_levels_.assign(capture.levels.begin(), capture.levels.begin() + count);
    last_tolerance_ = capture.tolerance;
    last_unit_ = verdict.unit;
    last_ = std::move(verdict);
    render();
}

void LineWindow::learned(int key) {
    // The table no longer is the file as read: its hash is taken again.
    test_file_changed_ = true;
    warning_key_.reset();
    warning_close_.clear();
    const auto tolerance = parse_tolerance(to_std(tester_.ComboBox1->currentText()));
    if (tolerance) {
        warning_close_ = keys_too_close(tester_.tester.table, key, *tolerance);
        if (!warning_close_.empty()) {
            warning_key_ = key;
            warning_tolerance_ = *tolerance;
        }
    }
    render();
}

void LineWindow::test_file_opened(const QString& path, const std::string& text) {
    session.context.test_file = to_std(QFileInfo(path).fileName());
    session.context.test_file_sha256 = sha256_hex(text);
    test_file_changed_ = false;
    warning_key_.reset();
    warning_close_.clear();
    render();
}

// --- the unit

void LineWindow::SerialEditReturn() {
    ensure_store();
    auto scanned =
        session.scan_serial(to_std(SerialEdit->text()), tester_.tester.table, now_stamp());
    // The edit is emptied either way: a scanner's next code must not be
    // appended to a refused one.
    SerialEdit->clear();
    if (!scanned) {
        serial_error_ = scanned.failure();
    } else {
        serial_error_.reset();
        last_.reset();
        last_unit_ = scanned.value();
        after_commit();
    }
    render();
}

void LineWindow::UnitDoneClick() {
    ensure_store();
    if (auto unit = session.finish_unit(tester_.tester.table, now_stamp())) {
        last_unit_ = std::move(unit);
        after_commit();
    }
    render();
}

void LineWindow::rules_changed() {
    settings_.serial_required = SerialRequiredCheck->isChecked();
    settings_.sequence_mode = SequenceCheck->isChecked();
    session.rules.serial_required = settings_.serial_required;
    session.rules.sequence_mode = settings_.sequence_mode;
    const auto saved = write_line_settings(line_settings_path(settings_file_), settings_);
    status_ = saved ? QString() : qs(describe(saved.failure(), language()));
    render();
}

void LineWindow::ApplyClick() {
    settings_ = settings_from_controls();
    const auto saved = write_line_settings(line_settings_path(settings_file_), settings_);
    status_ = saved ? qs(kLineCaptions.settings_saved.in(language()))
                    : qs(describe(saved.failure(), language()));
    if (saved)
        settings_error_.reset();
    apply_settings();
    open_store();
    render();
}

void LineWindow::ExportClick() {
    if (!ExportDialog->Execute())
        return;
    const Language lang = language();
    const auto records = all_records();
    if (!records) {
        status_ = qs(kLineCaptions.not_exported.in(lang)) + qs(describe(records.failure(), lang));
    } else {
        std::ofstream out(to_path(ExportDialog->FileName), std::ios::binary | std::ios::trunc);
        write_csv(out, *records);
        out.close();
        status_ =
            out ? qs(kLineCaptions.exported.in(lang)) +
                      QStringLiteral("%1 - %2").arg(records->size()).arg(ExportDialog->FileName)
                : qs(kLineCaptions.not_exported.in(lang)) + ExportDialog->FileName;
    }
    render_records_state();
}

// --- what the window shows

void LineWindow::set_verdict(const QString& text, const QColor& colour) {
    VerdictLabel->setText(text);
    paint(VerdictLabel, QPalette::Window, colour);
}

void LineWindow::render() {
    const Language lang = language();
    const LineCaptions& c = kLineCaptions;
    const KeyTable& table = tester_.tester.table;
    const auto word = [lang](const Wording& w) { return qs(w.in(lang)); };
    QStringList explain;
    if (last_unit_) {
        const bool pass = last_unit_->outcome.verdict == Verdict::Pass;
        set_verdict(word(pass ? c.unit_pass : c.unit_fail) + QLatin1Char('\n') +
                        qs(last_unit_->record.serial),
                    pass ? kPassColour : kFailColour);
        explain << qs(unit_summary(table, last_unit_->outcome, lang));
    } else if (last_ && last_->serial_missing) {
        set_verdict(word(c.scan_serial), kWaitingColour);
    } else if (last_) {
        const Record& record = last_->record;
        const bool pass = record.verdict == Verdict::Pass;
        QStringList names;
        if (record.key_expected)
            names << qs(key_label(table, record.key_expected->number));
        else
            for (const KeyRef& key : record.keys_matched)
                names << qs(key_label(table, key.number));
        set_verdict(
            word(pass ? c.pass : c.fail) + QLatin1Char('\n') +
                (names.isEmpty() ? word(kLineCaptions.no_key) : names.join(QStringLiteral(", "))),
            pass ? kPassColour : kFailColour);
    } else {
        set_verdict(word(c.waiting), kWaitingColour);
    }
    if (last_ && last_->mark && !last_unit_)
        explain << qs(sequence_mark_text(table, *last_->mark, lang));
    if (last_ && !last_unit_ && last_->record.keys_matched.empty()) {
        explain << qs(none_explanation(table, last_->closest, last_levels_,
                                       static_cast<int>(last_levels_.size()), last_tolerance_,
                                       lang));
    }
    explain.removeAll(QString());
    ExplainLabel->setText(explain.join(QLatin1Char('\n')));

    WarningLabel->setText(warning_key_ ? qs(too_close_warning(table, *warning_key_, warning_close_,
                                                              warning_tolerance_, lang))
                                       : QString());

    if (serial_error_) {
        SerialLabel->setText(qs(describe(*serial_error_, lang)));
        paint(SerialLabel, QPalette::WindowText, kProblemText);
    } else {
        const std::string& serial = session.context.serial;
        SerialLabel->setText(!serial.empty() ? word(kLineCaptions.serial_shown) + qs(serial)
                             : session.rules.serial_required ? word(c.scan_serial)
                                                             : QString());
        paint(SerialLabel, QPalette::WindowText, serial.empty() ? kWarningText : kFineText);
    }

    UnitKeysList->clear();
    if (const auto& run = session.run()) {
        for (const int k : run->order()) {
            UnitKeyState state = UnitKeyState::Waiting;
            switch (run->state(k)) {
                case StepState::Passed:
                    state = UnitKeyState::Passed;
                    break;
                case StepState::PassedOutOfOrder:
                    state = UnitKeyState::OutOfOrder;
                    break;
                case StepState::Waiting:
                    state = run->finished() ? UnitKeyState::Missing : UnitKeyState::Waiting;
                    break;
            }
            auto* item = new QListWidgetItem(
                qs(unit_key_text(table, k, state, session.repeats(k), lang)), UnitKeysList);
            item->setData(Qt::UserRole, k);
            item->setBackground(key_background(state));
        }
    }
    UnitDoneButton->setEnabled(session.unit_under_way());
    render_records_state();
}

void LineWindow::render_records_state() {
    const Language lang = language();
    QString text;
    QColor colour = kFineText;
    if (const auto& error = session.store_error()) {
        text = qs(store_problem(*error, session.waiting().size(), lang));
        colour = kProblemText;
    } else if (server_error_) {
        text = qs(describe(*server_error_, lang));
        colour = kWarningText;
    } else if (settings_error_) {
        text = qs(describe(*settings_error_, lang));
        colour = kProblemText;
    } else {
        text = qs(kLineCaptions.records_file.in(lang)) + QStringLiteral(": ") +
               QString::fromStdU16String(records_file_.u16string());
    }
    if (!status_.isEmpty())
        text += QLatin1Char('\n') + status_;
    RecordsLabel->setText(text);
    paint(RecordsLabel, QPalette::WindowText, colour);
}

void LineWindow::apply_language(Language language) {
    const LineCaptions& c = kLineCaptions;
    const auto word = [language](const Wording& w) { return qs(w.in(language)); };
    setWindowTitle(word(c.line_title));
    SerialCaption->setText(word(c.serial));
    SerialRequiredCheck->setText(word(c.serial_required));
    SequenceCheck->setText(word(c.sequence_mode));
    UnitDoneButton->setText(word(c.unit_done));
    UnitKeysCaption->setText(word(c.unit_keys));
    SettingsGroup->setTitle(word(c.settings_group));
    StationCaption->setText(word(c.station));
    OperatorCaption->setText(word(c.operator_name));
    StationFileRadio->setText(word(c.records_station));
    ServerRadio->setText(word(c.records_server));
    HostCaption->setText(word(c.host));
    PortCaption->setText(word(c.port));
    DatabaseCaption->setText(word(c.database));
    UserCaption->setText(word(c.user));
    ServiceCaption->setText(word(c.service));
    PasswordNote->setText(word(c.password_note));
    ApplyButton->setText(word(c.apply));
    ExportButton->setText(word(c.export_csv));
    YieldButton->setText(word(c.yield_item));
    render();
}

}  // namespace lumivex
