/*
 * The tester window that learns and judges remote-control captures. It shows 80 key panels on a
 * fixed-size canvas inside a scroll area, beside memos for the selected key's data and the judging
 * report. When a capture is handed over, Timer1 fires once about 100 ms later. In learn mode, that
 * tick turns the capture into the flashing selected key. In test mode, it judges the capture, asks
 * the judge handler to keep its record, and only then prints and sounds the verdict. The mode, the
 * captured levels and the carrier are shared through `store_`, and other windows follow along
 * through the keyCleared, keyLearned, modeChanged, testFileOpened and testFileSaved signals.
 */
#include "ui/tester/tester_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "adapters/sound/tone.h"
#include "core/decoding/decoded_rows.h"
#include "core/records/explain.h"
#include "core/records/line_texts.h"
#include "core/tester/key_view.h"
#include "core/tester/test_file.h"
#include "core/tester/tester_texts.h"
#include "core/text/settings_file.h"
#include "core/text/text_file.h"
#include "core/words/captions.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/status_label.h"
#include "ui/widgets/widget_style.h"

namespace lumivex {

namespace {

// --- layout
constexpr int kPanelWidth = 65;
constexpr int kPanelHeight = 25;
constexpr int kPanelColumns = 4;
constexpr int kPanelMargin = 8;
// A panel is 65 by 25 and the grid steps 72 by 32, which leaves a 7-pixel gap. For example, key 6
// lands in column (6-1)%4 = 1 and row (6-1)/4 = 1, at x = 8+72 = 80 and y = 8+32 = 40.
constexpr int kPanelStepX = 72;
constexpr int kPanelStepY = 32;
const QColor kWindowColour(128, 128, 128);     // clGrayText
const QColor kPanelAreaColour(128, 128, 128);  // clGray
const QColor kModeTitleColour(0, 0, 255);
const QColor kStatusColour(0, 128, 128);
// The pass-range list offers 1% to 50%; other values can still be typed.
constexpr int kPassRangeItems = 50;

// Turns a panel colour into a QColor through the RGB triple that panel_rgb gives.
QColor qcolour(PanelColour colour) {
    const Rgb rgb = panel_rgb(colour);
    return {rgb.red, rgb.green, rgb.blue};
}

// Sets the object name and the geometry and hands the widget back, so that creating, naming and
// placing a control fits in one assignment.
template <class W>
W* named(W* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

void set_text_style(QLabel* label, const QColor& colour, int pixel_size) {
    set_text_colour(label, colour);
    set_pixel_size(label, pixel_size);
}

}  // namespace

// The panel keeps its key number so that a click can report it and FormCreate can index it. The
// raised frame and the filled background make the palette colour show as the key's state.
KeyPanel::KeyPanel(int key, QWidget* parent) : QLabel(parent), key_(key) {
    setObjectName(QStringLiteral("Panel%1").arg(key));
    setTextFormat(Qt::PlainText);  // the key's name as typed
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
}

// Reads back the Window role, the same role that set_colour writes, so the panel's colour lives
// only in its palette.
QColor KeyPanel::colour() const {
    return palette().color(QPalette::Window);
}

void KeyPanel::set_colour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void KeyPanel::set_suspect(bool suspect) {
    // Repaints only when the flag changes, so calling this for every key on each refresh costs
    // nothing.
    if (suspect_ == suspect)
        return;
    suspect_ = suspect;
    update();
}

QColor KeyPanel::suspect_colour() {
    return {255, 128, 0};
}

// A 9-pixel square 3 pixels in from the top-right corner. On a 65-wide panel it starts at x =
// 65-9-3 = 53.
QRect KeyPanel::suspect_mark() const {
    constexpr int kMark = 9;
    return {width() - kMark - 3, 3, kMark, kMark};
}

void KeyPanel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!suspect_)
        return;
    // A corner triangle, clear of the caption.
    const QRect mark = suspect_mark();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(suspect_colour());
    // The top-left, top-right and bottom-right corners give the upper-right half of the square.
    // The +1 offsets make the filled triangle reach the square's right and bottom edges.
    const QPoint corner[] = {mark.topLeft(), mark.topRight() + QPoint(1, 0),
                             mark.bottomRight() + QPoint(1, 1)};
    painter.drawPolygon(corner, 3);
}

void KeyPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Counts as a click only when the left button is released inside the panel and a handler is
    // set, so pressing and then dragging off the panel selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click) {
        on_click(key_);
    }
}

