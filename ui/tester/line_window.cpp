/*
 * Runs the production-line view beside the tester. Each capture is judged through a handler set on
 * TForm1, committed to a record store through LineSession, and only then shown in large coloured
 * verdict and unit labels. Settings are read at construction and edited in a form. Apply or a rule
 * checkbox writes them back, and Apply also reopens the store. An application-wide event filter
 * treats fast key bursts that end in Enter as barcode scans and sends them to the serial field;
 * slower keys are replayed to the widgets they were typed into. Timers retry records still waiting
 * for the store and poll the server sender, and records still waiting at destruction are spilled
 * to a file that is taken in at the next open.
 */
#include "ui/tester/line_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "core/records/line_texts.h"
#include "core/records/record_csv.h"
#include "core/records/sha256.h"
#include "core/tester/test_file.h"
#include "core/text/text_file.h"
#include "ui/tester/carrier_ranges_dialog.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/background_task.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/fit_label.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

constexpr int kVerdictPixels = 72;  // about 19 mm on a common screen: readable from two metres
constexpr int kVerdictHeight = 200;
constexpr int kUnitHeight = 100;  // two lines of at least 36 pixels, ~10 mm
// During export, progress is reported every 256 rows rather than on every row.
constexpr int kExportFlushRows = 256;
// The sender's server error is polled once a second, and only while a sender exists.
constexpr int kServerCheckMs = 1000;
// Records still waiting for the store are retried every three seconds, and only while any are
// waiting.
constexpr int kStoreRetryMs = 3000;
constexpr std::string_view kCsvFilter = "CSV (*.csv)|*.csv";
const QColor kPassColour(0, 150, 0);
const QColor kFailColour(210, 0, 0);
const QColor kWaitingColour(120, 120, 120);
const QColor kOutOfTurnColour(215, 130, 0);
const QColor kNotRecordedColour(110, 40, 140);
const QColor kProblemText(190, 0, 0);
const QColor kFineText(0, 100, 0);
const QColor kWarningText(170, 90, 0);

// Sets the object name and returns the same pointer, so creating, naming and assigning a widget
// fit in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Changes one role of a copy of the widget's palette and sets the copy back. A Window colour only
// shows on widgets with autoFillBackground, which build_controls sets on the verdict area and its
// labels.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

// A path as UTF-8 text, without a trip through the locale.
std::string path_text(const std::filesystem::path& path) {
    return to_std(QString::fromStdU16String(path.u16string()));
}

// Waiting keys, and any state not listed, get a white background.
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

// These return the same constants set_verdict paints, so other code can compare the shown colour
// with them.
QColor LineWindow::pass_colour() {
    return kPassColour;
}
QColor LineWindow::fail_colour() {
    return kFailColour;
}
QColor LineWindow::waiting_colour() {
    return kWaitingColour;
}
QColor LineWindow::out_of_turn_colour() {
    return kOutOfTurnColour;
}
QColor LineWindow::not_recorded_colour() {
    return kNotRecordedColour;
}