// build_controls must run before FormCreate, because FormCreate looks up the panels that
// build_controls creates.
TForm1::TForm1(ChannelStore& store, UiLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), language_(language) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qs(kTesterTitleAtCreation));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kWindowColour);
    setPalette(p);
    Canvas = new QWidget;
    Canvas->setObjectName(QStringLiteral("Canvas"));
    Canvas->setFixedSize(kCanvasSize);
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setWidget(Canvas);
    Scroll->setPalette(p);
    Scroll->viewport()->setAutoFillBackground(false);
    Canvas->setAutoFillBackground(false);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(Scroll);
    // Never larger than the canvas and its scroll bars.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The window may not grow past the canvas plus room for both scroll bars, so no empty area
    // shows beyond the canvas.
    setMaximumSize(kCanvasSize + QSize(bar, bar));
    const QScreen* shown_on = screen();
    resize(fitted_size(shown_on != nullptr ? shown_on->availableGeometry().size() : kCanvasSize));
    // Closing only hides the window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The default tone plays through the sound adapter, with the frequency narrowed to 16 bits.
    // Tests or callers can replace it, and judge_capture skips sound when it is empty.
    tone = [](int frequency, int duration_ms) {
        play_tone(static_cast<std::uint16_t>(frequency), duration_ms);
    };

    build_controls();
    FormCreate();
}

// Shrinks the window to the screen. A dimension that does not fit becomes the room left, but at
// least 100, and the other dimension gains a scroll bar's width. For example, 800x600 available
// gives 784x560 of room; a canvas taller than 560 gets height 560 and width plus the bar.
QSize TForm1::fitted_size(const QSize& available) {
    // Room for the title bar and the frame, which the window does not draw.
    constexpr int kFrameAllowance = 40;
    constexpr int kSideAllowance = 16;
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room(available.width() - kSideAllowance, available.height() - kFrameAllowance);
    QSize size = kCanvasSize;
    if (room.height() < size.height()) {
        size.setHeight(std::max(room.height(), 100));
        size.rwidth() += bar;
    }
    if (room.width() < size.width()) {
        size.setWidth(std::max(room.width(), 100));
        size.setHeight(std::min(size.height() + bar, std::max(room.height(), 100)));
    }
    return size;
}

void TForm1::build_controls() {
    QWidget* const form = Canvas;
    // 297 by 649 holds the whole grid: four columns end at 8+72*3+65 = 289, and twenty rows end at
    // 8+32*19+25 = 641.
    Panel999 = named(new QWidget(form), "Panel999", QRect(8, 8, 297, 649));
    Panel999->setAutoFillBackground(true);
    QPalette area = Panel999->palette();
    area.setColor(QPalette::Window, kPanelAreaColour);
    Panel999->setPalette(area);
    // Declared in the order 1-24, 33-80, 25-32; placed by number.
    std::vector<int> order;
    for (int k = 1; k <= 24; ++k)
        order.push_back(k);
    for (int k = 33; k <= 80; ++k)
        order.push_back(k);
    for (int k = 25; k <= 32; ++k)
        order.push_back(k);
    // Where each panel lands comes only from its number, and FormCreate indexes panels by key(),
    // so the creation order changes neither the layout nor key_panels.
    for (int k : order) {
        auto* panel = new KeyPanel(k, Panel999);
        const int column = (k - 1) % kPanelColumns;
        const int row = (k - 1) / kPanelColumns;
        panel->setGeometry(kPanelMargin + kPanelStepX * column, kPanelMargin + kPanelStepY * row,
                           kPanelWidth, kPanelHeight);
        panel->setText(QString::number(k));
        panel->set_colour(qcolour(PanelColour::Grey));
        // Every panel's click goes to PanelClick with its own key number; the panels are children
        // of the form's canvas.
        panel->on_click = [this](int key) { PanelClick(key); };
    }

    const TesterCaptions& captions = kTesterCaptions;
    Label5 = make_label(form, "Label5", 313, 16, captions.stored_data_heading.zh);
    Memo1 = named(new QPlainTextEdit(form), "Memo1", QRect(312, 32, 665, 281));
    Memo2 = named(new QPlainTextEdit(form), "Memo2", QRect(584, 323, 393, 278));
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        memo->setFont(form_font());
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    Label8 = make_label(form, "Label8", 586, 604, kReportHeading);

    GroupBox1 = named(new QGroupBox(form), "GroupBox1", QRect(312, 320, 265, 281));
    GroupBox3 = named(new QGroupBox(qs(captions.settings_group.zh), GroupBox1), "GroupBox3",
                      QRect(0, 0, 265, 145));
    GroupBox2 = named(new QGroupBox(GroupBox1), "GroupBox2", QRect(0, 136, 265, 145));

    Label111 = make_label(GroupBox3, "Label111", 8, 22, captions.level_limit_caption.zh);
    Edit2 =
        named(new QLineEdit(qs(kLevelLimitAtCreation), GroupBox3), "Edit2", QRect(160, 18, 65, 21));
    // The event filter refuses typed characters before the box sees them; the validator below
    // covers text that arrives without a key press.
    Edit2->installEventFilter(this);
    // Pasted or composed text reaches the box without a key press: only
    // digits may enter.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Label1 = make_label(GroupBox3, "Label1", 8, 50, captions.pass_range_caption.zh);
    ComboBox1 = named(new QComboBox(GroupBox3), "ComboBox1", QRect(160, 46, 65, 21));
    // Editable without insertion: typed ranges stay out of the list, and judge_capture parses
    // whatever text the box holds at the time.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (int percent = 1; percent <= kPassRangeItems; ++percent)
        ComboBox1->addItem(QStringLiteral("%1%").arg(percent));
    ComboBox1->setEditText(qs(kPassRangeDefault));
    Label2 = make_label(GroupBox3, "Label2", 8, 78, captions.key_name_caption.zh);
    Edit1 =
        named(new QLineEdit(qs(kKeyNameAtCreation), GroupBox3), "Edit1", QRect(160, 74, 97, 21));
    // Room for the captions of both languages before the edit boxes.
    for (QLabel* caption : {Label111, Label1, Label2})
        caption->resize(150, caption->height());
    CheckBox1 = named(new QCheckBox(qs(captions.sound_check.zh), GroupBox3), "CheckBox1",
                      QRect(8, 108, 110, 21));
    // Sound is on at start; apply_settings can change it.
    CheckBox1->setChecked(true);
    Button5 = named(new QPushButton(qs(captions.clear_key_button.zh), GroupBox3), "Button5",
                    QRect(136, 104, 121, 27));

    Button1 = named(new QPushButton(qs(captions.open_button.zh), GroupBox2), "Button1",
                    QRect(8, 24, 121, 33));
    Button2 = named(new QPushButton(qs(captions.save_button.zh), GroupBox2), "Button2",
                    QRect(136, 24, 121, 33));
    Button3 = named(new QPushButton(qs(captions.learn_button.zh), GroupBox2), "Button3",
                    QRect(8, 80, 121, 33));
    Button4 = named(new QPushButton(qs(captions.test_button.zh), GroupBox2), "Button4",
                    QRect(136, 80, 121, 33));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);

    Label7 = make_label(form, "Label7", 325, 616, kModeTitleAtCreation);
    Label7->resize(324, 25);
    set_text_style(Label7, kModeTitleColour, 13);
    // The status line quotes key names and file reasons: plain text, and a
    // message longer than the line is elided with the whole text as tooltip.
    Label3 = named(new StatusLabel(form), "Label3", QRect(327, 640, 634, 16));
    Label3->setText(qs(kLearnModePrompt.zh));
    set_text_style(Label3, kStatusColour, 13);

    // Timer1 is a single delayed tick after a capture arrives; Timer1Timer stops it, so each burst
    // of captures gives one learn or judge step.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Timer2 drives the flashing of the key being learned, every 300 ms, until the key is learned,
    // cleared or test mode starts.
    Timer2->setInterval(300);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    OpenDialog1 = new FileDialog(FileDialog::Mode::Open, this, QStringLiteral("OpenDialog1"));
    SaveDialog1 = new FileDialog(FileDialog::Mode::Save, this, QStringLiteral("SaveDialog1"));
    for (FileDialog* dialog : {OpenDialog1, SaveDialog1}) {
        dialog->FileName = qs(kTestFileDefaultName);
        dialog->DefaultExt = qs(kTextFileDefaultExt);
    }
    // Only the save dialog gets its filter here; Button1Click sets the open dialog's filter before
    // each open.
    SaveDialog1->Filter = qs(kTextFileSaveFilter);
    // A test file is replaced without a question, as it always was.
    SaveDialog1->ConfirmOverwrite = false;
}