// Order matters here: build_controls creates the widgets that show_settings and apply_language
// fill, and apply_settings sets records_file_ before the spill and queue checks below use it.
LineWindow::LineWindow(TForm1& tester, StationStores& stores, const UiLanguage& language,
                       std::filesystem::path settings_file, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tester_(tester),
      stores_(stores),
      language_(language),
      settings_file_(std::move(settings_file)) {
    setObjectName(QStringLiteral("LineWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    build_controls();
    // Gives milliseconds since the first call, from one monotonic timer held in a static local. It
    // is an assignable member, so another clock can replace it.
    scan_clock = [] {
        static const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return static_cast<std::int64_t>(started.elapsed());
    };
    // The filter is installed on the application, so key presses meant for any widget of the
    // program pass through eventFilter first.
    qApp->installEventFilter(this);
    auto read = read_line_settings(line_settings_path(settings_file_));
    // If the settings cannot be read, settings_ keeps its defaults and the error is shown in the
    // records line.
    if (read)
        settings_ = *read;
    else
        settings_error_ = read.failure();
    show_settings();
    apply_settings();
    // Records left by the last run: a queue for the server is sent now, a
    // spill file taken in now, not at the first capture.
    std::error_code ignored;
    // The store is opened here only when something is pending: a spill file, or a records file
    // while the target is the server. Otherwise opening waits for the first show or for
    // ensure_store.
    if (std::filesystem::exists(LineSession::spill_path(records_file_), ignored) ||
        (settings_.target == RecordsTarget::Server &&
         std::filesystem::exists(records_file_, ignored)))
        open_store();
    // The handler's return value tells the tester whether the capture's record was stored.
    tester_.set_judge_handler([this](const JudgedCapture& capture) { return judged(capture); });
    connect(&tester_, &TForm1::modeChanged, this, &LineWindow::render);
    connect(&tester_, &TForm1::keyLearned, this, &LineWindow::learned);
    connect(&tester_, &TForm1::keyCleared, this, &LineWindow::cleared);
    connect(&tester_, &TForm1::testFileOpened, this, &LineWindow::test_file_opened);
    connect(&tester_, &TForm1::testFileSaved, this, &LineWindow::test_file_saved);
    apply_language(language_.language());
}

// The tester is not owned by this window, so its handler and signal connections must stop pointing
// here before this object goes. The spill result is not checked.
LineWindow::~LineWindow() {
    // However the window goes, records still waiting are kept for the next
    // start (may_exit has said so at Exit).
    (void)session.spill();
    tester_.set_judge_handler(nullptr);
    disconnect(&tester_, nullptr, this, nullptr);
}

void LineWindow::build_controls() {
    // The default size fits a 1366 x 768 screen with its task bar and title.
    constexpr QSize kDefault(1000, 660);
    const QScreen* shown_on = screen();
    // The size is shrunk to the screen's available area less 16 x 40 pixels for the frame and
    // title.
    resize(shown_on != nullptr
               ? kDefault.boundedTo(shown_on->availableGeometry().size() - QSize(16, 40))
               : kDefault);
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // The right column scrolls when the window is too low for all of it.
    auto* right_page = new QWidget;
    right_page->setObjectName(QStringLiteral("RightPage"));
    auto* right = new QVBoxLayout(right_page);
    right->setContentsMargins(0, 0, 0, 0);
    auto* right_scroll = new QScrollArea(this);
    right_scroll->setObjectName(QStringLiteral("RightScroll"));
    right_scroll->setFrameShape(QFrame::NoFrame);
    right_scroll->setWidgetResizable(true);
    right_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right_scroll->setWidget(right_page);
    // The left and right columns share the width in the ratio 3 to 2.
    columns->addLayout(left, 3);
    columns->addWidget(right_scroll, 2);

    VerdictArea = named(new QWidget(this), "VerdictArea");
    VerdictArea->setAutoFillBackground(true);
    // The horizontal size policy is Ignored, so long verdict text cannot widen the window.
    VerdictArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* area = new QVBoxLayout(VerdictArea);
    area->setContentsMargins(6, 6, 6, 6);
    area->setSpacing(0);
    VerdictLabel = named(new FitLabel(VerdictArea, 2), "VerdictLabel");
    VerdictLabel->setMinimumHeight(kVerdictHeight);
    UnitLabel = named(new FitLabel(VerdictArea, 2), "UnitLabel");
    UnitLabel->setMinimumHeight(kUnitHeight);
    // Both labels get the same large bold white font, drawn over the verdict colour.
    for (FitLabel* label : {VerdictLabel, UnitLabel}) {
        label->setAutoFillBackground(true);
        QFont big = label->font();
        big.setPixelSize(kVerdictPixels);
        big.setBold(true);
        label->setFont(big);
        paint(label, QPalette::WindowText, Qt::white);
    }
    area->addWidget(VerdictLabel, 2);
    area->addWidget(UnitLabel, 1);
    left->addWidget(VerdictArea, 1);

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
    // The explanation keeps at least 110 pixels of height.
    ExplainLabel->setMinimumHeight(110);
    // The Ignored horizontal policy lets wrapped text of any length stay inside the left column
    // instead of widening it.
    for (QLabel* label : {ExplainLabel, WarningLabel, RecordsLabel})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paint(WarningLabel, QPalette::WindowText, kWarningText);

    auto* serial_row = new QHBoxLayout;
    SerialCaption = named(new QLabel(right_page), "SerialCaption");
    SerialEdit = named(new QLineEdit(right_page), "SerialEdit");
    serial_row->addWidget(SerialCaption);
    serial_row->addWidget(SerialEdit, 1);
    right->addLayout(serial_row);
    SerialLabel = named(new QLabel(right_page), "SerialLabel");
    SerialLabel->setTextFormat(Qt::PlainText);
    SerialLabel->setWordWrap(true);
    right->addWidget(SerialLabel);
    SerialRequiredCheck = named(new QCheckBox(right_page), "SerialRequiredCheck");
    SequenceCheck = named(new QCheckBox(right_page), "SequenceCheck");
    UnitDoneButton = named(new QPushButton(right_page), "UnitDoneButton");
    right->addWidget(SerialRequiredCheck);
    right->addWidget(SequenceCheck);
    right->addWidget(UnitDoneButton);
    UnitKeysCaption = named(new QLabel(right_page), "UnitKeysCaption");
    UnitKeysList = named(new QListWidget(right_page), "UnitKeysList");
    right->addWidget(UnitKeysCaption);
    right->addWidget(UnitKeysList, 1);

    SettingsGroup = named(new QGroupBox(right_page), "SettingsGroup");
    auto* form = new QFormLayout(SettingsGroup);
    // Creates a caption into the member passed by reference and adds it to the form with its
    // field. The fields are created without a parent, and addRow reparents them into
    // SettingsGroup.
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
    ExportButton = named(new QPushButton(right_page), "ExportButton");
    YieldButton = named(new QPushButton(right_page), "YieldButton");
    buttons->addWidget(ExportButton);
    buttons->addWidget(YieldButton);
    CarrierButton = named(new QPushButton(right_page), "CarrierButton");
    buttons->addWidget(CarrierButton);
    right->addLayout(buttons);

    ExportDialog = new FileDialog(FileDialog::Mode::Save, this, QStringLiteral("ExportDialog"));
    ExportDialog->Filter = qs(kCsvFilter);
    ExportDialog->DefaultExt = QStringLiteral("*.csv");
    ExportDialog->FileName = QStringLiteral("records.csv");

    // Single-shot timer, restarted by each held key. It fires kScanGapMs after the last one and
    // hands the held keys back to their widgets as typing.
    ScanTimer = new QTimer(this);
    ScanTimer->setSingleShot(true);
    ScanTimer->setInterval(kScanGapMs);
    connect(ScanTimer, &QTimer::timeout, this, &LineWindow::release_held_keys);

    ServerTimer = new QTimer(this);
    ServerTimer->setInterval(kServerCheckMs);
    connect(ServerTimer, &QTimer::timeout, this, [this] {
        if (sender_)
            server_error_ = sender_->server_error();
        render_records_state();
    });

    RetryTimer = new QTimer(this);
    RetryTimer->setInterval(kStoreRetryMs);
    // Each tick retries the waiting records, wakes the sender, and stops the timer once nothing
    // waits.
    connect(RetryTimer, &QTimer::timeout, this, [this] {
        session.retry();
        after_commit();
        keep_retrying();
        render_records_state();
    });

    connect(SerialEdit, &QLineEdit::returnPressed, this, &LineWindow::SerialEditReturn);
    connect(UnitDoneButton, &QPushButton::clicked, this, &LineWindow::UnitDoneClick);
    connect(ApplyButton, &QPushButton::clicked, this, &LineWindow::ApplyClick);
    connect(ExportButton, &QPushButton::clicked, this, &LineWindow::ExportClick);
    connect(YieldButton, &QPushButton::clicked, this, &LineWindow::yieldRequested);
    connect(CarrierButton, &QPushButton::clicked, this, [this] { CarrierClick(); });
    // Both rule checkboxes take effect and are saved at once through rules_changed, without
    // waiting for Apply.
    for (QCheckBox* check : {SerialRequiredCheck, SequenceCheck})
        connect(check, &QCheckBox::toggled, this, &LineWindow::rules_changed);
}

// --- settings and the store

void LineWindow::show_settings() {
    // Signals are blocked so that setting the checkboxes does not run rules_changed, which would
    // write the settings file back while it is being shown.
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

// Starts from settings_, so fields that have no control here (fail_on_repeat,
// fail_on_out_of_order, records_file) keep their values.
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

// Copies the settings into the session's rules and context and works out records_file_, but does
// not open the store; callers open it afterwards. An empty records_file means the station path
// beside the settings file. Otherwise the stored string's bytes are taken as UTF-8 for the path.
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
    // Opens the store at the first show if the constructor did not, and shows its state.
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
    // The store counts as opened even when opening fails. The failure is then reported through
    // session.store_error, and ensure_store does not try again.
    store_opened_ = true;
    spill_error_.reset();
    session.set_spill_file(LineSession::spill_path(records_file_));
    session.set_opener([this] { return open_local(); });
    session.open_store();
    // The spill file is taken in after the store opens. A count is reported only when some records
    // were taken in and none of them is left waiting.
    const auto taken = session.take_in_spill();
    if (!taken)
        spill_error_ = taken.failure();
    else if (*taken > 0 && session.waiting().empty())
        status_ = qs(
            taken_in_text(static_cast<std::size_t>(*taken), path_text(records_file_), language()));
    after_commit();
    keep_retrying();
}

RecordResult<std::unique_ptr<RecordStore>> LineWindow::open_local() {
    // The sender's connection to the old file closes before a new one opens.
    sender_.reset();
    server_error_.reset();
    ServerTimer->stop();
    auto opened = stores_.open(records_file_, server());
    if (!opened)
        return opened.failure();
    server_error_ = opened->server_error;
    sender_ = std::move(opened->sender);
    // Polling runs only when stores_ returned a sender, that is, when the target is the server.
    if (sender_)
        ServerTimer->start();
    // The raw pointer lets default_reader tell this store apart from one put in by use_store.
    opened_store_ = opened->store.get();
    return std::move(opened->store);
}

std::optional<ServerSettings> LineWindow::server() const {
    // A value means the records go to this server; nullopt means the station file.
    if (settings_.target == RecordsTarget::Server)
        return settings_.server;
    return std::nullopt;
}

void LineWindow::keep_retrying() {
    if (session.waiting().empty())
        RetryTimer->stop();
    else if (!RetryTimer->isActive())
        RetryTimer->start();
}

// Puts the given store in place of the station file. The opener is cleared so the session cannot
// reopen the local file over it, and opened_store_ is cleared so default_reader treats this store
// as the only source of its records.
void LineWindow::use_store(std::unique_ptr<RecordStore> store) {
    store_opened_ = true;
    opened_store_ = nullptr;
    sender_.reset();
    server_error_.reset();
    session.set_opener(nullptr);
    session.set_store(std::move(store));
    render();
}

// Records still waiting get one last retry. What is left is spilled and the user told, or, if the
// spill fails, asked whether to exit anyway. Example: three waiting, the retry lands one, and the
// message names two.
bool LineWindow::may_exit() {
    if (session.waiting().empty())
        return true;
    session.retry();
    const std::size_t waiting = session.waiting().size();
    if (waiting == 0)
        return true;
    const Language lang = language();
    const std::string database = path_text(records_file_);
    const auto kept = session.spill();
    if (kept) {
        show_message(this,
                     qs(spill_kept_text(waiting, database,
                                        path_text(LineSession::spill_path(records_file_)), lang)));
        return true;
    }
    return ask_question(
        this, qs(spill_failed_question(waiting, database, describe(kept.failure(), lang), lang)));
}

void LineWindow::after_commit() {
    // Tells the sender, when there is one, that new records were committed.
    if (sender_)
        sender_->notify();
}

// Returns a function that the worker thread of all_records or ExportClick calls. A store from
// use_store is read here on the calling thread. Otherwise a reader from stores_ reads the file or
// the server on its own connection. The open store is the last resort.
LineWindow::RecordsReader LineWindow::default_reader() {
    ensure_store();  // the station's file exists from here on
    if (session.store() != nullptr && session.store() != opened_store_) {
        // A store put here by use_store: only it knows its records, and only
        // this thread may use it. Such stores live in memory and answer at once.
        auto read = session.store()->query({});
        return [read = std::move(read)](TaskProgress&) { return read; };
    }
    if (StationStores::Reader reader = stores_.reader(records_file_, server()))
        return [reader = std::move(reader)](TaskProgress& progress) {
            return reader(progress.cancelled);
        };
    // The records are only in the open store.
    if (session.store() == nullptr)
        return [](TaskProgress&) -> RecordResult<std::vector<Record>> {
            // With no reader and no store there is nothing to read, so the result is
            // StorageFailed.
            return RecordError{RecordError::Code::StorageFailed, {}, 0, {}, {}};
        };
    auto read = session.store()->query({});
    return [read = std::move(read)](TaskProgress&) { return read; };
}

RecordResult<std::vector<Record>> LineWindow::all_records() {
    // A store that failed to open is reported with its own error instead of starting a read that
    // cannot succeed.
    if (session.store() == nullptr && store_opened_ && session.store_error())
        return *session.store_error();
    // A reader set in records_reader_ takes the place of the default one.
    const RecordsReader reader = records_reader_ ? records_reader_ : default_reader();
    std::optional<RecordResult<std::vector<Record>>> read;
    const bool finished = BackgroundTask::run(
        this, qs(kReadingRecords.in(language())), qs(kCancelWord.in(language())),
        [&](TaskProgress& progress) { read = reader(progress); });
    // Reports Cancelled both when the task was cancelled and when it ended without storing a
    // result.
    if (!finished || !read)
        return RecordError{RecordError::Code::Cancelled, {}, 0, {}, {}};
    return std::move(*read);
}

// --- what the tester reports

bool LineWindow::judged(const JudgedCapture& capture) {
    const KeyTable& table = tester_.learned_keys();
    // The table's hash is taken again only after keys were learned or cleared, so each record
    // carries the hash of the table it was judged against.
    if (test_file_changed_) {
        session.context.test_file_sha256 = sha256_hex(test_file_text(table));
        test_file_changed_ = false;
    }
    ensure_store();
    // Committed here, before anything of the verdict is shown.
    CaptureVerdict verdict = session.on_capture(table, capture.levels, capture.level_count,
                                                capture.tolerance, capture.lines, now_stamp());
    after_commit();
    const bool recorded = verdict.recorded;
    keep_retrying();
    // The count is clamped to 0 through levels.size(): -1 gives 0, and 40 with 32 levels gives 32,
    // so the copy never reads past the array.
    const auto count = static_cast<std::size_t>(
        std::clamp(capture.level_count, 0, static_cast<int>(capture.levels.size())));
    last_levels_.assign(capture.levels.begin(), capture.levels.begin() + count);
    last_tolerance_ = capture.tolerance;
    // The unit outcome replaces any earlier one. render shows a unit outcome in preference to the
    // capture's own verdict.
    last_unit_ = verdict.unit;
    last_ = std::move(verdict);
    last_carrier_hz_ = capture.carrier.hz;
    wrong_carrier_.assign(capture.wrong_carrier.begin(), capture.wrong_carrier.end());
    render();
    return recorded;
}

// Marks the table as changed and clears any earlier closeness warning. A new warning is built only
// when a tolerance is known and the key compares levels. warning_key_ is set only when some keys
// are too close to it.
void LineWindow::learned(int key) {
    // The table no longer is the file as read: its hash is taken again.
    test_file_changed_ = true;
    warning_key_.reset();
    warning_close_.clear();
    const auto tolerance = tester_.tolerance();
    if (tolerance && !compares_no_levels(tester_.learned_keys().key(key))) {
        warning_close_ = keys_too_close(tester_.learned_keys(), key, *tolerance);
        if (!warning_close_.empty()) {
            warning_key_ = key;
            warning_tolerance_ = *tolerance;
        }
    }
    render();
}

// Example: a warning about key 3 being close to {5}. Clearing 5 empties the list and drops the
// warning; clearing 3 drops it too; clearing 7 leaves it as it was.
void LineWindow::cleared(int key) {
    test_file_changed_ = true;
    // A warning about the cleared key, or about it alone, no longer holds.
    if (warning_key_ == key)
        warning_key_.reset();
    std::erase(warning_close_, key);
    if (warning_close_.empty())
        warning_key_.reset();
    if (!warning_key_)
        warning_close_.clear();
    render();
}

// The context keeps only the file name and the hash of the text as read. The warnings, carrier
// problem and wrong-carrier list belonged to the previous table, so they are cleared.
void LineWindow::take_test_file(const QString& path, const std::string& text) {
    session.context.test_file = to_std(QFileInfo(path).fileName());
    session.context.test_file_sha256 = sha256_hex(text);
    test_file_changed_ = false;
    warning_key_.reset();
    warning_close_.clear();
    test_file_path_ = path;
    carrier_problem_.reset();
    wrong_carrier_.clear();
}

void LineWindow::test_file_opened(const QString& path, const std::string& text) {
    take_test_file(path, text);
    // The keys' carrier ranges come with the file, from beside it.
    CarrierRanges ranges;
    const std::filesystem::path beside = to_path(qs(carrier_ranges_path(to_std(path))));
    // No ranges file means empty ranges and no problem. A file that cannot be read or parsed also
    // gives empty ranges, but sets a problem to show.
    if (std::error_code missing; std::filesystem::exists(beside, missing)) {
        const Result<std::string> read = read_text_file(beside, FileKinds::RegularOnly);
        Result<CarrierRanges> parsed =
            read ? parse_carrier_ranges(*read) : Result<CarrierRanges>(Error{read.error()});
        if (parsed)
            ranges = std::move(parsed.value());
        else
            carrier_problem_ = carrier_ranges_unreadable(parsed.failure().message, language());
    }
    // Ranges are always replaced, so those of a previous test file never carry over.
    tester_.set_carrier_ranges(std::move(ranges));
    render();
}

void LineWindow::test_file_saved(const QString& path, const std::string& text) {
    // The ranges in use go beside the file as it is now.
    take_test_file(path, text);
    write_carrier_ranges();
    render();
}

void LineWindow::write_carrier_ranges() {
    // With no test file path the ranges have nowhere to go.
    if (test_file_path_.isEmpty())
        return;
    const std::filesystem::path beside = to_path(qs(carrier_ranges_path(to_std(test_file_path_))));
    // No ranges and no file yet: nothing to keep.
    std::error_code missing;
    // Empty ranges are still written when a file already exists, so stale ranges beside the test
    // file are overwritten.
    if (tester_.carrier_ranges().empty() && !std::filesystem::exists(beside, missing))
        return;
    if (const Status written =
            write_file_atomic(beside, carrier_ranges_text(tester_.carrier_ranges()));
        !written)
        carrier_problem_ = carrier_ranges_not_saved(written.error(), language());
}

CarrierRangesDialog* LineWindow::CarrierClick() {
    // The dialog is not modal and deletes itself on close. It is returned so the caller can drive
    // it.
    auto* dialog =
        new CarrierRangesDialog(tester_.learned_keys(), tester_.carrier_ranges(), language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The carrier problem and the wrong-carrier list were about the old ranges, so they are
        // dropped before the new ranges are written beside the test file.
        tester_.set_carrier_ranges(dialog->ranges());
        carrier_problem_.reset();
        wrong_carrier_.clear();
        write_carrier_ranges();
        render();
    });
    dialog->open();
    return dialog;
}

// --- the unit

void LineWindow::SerialEditReturn() {
    ensure_store();
    // On success the capture verdict is cleared and the new unit shown. On refusal the error is
    // kept for the serial line.
    auto scanned =
        session.scan_serial(to_std(SerialEdit->text()), tester_.learned_keys(), now_stamp());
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
        keep_retrying();
    }
    render();
}

void LineWindow::UnitDoneClick() {
    ensure_store();
    // finish_unit gives nothing when no unit is under way; then the view is only redrawn.
    if (auto unit = session.finish_unit(tester_.learned_keys(), now_stamp())) {
        last_unit_ = std::move(unit);
        after_commit();
        keep_retrying();
    }
    render();
}

void LineWindow::rules_changed() {
    // Only the two rules change, and they are saved at once. The other form fields wait for Apply.
    // A save failure shows in the status line, and a successful save clears it.
    settings_.serial_required = SerialRequiredCheck->isChecked();
    settings_.sequence_mode = SequenceCheck->isChecked();
    session.rules.serial_required = settings_.serial_required;
    session.rules.sequence_mode = settings_.sequence_mode;
    const auto saved = write_line_settings(line_settings_path(settings_file_), settings_);
    status_ = saved ? QString() : qs(describe(saved.failure(), language()));
    render();
}

void LineWindow::unit_done_key() {
    // The keyboard path follows the button's enabled state, which is on only while a unit is under
    // way.
    if (UnitDoneButton->isEnabled())
        UnitDoneClick();
}

void LineWindow::ApplyClick() {
    // The new settings are applied and the store is reopened even when saving fails, so this run
    // uses them. settings_error_ is cleared only on a successful save.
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
    const std::filesystem::path target = to_path(ExportDialog->FileName);
    // A store that failed to open is reported in place of exporting.
    if (session.store() == nullptr && store_opened_ && session.store_error()) {
        status_ =
            qs(kLineCaptions.not_exported.in(lang)) + qs(describe(*session.store_error(), lang));
        render_records_state();
        return;
    }
    const RecordsReader reader = records_reader_ ? records_reader_ : default_reader();
    // Read and written on a worker thread, into a file beside the target that
    // replaces it only when complete: a cancelled export leaves nothing.
    std::optional<RecordError> failed;
    std::size_t written = 0;
    bool file_failed = false;
    const bool finished =
        BackgroundTask::run(this, qs(kExportingRecords.in(lang)), qs(kCancelWord.in(lang)),
                            [&](TaskProgress& progress) {
                                auto records = reader(progress);
                                if (!records) {
                                    failed = records.failure();
                                    return;
                                }
                                progress.total = static_cast<std::int64_t>(records->size());
                                // The temporary file is the target name plus ".part", for example
                                // records.csv.part.
                                std::filesystem::path part = target;
                                part += ".part";
                                std::ofstream out(part, std::ios::binary | std::ios::trunc);
                                out << csv_header();
                                for (const Record& record : *records) {
                                    // Cancellation is checked between rows, so at most one more
                                    // row is written after it is asked for.
                                    if (progress.cancelled)
                                        break;
                                    out << csv_row(record);
                                    // With 600 records, done is set at 256 and 512.
                                    if (++written % kExportFlushRows == 0)
                                        progress.done = static_cast<std::int64_t>(written);
                                }
                                out.close();
                                std::error_code ignored;
                                // A stream failure without cancellation counts as a file failure.
                                // A cancelled export only removes the part file.
                                if (progress.cancelled || !out) {
                                    file_failed = !out && !progress.cancelled;
                                    std::filesystem::remove(part, ignored);
                                    return;
                                }
                                std::error_code renamed;
                                // The rename replaces an existing target. If it fails, the part
                                // file is removed and the target is left as it was.
                                std::filesystem::rename(part, target, renamed);
                                if (renamed) {
                                    file_failed = true;
                                    std::filesystem::remove(part, ignored);
                                }
                            });
    // The task did not finish, which is reported as a cancelled export.
    if (!finished) {
        status_ = qs(kLineCaptions.not_exported.in(lang)) +
                  qs(describe(RecordError{RecordError::Code::Cancelled, {}, 0, {}, {}}, lang));
    } else if (failed) {
        status_ = qs(kLineCaptions.not_exported.in(lang)) + qs(describe(*failed, lang));
    } else if (file_failed) {
        // A file failure names only the target file after the not-exported caption.
        status_ = qs(kLineCaptions.not_exported.in(lang)) + ExportDialog->FileName;
    } else {
        status_ = qs(kLineCaptions.exported.in(lang)) +
                  QStringLiteral("%1 - %2").arg(written).arg(ExportDialog->FileName);
    }
    render_records_state();
}

// --- the barcode scanner

std::int64_t LineWindow::scan_now() const {
    // Without a clock every gap reads as zero, so each key counts as part of a burst.
    return scan_clock ? scan_clock() : 0;
}

void LineWindow::release_held_keys() {
    ScanTimer->stop();
    // Swapping first leaves held_keys_ empty during the replay. replaying_ makes eventFilter pass
    // the replayed presses on instead of holding them again.
    std::vector<HeldKey> held;
    held.swap(held_keys_);
    replaying_ = true;
    for (const HeldKey& key : held) {
        // A target widget destroyed while its keys were held is skipped. Each other key gets both
        // a press and a release.
        if (key.target.isNull())
            continue;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QApplication::sendEvent(key.target.data(), &press);
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
        QApplication::sendEvent(key.target.data(), &release);
    }
    replaying_ = false;
}

// Returns true when the key was taken, either held or used, so it must not reach its widget.
bool LineWindow::scanner_key(QWidget* target, QKeyEvent* event) {
    const std::int64_t now = scan_now();
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool tab_or_escape =
        key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape;
    // Text stored for a held Tab, Backtab or Escape: the escape character for Escape and a tab for
    // the others.
    const QString control = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\t");

    if (target == SerialEdit) {
        // Keys for the serial field go straight into it. Keys held for other widgets are released
        // first, so they keep their order.
        release_held_keys();
        // In the serial field a Tab or Escape that comes with the code is
        // part of it: the code is then refused, not cut or taken without it.
        const bool in_burst = now - last_serial_key_ms_ <= kScanGapMs;
        if (!SerialEdit->text().isEmpty() && tab_or_escape && in_burst) {
            SerialEdit->insert(control);
            last_serial_key_ms_ = now;
            return true;
        }
        last_serial_key_ms_ = now;
        return false;
    }

    // A key belongs to the current burst only when keys are already held and this one comes within
    // kScanGapMs of the last.
    const bool in_burst = !held_keys_.empty() && now - last_key_ms_ <= kScanGapMs;
    if (!held_keys_.empty() && !in_burst)
        release_held_keys();  // typed by hand: the keys go where they were typed
    // Plain means printable and without Control or Alt; Shift is allowed.
    const bool plain = !event->text().isEmpty() && event->text().front() >= QChar(0x20) &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Enter ends a scan only within a burst of at least kScanShortest held keys. A shorter run
    // falls through to the release below, so the keys are replayed first and the Enter then goes
    // on to its widget.
    if (enter && in_burst && static_cast<int>(held_keys_.size()) >= kScanShortest) {
        QString code;
        for (const HeldKey& held : held_keys_)
            code += held.text;
        held_keys_.clear();
        ScanTimer->stop();
        // The code goes into the serial field and is handled as if Return had been pressed there.
        SerialEdit->setText(code);
        SerialEditReturn();
        return true;
    }
    // Tab and Escape are held only within a burst, so a burst always starts with a printable key.
    if (plain || (tab_or_escape && in_burst)) {
        held_keys_.push_back(
            {target, key, event->modifiers(), tab_or_escape ? control : event->text()});
        last_key_ms_ = now;
        ScanTimer->start();
        return true;
    }
    // Any other key first releases the held keys, so they arrive before it in the order typed, and
    // then goes on.
    release_held_keys();
    return false;
}

bool LineWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys are not intercepted while this window is hidden, nor while held keys are being
    // replayed.
    if (event->type() == QEvent::KeyPress && !replaying_ && isVisible()) {
        // Keys for widgets of any window of the program; a key a widget
        // ignores comes here again on its way to the parent, which is
        // harmless: a held key never goes on.
        if (auto* target = qobject_cast<QWidget*>(watched)) {
            if (scanner_key(target, static_cast<QKeyEvent*>(event)))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- what the window shows

void LineWindow::set_verdict_colour(const QColor& colour) {
    // The labels are painted along with the area, so no band of another colour shows between them.
    for (QWidget* part :
         {VerdictArea, static_cast<QWidget*>(VerdictLabel), static_cast<QWidget*>(UnitLabel)})
        paint(part, QPalette::Window, colour);
}

void LineWindow::set_verdict(const QString& text, const QColor& colour) {
    VerdictLabel->setText(text);
    set_verdict_colour(colour);
}

void LineWindow::render() {
    const Language lang = language();
    const LineCaptions& c = kLineCaptions;
    const KeyTable& table = tester_.learned_keys();
    const auto word = [lang](const Wording& w) { return qs(w.in(lang)); };
    QStringList explain;
    const TesterMode mode = tester_.tester_mode();
    // The verdict comes from the first case that holds: the tester is not testing, a unit outcome,
    // a missing serial, a judged capture, and otherwise waiting.
    if (mode != TesterMode::Test) {
        // Captures are learned or ignored now, not judged.
        set_verdict(word(c.waiting) + QLatin1Char('\n') +
                        word(mode == TesterMode::Learn ? kTesterLearning : kTesterNotOpen),
                    kWaitingColour);
    } else if (last_unit_) {
        const bool pass = last_unit_->outcome.verdict == Verdict::Pass;
        if (!last_unit_->recorded) {
            set_verdict(
                word(kNotRecordedVerdict) + QLatin1Char('\n') + qs(last_unit_->record.serial),
                kNotRecordedColour);
            explain << qs(not_recorded_text(lang));
        } else {
            set_verdict(word(pass ? c.unit_pass : c.unit_fail) + QLatin1Char('\n') +
                            qs(last_unit_->record.serial),
                        pass ? kPassColour : kFailColour);
        }
        explain << qs(unit_summary(table, last_unit_->outcome, lang));
    } else if (last_ && last_->serial_missing) {
        set_verdict(word(c.scan_serial), kWaitingColour);
    } else if (last_) {
        const Record& record = last_->record;
        const bool pass = record.verdict == Verdict::Pass;
        QStringList names;
        // When the sequence expected a key, that key is named. Otherwise the matched keys are
        // named, and no_key is shown when there are none.
        if (record.key_expected)
            names << qs(key_label(table, record.key_expected->number));
        else
            for (const KeyRef& key : record.keys_matched)
                names << qs(key_label(table, key.number));
        const QString named =
            names.isEmpty() ? word(kLineCaptions.no_key) : names.join(QStringLiteral(", "));
        if (!last_->recorded) {
            set_verdict(word(kNotRecordedVerdict) + QLatin1Char('\n') + named, kNotRecordedColour);
            explain << qs(not_recorded_text(lang));
        } else if (last_->out_of_turn && last_->mark) {
            const bool repeated = last_->mark->event == SequenceEvent::Repeated;
            set_verdict(
                word(repeated ? kRepeatedVerdict : kOutOfOrderVerdict) + QLatin1Char('\n') + named,
                kOutOfTurnColour);
        } else {
            set_verdict(word(pass ? c.pass : c.fail) + QLatin1Char('\n') + named,
                        pass ? kPassColour : kFailColour);
        }
    } else {
        set_verdict(word(c.waiting), kWaitingColour);
    }
    // Sequence and no-match explanations belong to a single capture, so they are left out while a
    // unit outcome is shown.
    if (last_ && last_->mark && !last_unit_) {
        explain << (last_->out_of_turn ? qs(out_of_turn_text(table, *last_->mark, lang))
                                       : qs(sequence_mark_text(table, *last_->mark, lang)));
    }
    if (last_ && !last_unit_ && last_->record.keys_matched.empty()) {
        // Explains the closest key from the levels and tolerance kept from the last capture.
        explain << qs(none_explanation(table, last_->closest, last_levels_,
                                       static_cast<int>(last_levels_.size()), last_tolerance_,
                                       lang));
    }
    // Texts that come back empty are dropped, so the joined text has no blank lines.
    explain.removeAll(QString());
    ExplainLabel->setText(explain.join(QLatin1Char('\n')));

    // Under the verdict, as large as there is room for: the unit under test
    // and the key it waits for.
    QStringList unit;
    if (!session.context.serial.empty())
        unit << word(kLineCaptions.serial_shown) + qs(session.context.serial);
    // The next key is shown only while a unit is under way and its run expects one; 0 means none.
    if (session.unit_under_way() && session.run()->expected() != 0)
        unit << word(kNextKey) + qs(key_label(table, session.run()->expected()));
    UnitLabel->setText(unit.join(QLatin1Char('\n')));

    QStringList warnings;
    if (warning_key_)
        warnings << qs(
            too_close_warning(table, *warning_key_, warning_close_, warning_tolerance_, lang));
    // Asked for on every render; it yields an empty text when no key compares nothing.
    warnings << qs(limit_zero_warning(table, keys_comparing_nothing(table), lang));
    if (last_)
        warnings << qs(carrier_warning(table, tester_.carrier_ranges(), wrong_carrier_,
                                       last_carrier_hz_, lang));
    if (carrier_problem_)
        warnings << qs(*carrier_problem_);
    warnings.removeAll(QString());
    WarningLabel->setText(warnings.join(QLatin1Char('\n')));

    if (serial_error_) {
        SerialLabel->setText(qs(describe(*serial_error_, lang)));
        paint(SerialLabel, QPalette::WindowText, kProblemText);
    } else {
        const std::string& serial = session.context.serial;
        // Shows the serial when there is one, a prompt to scan when a serial is required, and
        // otherwise nothing. An empty serial is drawn in the warning colour.
        SerialLabel->setText(!serial.empty() ? word(kLineCaptions.serial_shown) + qs(serial)
                             : session.rules.serial_required ? word(c.scan_serial)
                                                             : QString());
        paint(SerialLabel, QPalette::WindowText, serial.empty() ? kWarningText : kFineText);
    }

    UnitKeysList->clear();
    if (const auto& run = session.run()) {
        // Keys are listed in the run's order. A key still waiting becomes Missing once the run has
        // finished.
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
    // Only the first problem is shown, in this order: store error, spill error, server error,
    // settings error. With none of them, the records file is shown.
    if (const auto& error = session.store_error()) {
        text = qs(store_problem(*error, session.waiting().size(), lang));
        colour = kProblemText;
    } else if (spill_error_) {
        text = qs(describe(*spill_error_, lang));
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
    if (const auto& moved = session.notice()) {
        text += QLatin1Char('\n') + qs(describe(*moved, lang));
        // A notice turns the fine colour to the warning colour but keeps any problem colour.
        if (colour == kFineText)
            colour = kWarningText;
    }
    // The last status message always comes last.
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
    CarrierButton->setText(word(c.carrier_ranges));
    // render follows because the verdict, explanation and warning texts also depend on the
    // language.
    render();
}

}  // namespace lumivex