// Panels are indexed by key number, and at() throws for a key outside key_panels. The last key
// starts out selected, and report numbering starts at 1.
void TForm1::FormCreate() {
    for (KeyPanel* panel : Panel999->findChildren<KeyPanel*>())
        key_panels.at(static_cast<std::size_t>(panel->key())) = panel;
    tester.table.selected_key = kKeyCount;
    tester.report_number = 1;
    // Restores the default pass range if the combo box ends up empty at start.
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(qs(kPassRangeDefault));
}

// Repaints one panel from the table: name, colour and suspect mark. The tooltip carries a protocol
// summary only for learned keys, and a suspect key's warning goes above it.
void TForm1::show_key(int k) {
    const Key& key = tester.table.key(k);
    KeyPanel* panel = Panel(k);
    panel->setText(qs(key.name));
    panel->set_colour(qcolour(key.colour));
    const bool suspect = compares_no_levels(key);
    panel->set_suspect(suspect);
    QString tip =
        key.key_learned == 1 ? qs(protocol_summary(key.levels(), language_.language())) : QString();
    if (suspect)
        tip = qs(kSuspectKeyTip.in(language_.language())) +
              (tip.isEmpty() ? QString() : QLatin1Char('\n') + tip);
    panel->setToolTip(tip);
}

void TForm1::show_all_keys() {
    for (int k = 1; k <= kKeyCount; ++k)
        show_key(k);
}

void TForm1::clear_all_key() {
    lumivex::clear_all_key(tester.table);
    show_all_keys();
}

// Compares the table's colours and then repaints only the selected key; other panels keep what
// they last showed.
void TForm1::compare_color() {
    lumivex::compare_color(tester.table);
    show_key(tester.table.selected_key);
}

// --- selecting, flashing and clearing a key

void TForm1::PanelClick(int k) {
    // In learn mode, the key that was selected is compared before the selection moves, and
    // flashing starts if it was not already running. Both modes then select the clicked key and
    // refill the memos and the name box.
    if (store_.tester_mode == TesterMode::Learn) {
        compare_color();
        tester.table.selected_key = k;
        if (!flashing_)
            start_flashing();
    }
    tester.table.selected_key = k;
    display_data();
    display_bit();
    Edit1->setText(qs(tester.table.key(k).name));
}

// Each flash step passes the level-limit and name texts from the edit boxes into the selected key.
void TForm1::Timer2Timer() {
    Label3->setText(qs(kFlashingHint.in(language_.language())));
    flash_tick(tester.table.selected(), to_std(Edit2->text()), to_std(Edit1->text()));
    show_key(tester.table.selected_key);
    // The name box shows the name as kept, without line breaks or control
    // characters.
    const QString kept = qs(tester.table.selected().name);
    // Rewrites the name box only when the kept name differs, so the cursor is left alone while the
    // operator types.
    if (Edit1->text() != kept)
        Edit1->setText(kept);
}

void TForm1::start_flashing() {
    // flashing_ and Timer2 are always switched together; the other handlers test the flag, not the
    // timer.
    flashing_ = true;
    Timer2->start();
}

void TForm1::stop_flashing() {
    flashing_ = false;
    Timer2->stop();
}

void TForm1::Button5Click() {
    // Clearing works only while a key flashes, that is, while one is being learned. keyCleared is
    // emitted after the key is cleared and repainted.
    if (!flashing_)
        return;
    Key& key = tester.table.selected();
    Label3->setText(qs(key.name + std::string(kKeyClearedSuffix.in(language_.language()))));
    clear_key(key);
    show_key(tester.table.selected_key);
    stop_flashing();
    Q_EMIT keyCleared(tester.table.selected_key);
}

// True means refuse the character. Control characters other than backspace (8) pass, and so does
// DEL (0x7F); every other character is left to limit_key_allowed.
bool TForm1::Edit2KeyPress(QChar typed) const {
    const char16_t code = typed.unicode();
    // Keys without a character of their own (arrows, delete, enter) pass.
    if (code < 0x20 && code != 8)
        return false;
    if (code == 0x7F)
        return false;
    return !limit_key_allowed(code);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Consuming the event, by returning true, keeps a refused character out of Edit2. Only the
        // first character of the event's text is checked.
        if (!text.isEmpty() && Edit2KeyPress(text.front()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the selected key's data

void TForm1::display_data() {
    // Always clears Memo1. For an unlearned key it also clears the report memo and shows nothing.
    const int k = tester.table.selected_key;
    Memo1->clear();
    if (tester.table.key(k).key_learned != 1) {
        Memo2->clear();
        return;
    }
    const KeyDataLines lines = key_data_lines(tester.table, k, language_.language());
    Memo1->appendPlainText(qs(lines.header));
    Memo1->appendPlainText(qs(lines.levels));
}

// Runs after display_data and appends below its lines. It also loads the key's own level limit
// into Edit2, which the next flash step reads back.
void TForm1::display_bit() {
    const Key& key = tester.table.selected();
    if (key.key_learned != 1) {
        Memo1->clear();
        Memo2->clear();
        return;
    }
    Edit2->setText(QString::number(key.key_level_limit));
    const CodeLines lines = key_bit_lines(key, language_.language());
    Memo1->appendPlainText(QString());
    Memo1->appendPlainText(qs(lines.bit_line));
    Memo1->appendPlainText(qs(lines.hex_line));
}

// --- modes and captures

void TForm1::Button3Click() {
    // The mode is set before modeChanged, so listeners read Learn.
    const Language lang = language_.language();
    store_.tester_mode = TesterMode::Learn;
    Label7->setText(qs(kLearnModeTitle.in(lang)));
    Label3->setText(qs(kLearnModePrompt.in(lang)));
    mode_changed();
}

void TForm1::Button4Click() {
    const Language lang = language_.language();
    Label7->setText(qs(kTestModeTitle.in(lang)));
    Label3->setText(qs(kTestModePrompt.in(lang)));
    // Entering test mode ends any flashing and compares the key that was being learned, so its
    // panel leaves the learning state.
    store_.tester_mode = TesterMode::Test;
    stop_flashing();
    compare_color();
    mode_changed();
}

void TForm1::mode_changed() {
    Q_EMIT modeChanged();
}

void TForm1::showEvent(QShowEvent* event) {
    // Showing the window announces the current mode again, so listeners catch up with it.
    QWidget::showEvent(event);
    mode_changed();
}

void TForm1::Timer1Timer() {
    // In learn mode with a key flashing, the capture's levels become that key. In test mode with
    // nothing flashing, the capture is judged. In learn mode with nothing flashing, the tick does
    // nothing.
    if (flashing_ && store_.tester_mode == TesterMode::Learn) {
        Key& key = tester.table.selected();
        Label3->setText(qs(key.name + std::string(kKeyLearnedSuffix.in(language_.language()))));
        learn_key(key, store_.tester_levels, store_.tester_level_count);
        show_key(tester.table.selected_key);
        stop_flashing();
        Q_EMIT keyLearned(tester.table.selected_key);
    }
    if (!flashing_ && store_.tester_mode == TesterMode::Test)
        judge_capture();
    Timer1->stop();
}

void TForm1::judge_capture() {
    const Language lang = language_.language();
    // An unreadable pass range is reported and nothing is judged, so no record is offered to the
    // handler.
    const std::string range = to_std(ComboBox1->currentText());
    const std::optional<double> tolerance = parse_tolerance(range);
    if (!tolerance) {
        Label3->setText(qs(pass_range_unreadable(range, lang)));
        return;
    }
    const Judgement judged =
        lumivex::judge_capture(tester, store_.tester_levels, store_.tester_level_count, *tolerance,
                               lang, carrier_ranges_, store_.tester_carrier.hz);
    const std::vector<ReportLine>& lines = judged.lines;
    // The capture's record is kept before anything of its verdict shows or
    // sounds; a pass that could not be recorded gets no pass tone.
    const bool recorded =
        judge_handler_
            ? judge_handler_({store_.tester_levels, store_.tester_level_count, *tolerance, lines,
                              store_.tester_carrier, judged.wrong_carrier})
            : true;
    // Every line goes to the report. A line with a key beeps once and repaints that key, so a
    // capture matching two keys beeps twice.
    for (const ReportLine& line : lines) {
        Memo2->appendPlainText(qs(line.text));
        if (line.key == 0)
            continue;
        if (recorded && CheckBox1->isChecked() && tone)
            tone(kPassToneHz, kPassToneMs);
        show_key(line.key);
    }
}

// --- test file

void TForm1::Button2Click() {
    // A cancelled dialog changes nothing. The text is written through write_file_atomic, and
    // testFileSaved carries the exact text that was written, only after the write succeeded.
    if (!SaveDialog1->Execute())
        return;
    const Language lang = language_.language();
    const std::string text = test_file_text(tester.table);
    const Status saved = write_file_atomic(to_path(SaveDialog1->FileName), text);
    if (!saved) {
        Label3->setText(qs(test_file_not_saved(saved.error(), lang)));
        return;
    }
    Label3->setText(qs(kTestFileSaved.in(lang)));
    Q_EMIT testFileSaved(SaveDialog1->FileName, text);
}

void TForm1::Button1Click() {
    // The open filter is set again each time, just before the dialog runs.
    OpenDialog1->Filter = qs(kTextFileOpenFilter);
    if (!OpenDialog1->Execute())
        return;
    open_test_file_at(OpenDialog1->FileName);
}

// Only regular files are read. On a read or import failure, only the status line changes; on
// success, all panels are repainted before testFileOpened is emitted.
void TForm1::open_test_file_at(const QString& path) {
    const Language lang = language_.language();
    const Result<std::string> text = read_text_file(to_path(path), FileKinds::RegularOnly);
    if (!text) {
        Label3->setText(qs(test_file_unreadable(text.error(), lang)));
        return;
    }
    const Result<bool> imported = open_test_file(tester, store_.tester_mode, *text, lang);
    if (!imported) {
        Label3->setText(qs(imported.error()));
        return;
    }
    show_all_keys();
    Q_EMIT testFileOpened(path, *text);
    // When open_test_file returns true, the title and prompt switch to test mode, flashing stops
    // and modeChanged is emitted.
    if (*imported) {
        Label7->setText(qs(kTestModeTitle.in(lang)));
        Label3->setText(qs(kTestFileImported.in(lang)));
        stop_flashing();
        mode_changed();
    }
}

// --- what the other windows ask of the tester

void TForm1::capture_handed_over() {
    // A capture arriving while the tick is pending joins it instead of
    // postponing it.
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::apply_settings(const QString& pass_range, const QString& sound_line) {
    ComboBox1->setEditText(pass_range);
    // A sound line that is neither of the two known words leaves the check box as it is.
    if (sound_line == qs(kSoundOn)) {
        CheckBox1->setChecked(true);
    } else if (sound_line == qs(kSoundOff)) {
        CheckBox1->setChecked(false);
    }
}

QString TForm1::pass_range_text() const {
    return ComboBox1->currentText();
}

// Empty when the box holds text that parse_tolerance cannot read.
std::optional<double> TForm1::tolerance() const {
    return parse_tolerance(to_std(ComboBox1->currentText()));
}

void TForm1::edit_key_name() {
    Edit1->setFocus(Qt::ShortcutFocusReason);
    Edit1->selectAll();
}

void TForm1::show_status(const QString& text) {
    Label3->setText(text);
}

// Loads the key table and repaints every panel; unlike open_test_file_at, it emits no signal.
void TForm1::import_key_table(const TestFileContent& content) {
    load_test_file(tester.table, content);
    for (int k = 1; k <= kKeyCount; ++k)
        show_key(k);
}

TesterSettings TForm1::settings_to_save() {
    // An empty pass range is replaced by kDefaultPassRange in the box itself, so what is saved and
    // what is shown agree.
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(qs(kDefaultPassRange));
    return {ComboBox1->currentText(), CheckBox1->isChecked()};
}

void TForm1::apply_language(Language language) {
    const TesterCaptions& c = kTesterCaptions;
    const auto text = [language](const Wording& w) { return qs(w.in(language)); };
    Label7->setText(text(c.mode_title));
    Label3->setText(text(c.status_line));
    Button1->setText(text(c.open_button));
    Button2->setText(text(c.save_button));
    Button3->setText(text(c.learn_button));
    Button4->setText(text(c.test_button));
    Button5->setText(text(c.clear_key_button));
    GroupBox3->setTitle(text(c.settings_group));
    // Headings and captions as wide as their text in this language; a
    // caption before an edit box shrinks its type rather than run under it.
    set_label_text(Label5, text(c.stored_data_heading));
    // The width is measured to the edit box, less 2 pixels. For example, Label1 at x 8 and
    // ComboBox1 at x 160 give 150, the width build_controls set.
    set_label_text(Label1, text(c.pass_range_caption), ComboBox1->x() - Label1->x() - 2);
    set_label_text(Label2, text(c.key_name_caption), Edit1->x() - Label2->x() - 2);
    CheckBox1->setText(text(c.sound_check));
    set_label_text(Label111, text(c.level_limit_caption), Edit2->x() - Label111->x() - 2);
    setWindowTitle(text(c.window_title));
    show_all_keys();  // the tooltips in the new language
}

}  // namespace lumivex
