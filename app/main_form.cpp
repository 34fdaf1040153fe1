/*
 * Main window of the analyser. It builds a fixed-size client area holding the waveform picture,
 * scroll bar, level text and status labels. It has two parallel menu bars, Chinese on MainMenu1
 * and English on MainMenu2, kept in a stacked widget so that only one shows. Most handlers forward
 * to helper objects: device link, wave view, waveform file commands, settings keeper, signal
 * exchange, decoded window and analysis view. The order of construction matters: controls, menus,
 * then the helpers that take those controls and add menu items, and finally FormCreate, which
 * reads the settings and starts Timer1. HID reports enter through ReceiveReport. The tester and
 * about windows arrive later through attach_windows and are null until then.
 */
#include "app/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "adapters/hid/hid_controller.h"
#include "app/added_languages.h"
#include "app/generate_menu.h"
#include "app/signal_menu.h"
#include "core/analysis/protocol_annotations.h"
#include "core/decoding/channel_decoding.h"
#include "core/protocols/coefficient.h"
#include "core/words/analysis_texts.h"
#include "ui/analyser/decoded_window.h"
#include "ui/analyser/device_link.h"
#include "ui/analyser/settings_keeper.h"
#include "ui/analyser/wave_view.h"
#include "ui/analyser/waveform_file_commands.h"
#include "ui/analysis/analysis_view.h"
#include "ui/analysis/analysis_windows.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/languages/about_form.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/bare_window_mouse.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/widget_style.h"

namespace lumivex {

namespace {

// Properties of a MainMenu2 action that an added language retitles.
constexpr const char* kTextKey = "lumivex_text_key";
constexpr const char* kTextEnglish = "lumivex_text_en";
// Stored on the menu actions of both bars by add_menu and read back as an int by
// retitle_english_bar. An action without it reads as 0, which means no accelerator.
constexpr const char* kAccelerator = "lumivex_accelerator";

// The caption with '&' before the accelerator's letter, or "(&X)" after it
// when the caption has no such letter (Chinese captions).
QString with_accelerator(QString caption, char accelerator) {
    // With no accelerator the caption is returned unchanged.
    if (accelerator == 0)
        return caption;
    const QChar letter = QChar::fromLatin1(accelerator);
    // Only an ASCII letter is marked. For example, "Analysis" with 'A' gives "&Analysis". A
    // Chinese caption has no such letter, so with 'A' it gets "(&A)" appended.
    const qsizetype at = caption.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0 && caption.at(at).isLetter() && caption.at(at).unicode() < 0x80)
        return caption.insert(at, QLatin1Char('&'));
    return caption + QStringLiteral("(&") + letter.toUpper() + QLatin1Char(')');
}
// Appended after the accelerator-marked text when the English bar is retitled. It is empty unless
// mark_caption is given one.
constexpr const char* kTextSuffix = "lumivex_text_suffix";

// The client area is fixed at 1012 × 682. The window adds the menu bar's height on top, with the
// total capped at kMaxWindowHeight.
constexpr int kClientWidth = 1012;
constexpr int kClientHeight = 682;
constexpr int kMaxWindowHeight = 736;
const QColor kBackground(205, 205, 205);
const QColor kBlue(0, 0, 255);

// A 33 × 33 shaded ball, lighter toward its upper left and darker at the rim. It is used for the
// green and red status lamps.
QPixmap ball_icon(const QColor& colour) {
    QPixmap pixmap(33, 33);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(12, 11), 18);
    gradient.setColorAt(0.0, colour.lighter(190));
    gradient.setColorAt(0.5, colour);
    gradient.setColorAt(1.0, colour.darker(180));
    painter.setPen(QPen(colour.darker(220), 1));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(1.5, 1.5, 30, 30));
    return pixmap;
}

// Flushes every C stream and then ends the process with _Exit. No destructors or atexit handlers
// run, so the Qt objects are never torn down. N4Click reaches it through end_process.
[[noreturn]] void end_process_now(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// The build steps depend on each other. build_parts hands controls made by build_controls to the
// helpers. add_signal_menu and add_generate_item add to bars made by build_menus. build_analysis
// needs wave_view_ from build_parts.
TmainForm::TmainForm(ChannelStore& store, UiLanguage& language, QWidget* parent)
    : QMainWindow(parent),
      end_process(end_process_now),
      store_(store),
      language_(language),
      frame_collector_(store) {
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(qs(kMainCaptionAtCreation));
    setFont(form_font());
    build_controls();
    build_menus();
    build_parts();
    build_analysis();
    add_shortcuts();
    added_languages_ = new AddedLanguages(*this);
    // A single fixed border: the client area is 1012 x 682 under the menu bar.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // For example, a menu bar hint of 22 gives a window height of 704. Any hint above 54 is capped
    // at 736.
    const int height = std::min(kClientHeight + menu_stack_->sizeHint().height(), kMaxWindowHeight);
    setFixedSize(kClientWidth, height);
    FormCreate();
}

TmainForm::~TmainForm() {
    // Read threads end before the controls they deliver to.
    delete device_link_;
}

// Until this is called, the hooks that ask the tester, such as key_table and pass_range, return
// null or an empty string.
void TmainForm::attach_windows(TForm1* form1, TForm2* form2) {
    form1_ = form1;
    form2_ = form2;
    signal_exchange_->attach_tester(form1);
}

void TmainForm::build_controls() {
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client is fixed in size, matching the fixed window set in the constructor.
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    QPalette p = client->palette();
    p.setColor(QPalette::Window, kBackground);
    client->setPalette(p);
    setCentralWidget(client);

    Image1 = new ImageBox(8800, 369, client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);

    ScrollBar1 = new QScrollBar(Qt::Horizontal, client);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(8, 370, 993, 25);
    ScrollBar1->setRange(0, 100);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    ScrollBar1->setValue(0);

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 408, 993, 225);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long level lines wrap at blanks: a vertical scroll bar only.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);

    // Hidden at start. It is raised above every other control at the end of build_controls, so it
    // sits on top whenever it is shown.
    Image4 = new ImageBox(78, 41, client);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->move(0, 400);
    Image4->hide();

    Image3 = new QLabel(client);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(8, 640, 33, 33);
    Image3->setPixmap(ball_icon(QColor(0, 190, 0)));
    // The red lamp sits exactly over the green one and is raised above it. Both lamps are handed
    // to DeviceLink in build_parts.
    Image2 = new QLabel(client);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 640, 33, 33);
    Image2->setPixmap(ball_icon(QColor(230, 0, 0)));
    Image2->raise();

    // Holds the channel caption. It is translated in place on each language change, and a tooltip
    // shows its text when it is clipped.
    Label16 = make_label(client, "Label16", 48, 640);
    set_text_colour(Label16, kBlue);
    set_pixel_size(Label16, 14);
    Label16->setMinimumWidth(280);
    show_clipped_text_as_tooltip(Label16);

    Label2 = make_label(client, "Label2", 48, 661, kStatusBeforeFirstScan);
    set_text_colour(Label2, kBlue);
    set_pixel_size(Label2, 13);
    Label2->setMinimumWidth(280);

    // The coefficient box, starting at "20". read_ir_set may replace the value, save_IR_set stores
    // it, and the histogram window parses it.
    Edit1 = new QLineEdit(QStringLiteral("20"), client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(344, 650, 49, 20);

    Label3 = make_label(client, "Label3", 400, 656, kCoefficientCaption.en);
    Label3->setMinimumWidth(600);

    // Capture diagnostics, never shown.
    Label40 = make_label(client, "Label40", 900, 640);
    Label4 = make_label(client, "Label4", 900, 640);
    Label7 = make_label(client, "Label7", 900, 640);
    Label8 = make_label(client, "Label8", 900, 640);
    Label9 = make_label(client, "Label9", 900, 640);
    Label10 = make_label(client, "Label10", 900, 640);
    Label12 = make_label(client, "Label12", 900, 640);
    Label13 = make_label(client, "Label13", 900, 640);
    Label17 = make_label(client, "Label17", 900, 640);
    // Filled by show_frame_trace after every report but kept hidden.
    for (QLabel* l :
         {Label40, Label4, Label7, Label8, Label9, Label10, Label12, Label13, Label17}) {
        l->hide();
    }

    // A hidden host for the device controls that DeviceLink drives.
    PanelMain = new QWidget(client);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setGeometry(984, 656, 25, 25);
    PanelMain->hide();
    build_device_controls();

    // Timer1 is started by FormCreate and stopped by its own first tick, so its step runs once,
    // after the event loop has started.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TmainForm::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Timer2's timeout is connected in build_parts, after the wave view that is given this timer
    // exists.
    Timer2->setInterval(100);
    Image4->raise();
}

void TmainForm::build_device_controls() {
    ReadBtn = new QPushButton(QStringLiteral("读"), PanelMain);
    ReadBtn->setObjectName(QStringLiteral("ReadBtn"));
    // Checkable, so its pressed state persists between clicks. Each click is reported to the
    // device link through ReadBtnClick.
    ReadBtn->setCheckable(true);
    connect(ReadBtn, &QPushButton::clicked, this, [this] { ReadBtnClick(); });

    Label1 = new QLabel(PanelMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedSize(12, 12);
    Label1->setAutoFillBackground(true);

    ReportID = new QLineEdit(PanelMain);
    ReportID->setObjectName(QStringLiteral("ReportID"));

    HistoryListBox = new QListWidget(PanelMain);
    HistoryListBox->setObjectName(QStringLiteral("HistoryListBox"));
    DevListBox = new QListWidget(PanelMain);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));

    Button1 = new QPushButton(QStringLiteral("1"), PanelMain);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TmainForm::build_parts() {
    // Each report the link delivers goes to ReceiveReport. The device and report id are passed
    // along but not used there.
    device_link_ = new DeviceLink(
        {ReadBtn, Label1, ReportID, HistoryListBox, DevListBox, Label2, Image3, Image2},
        [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::uint16_t size) {
            ReceiveReport(&d, id, data, size);
        },
        this);
    wave_view_ =
        new WaveView({client, Image1, ScrollBar1, Image4, Memo1, Label16, Edit1, Label17, Timer2},
                     store_, language_, this);
    connect(Timer2, &QTimer::timeout, this, &TmainForm::Timer2Timer);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TmainForm::ScrollBar1Change);
    // Moving over the picture updates the wave view's readout. Moving over the bare client area
    // hides it.
    Image1->on_mouse_move = [this](int x, int y) { Image1MouseMove(x, y); };
    new BareWindowMouse(client, [this] { formMouseMove(); });

    waveform_file_ = new WaveformFileCommands(this, Label16, *wave_view_, store_, language_);
    // The file commands own the dialogs; these members are only aliases to them.
    OpenDialog1 = waveform_file_->OpenDialog1;
    SaveDialog1 = waveform_file_->SaveDialog1;

    settings_ = new SettingsKeeper(language_, this);
    // Passes the keeper's settingsWritten on as this window's own signal.
    connect(settings_, &SettingsKeeper::settingsWritten, this, &TmainForm::settingsWritten);

    signal_exchange_ = new SignalExchange(this, Label16, *wave_view_, store_, language_);
    decoded_window_ = new DecodedWindow(this, {ScrollBar1, Edit1, Memo1, Label16}, *wave_view_,
                                        store_, language_);
    // The signal menu must exist before add_generate_item runs, because that function looks up the
    // SignalMenu child on each bar.
    add_signal_menu(*this, *signal_exchange_, *decoded_window_);
    add_generate_item(*this, *signal_exchange_, language_);
}

// Both bars come from the same menu_rows. A top-level row opens a new menu, and the rows after it
// become that menu's items. Only the English bar's actions are marked for retitling.
void TmainForm::build_menus() {
    menu_stack_ = new QStackedWidget(this);
    MainMenu1 = new QMenuBar(menu_stack_);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu2 = new QMenuBar(menu_stack_);
    MainMenu2->setObjectName(QStringLiteral("MainMenu2"));
    for (QMenuBar* bar : {MainMenu1, MainMenu2}) {
        bar->setNativeMenuBar(false);
        const bool chinese = bar == MainMenu1;
        QMenu* menu = nullptr;
        for (const MenuRow& row : menu_rows()) {
            const QString name = qs(chinese ? row.zh_name : row.en_name);
            const QString caption = qs(chinese ? row.zh_caption : row.en_caption);
            if (row.top_level) {
                menu = bar->addMenu(caption);
                menu->setObjectName(name);
                menu->menuAction()->setObjectName(name);
                if (!chinese)
                    mark_caption(menu->menuAction(),
                                 {menu_text_key(row), row.zh_caption, row.en_caption});
                continue;
            }
            QAction* action = menu->addAction(caption);
            action->setObjectName(name);
            if (!chinese)
                mark_caption(action, {menu_text_key(row), row.zh_caption, row.en_caption});
            // "中文" on the Chinese bar has no handler.
            if (chinese && row.command == MenuCommand::Chinese)
                continue;
            const MenuCommand command = row.command;
            connect(action, &QAction::triggered, this,
                    [this, command] { run_menu_command(command); });
        }
        menu_stack_->addWidget(bar);
    }
    // The Chinese bar shows first. Timer1Timer later switches to the bar of the stored language.
    menu_stack_->setCurrentWidget(MainMenu1);
    setMenuWidget(menu_stack_);
}

void TmainForm::build_analysis() {
    analysis_ =
        new AnalysisView({client, Image1, ScrollBar1}, store_, *wave_view_, language_, this);
    // The hooks are lambdas that read form1_ at call time, so they work once attach_windows has
    // run.
    analysis_->key_table = [this]() -> const KeyTable* {
        return form1_ != nullptr ? &form1_->learned_keys() : nullptr;
    };
    analysis_->frame_source = [](std::span<const double> levels) {
        return protocol_annotations(levels);
    };
    compare_window = new CompareWindow(*analysis_, language_, this);
    compare_window->pass_range = [this] {
        return form1_ != nullptr ? form1_->pass_range_text() : QString();
    };
    histogram_window = new HistogramWindow(store_, language_, this);
    histogram_window->proposed_coefficient = [](std::span<const double> levels) {
        return propose_coefficient(levels);
    };
    histogram_window->box_coefficient = [this] { return parse_coefficient(to_std(Edit1->text())); };
    // While the histogram window is hidden, typing in the coefficient box does not refresh it.
    connect(Edit1, &QLineEdit::textChanged, histogram_window, [this] {
        if (histogram_window->isVisible())
            histogram_window->refresh();
    });
    PictureDialog = new FileDialog(FileDialog::Mode::Save, this, QStringLiteral("PictureDialog"));

    const MenuPair menu = add_menu("AnalysisMenu", kAnalysisMenu, 'A');
    // Switches: the items of both bars are checked together.
    const auto add_switch = [this, &menu](std::string_view name, const Wording& caption,
                                          std::function<void(bool)> set) {
        add_menu_item(menu, name, caption, [] {});  // the switch below does the work
        std::vector<QAction*> pair;
        // Relies on add_menu_item having just appended exactly one action to each menu.
        for (QMenu* m : {menu.chinese, menu.english})
            pair.push_back(m->actions().back());
        for (QAction* action : pair) {
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [pair, set](bool on) {
                for (QAction* a : pair)
                    a->setChecked(on);
                set(on);
            });
        }
    };
    add_menu_item(menu, "AnalysisCompare", kAnalysisCompare, [this] {
        compare_window->show();
        compare_window->raise();
    });
    add_switch("AnalysisCursors", kAnalysisCursors,
               [this](bool on) { analysis_->set_cursors_enabled(on); });
    add_switch("AnalysisFrames", kAnalysisFrames,
               [this](bool on) { analysis_->set_frames_enabled(on); });
    add_menu_item(menu, "AnalysisHistogram", kAnalysisHistogram, [this] {
        histogram_window->show_channel(store_.current_channel);
        histogram_window->show();
        histogram_window->raise();
    });
    add_menu_item(menu, "AnalysisFit", kAnalysisFit, [this] { analysis_->fit_capture(); });
    for (QMenu* m : {menu.chinese, menu.english})
        m->addSeparator();
    add_menu_item(menu, "AnalysisSavePng", kAnalysisSavePng,
                  [this] { save_picture(PictureFormat::Png, false); });
    add_menu_item(menu, "AnalysisSaveChannelPng", kAnalysisSaveChannelPng,
                  [this] { save_picture(PictureFormat::Png, true); });
#ifdef LUMIVEX_HAVE_SVG
    // The SVG item exists only in builds with LUMIVEX_HAVE_SVG.
    add_menu_item(menu, "AnalysisSaveSvg", kAnalysisSaveSvg,
                  [this] { save_picture(PictureFormat::Svg, false); });
#endif
    add_menu_item(menu, "AnalysisSavePdf", kAnalysisSavePdf,
                  [this] { save_picture(PictureFormat::Pdf, false); });
    add_menu_item(menu, "AnalysisPrint", kAnalysisPrint, [this] { print_picture(); });
    add_menu_item(menu, "AnalysisCopy", kAnalysisCopy,
                  [this] { analysis_->copy_picture(analysis_->visible_area()); });
}

void TmainForm::add_shortcuts() {
    // The fixed menus keep their captions, so their commands get the usual
    // keys here rather than accelerators.
    const auto add = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [run] { run(); });
    };
    add(QKeySequence::Open, [this] { run_menu_command(MenuCommand::Open); });
    add(QKeySequence::Save, [this] { run_menu_command(MenuCommand::Save); });
    // + and - zoom about the middle of the picture, a step as one wheel notch
    // with Ctrl; a box being typed in takes the characters itself.
    const auto zoom = [this](int notches) {
        // One step zooms by one wheel notch about the horizontal centre of the visible area.
        analysis_->wheel_zoom(analysis_->visible_area().center().x(), notches);
    };
    // Zoom in accepts plus, equals (plus without Shift on many layouts), keypad plus and the
    // platform's ZoomIn keys.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
          QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)})
        add(keys, [zoom] { zoom(1); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
          QKeySequence(QKeySequence::ZoomOut)})
        add(keys, [zoom] { zoom(-1); });
}

// Sets the dialog's filter and default extension for the format, then asks for a path. The whole
// channel's area or the visible area is saved. If saving fails, a message shows with the path
// appended. In a build without LUMIVEX_HAVE_SVG an Svg request leaves saved false and reports not
// saved.
void TmainForm::save_picture(PictureFormat format, bool whole_channel) {
    switch (format) {
        case PictureFormat::Png:
            PictureDialog->Filter = qs(kPngFilter);
            PictureDialog->DefaultExt = QStringLiteral("*.png");
            break;
        case PictureFormat::Svg:
            PictureDialog->Filter = qs(kSvgFilter);
            PictureDialog->DefaultExt = QStringLiteral("*.svg");
            break;
        case PictureFormat::Pdf:
            PictureDialog->Filter = qs(kPdfFilter);
            PictureDialog->DefaultExt = QStringLiteral("*.pdf");
            break;
    }
    // Cancelling the dialog saves nothing and shows no message.
    if (!PictureDialog->Execute())
        return;
    const QRect area = whole_channel ? analysis_->channel_picture_area(store_.current_channel)
                                     : analysis_->visible_area();
    const QString& path = PictureDialog->FileName;
    bool saved = false;
    switch (format) {
        case PictureFormat::Png:
            saved = analysis_->save_png(path, area);
            break;
        case PictureFormat::Svg:
#ifdef LUMIVEX_HAVE_SVG
            saved = analysis_->save_svg(path, area);
#endif
            break;
        case PictureFormat::Pdf:
            saved = analysis_->save_pdf(path, area);
            break;
    }
    if (!saved)
        show_message(this, qs(kPictureNotSaved.in(language_.language())) + path);
}

void TmainForm::print_picture() {
    // Prints the visible area on a high-resolution landscape page, only when the dialog is
    // accepted.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        analysis_->print(printer, analysis_->visible_area());
}

QMenuBar* TmainForm::active_menu() const {
    // The stack holds only the two menu bars, so the cast always yields a menu bar.
    return static_cast<QMenuBar*>(menu_stack_->currentWidget());
}

void TmainForm::set_active_menu(QMenuBar* bar) {
    menu_stack_->setCurrentWidget(bar);
}

// Searches MainMenu1 first. Items added by add_menu_item have the same name on both bars, so for
// those the Chinese copy is returned. The result is null when no action matches.
QAction* TmainForm::menu_item(std::string_view name) const {
    const QString wanted = qs(name);
    for (QMenuBar* bar : {MainMenu1, MainMenu2}) {
        for (QAction* action : bar->findChildren<QAction*>()) {
            if (action->objectName() == wanted)
                return action;
        }
    }
    return nullptr;
}

TmainForm::MenuPair TmainForm::add_menu(std::string_view object_name, const Wording& caption,
                                        char accelerator) {
    // Both menus get the same object name and accelerator. Only the English one is marked, since
    // only the English bar is retitled.
    MenuPair menus{MainMenu1->addMenu(with_accelerator(qs(caption.zh), accelerator)),
                   MainMenu2->addMenu(with_accelerator(qs(caption.en), accelerator))};
    for (QMenu* menu : {menus.chinese, menus.english}) {
        menu->setObjectName(qs(object_name));
        menu->menuAction()->setObjectName(qs(object_name));
        menu->menuAction()->setProperty(kAccelerator, accelerator);
    }
    mark_caption(menus.english->menuAction(), caption);
    return menus;
}

void TmainForm::add_menu_item(const MenuPair& menus, std::string_view object_name,
                              const Wording& caption, std::function<void()> run) {
    for (QMenu* menu : {menus.chinese, menus.english}) {
        // Each action runs its own copy of the same function. The English one is marked for
        // retitling.
        QAction* action = menu->addAction(qs(menu == menus.chinese ? caption.zh : caption.en));
        action->setObjectName(qs(object_name));
        connect(action, &QAction::triggered, this, [run] { run(); });
        if (menu == menus.english)
            mark_caption(action, caption);
    }
}

void TmainForm::mark_caption(QAction* action, const Wording& caption, std::string_view suffix) {
    // A caption with an empty key is never retitled.
    if (caption.key.empty())
        return;
    action->setProperty(kTextKey, qs(caption.key));
    action->setProperty(kTextEnglish, qs(caption.en));
    action->setProperty(kTextSuffix, qs(suffix));
}

void TmainForm::retitle_english_bar() {
    // Every marked action gets its text rebuilt in English from its stored key and English
    // wording. The stored accelerator is then reapplied (0 for plain items, leaving them unmarked)
    // and the suffix appended. Unmarked actions keep their text.
    for (QAction* action : MainMenu2->findChildren<QAction*>()) {
        const QString key = action->property(kTextKey).toString();
        if (key.isEmpty())
            continue;
        const std::string key_text = to_std(key);
        const std::string english = to_std(action->property(kTextEnglish).toString());
        const char accelerator = static_cast<char>(action->property(kAccelerator).toInt());
        action->setText(with_accelerator(qs(Wording(key_text, {}, english).in(Language::English)),
                                         accelerator) +
                        action->property(kTextSuffix).toString());
    }
}

// Maps each MenuCommand to its handler. Commands not listed do nothing here.
void TmainForm::run_menu_command(MenuCommand command) {
    switch (command) {
        case MenuCommand::Exit:
            N4Click();
            break;
        case MenuCommand::Tester:
            N9Click();
            break;
        case MenuCommand::About:
            N13Click();
            break;
        case MenuCommand::English:
            English1Click();
            break;
        case MenuCommand::Chinese:
            MenuItem22Click();
            break;
        // storage/: waveform file
        case MenuCommand::Open:
            N2Click();
            break;
        case MenuCommand::Save:
            N3Click();
            break;
        // view/
        case MenuCommand::Channel1:
            N11Click();
            break;
        case MenuCommand::Channel2:
            N21Click();
            break;
        case MenuCommand::Channel3:
            N31Click();
            break;
        case MenuCommand::Channel4:
            N41Click();
            break;
        case MenuCommand::ClearWave:
            N16Click();
            break;
        case MenuCommand::Zoom100:
            N1001Click();
            break;
        case MenuCommand::Zoom50:
            N501Click();
            break;
        case MenuCommand::Zoom20:
            N251Click();
            break;
        case MenuCommand::Zoom10:
            N101Click();
            break;
        case MenuCommand::Zoom5:
            N51Click();
            break;
        case MenuCommand::Zoom2:
            N22Click();
            break;
        case MenuCommand::Zoom1:
            N12Click();
            break;
        default:
            break;
    }
}

void TmainForm::FormCreate() {
    // The store's start-up initialisation, with its window parts in order.
    store_.initialise_for_startup();
    Memo1->clear();
    Label16->setText(qs(channel_label(1).in(language_.language())));
    Draw_all();
    Clear_little();
    Image4->hide();

    store_.tester_mode = TesterMode::NotOpened;
    // English is the default until read_ir_set reads the settings file.
    language_.ui_english = Language::English;
    read_ir_set();
    // Started only after the settings are read, so Timer1Timer applies the stored values.
    Timer1->start();
}

// Runs once. It hands the tester the pass range and sound read from the settings file, shows the
// bar and title of the current language, and translates the channel label in place. It then stops
// the timer and spreads the language to the other windows.
void TmainForm::Timer1Timer() {
    if (form1_ != nullptr)
        form1_->apply_settings(settings_->ir_set_pass_range, settings_->ir_set_sound);
    const Language lang = language_.language();
    set_active_menu(lang == Language::English ? MainMenu2 : MainMenu1);
    setWindowTitle(qs(kMainCaption.in(lang)));
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), lang)));
    Timer1->stop();
    language_set();
}

void TmainForm::N4Click() {
    // may_exit can veto. Otherwise the settings are written and the process ends at once with code
    // 0. This bypasses closeEvent, so the other windows are not hidden first.
    if (may_exit && !may_exit())
        return;
    save_IR_set();
    end_process(0);
}

void TmainForm::N9Click() {
    store_.tester_mode = TesterMode::Learn;
    // tester_active = 1 is what lets ReceiveReport hand completed frames to the tester.
    store_.tester_active = 1;
    if (form1_ != nullptr) {
        form1_->show();
        form1_->raise();
    }
}

void TmainForm::N13Click() {
    if (form2_ != nullptr) {
        form2_->show();
        form2_->raise();
    }
}

// A veto by may_exit keeps the window open. Otherwise the settings are saved and the tester, about
// and decoded windows are hidden with it.
void TmainForm::closeEvent(QCloseEvent* event) {
    if (may_exit && !may_exit()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // The other windows end with the main window.
    if (form1_ != nullptr)
        form1_->hide();
    if (form2_ != nullptr)
        form2_->hide();
    decoded_window_->hide();
}

void TmainForm::FormClose() {
    save_IR_set();
}

// ---- settings file

void TmainForm::read_ir_set() {
    // The current box text is passed to the keeper. The box changes only when the keeper returns a
    // coefficient.
    if (auto coefficient = settings_->read_ir_set(to_std(Edit1->text())))
        Edit1->setText(qs(*coefficient));
}

void TmainForm::init_IR_set() {
    settings_->init_IR_set(to_std(Edit1->text()));
}

void TmainForm::save_IR_set() {
    // With no tester attached, default tester settings are written.
    const TesterSettings tester = form1_ != nullptr ? form1_->settings_to_save() : TesterSettings{};
    settings_->save_IR_set(tester, to_std(Edit1->text()));
}

// ---- language

void TmainForm::English1Click() {
    // Each language command first leaves any added language, then sets the bar, the language, the
    // title, the coefficient caption and the channel label. language_set then spreads the language
    // to the other windows.
    added_languages_->leave();
    set_active_menu(MainMenu2);
    language_.ui_english = Language::English;
    setWindowTitle(qs(kMainCaption.en));
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), Language::English)));
    set_coefficient_caption(qs(kCoefficientCaption.en));
    language_set();
}

void TmainForm::MenuItem22Click() {
    added_languages_->leave();
    set_active_menu(MainMenu1);
    language_.ui_english = Language::Chinese;
    setWindowTitle(qs(kMainCaption.zh));
    set_coefficient_caption(qs(kCoefficientCaption.zh));
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), Language::Chinese)));
    language_set();
}

// Spreads the language in a fixed order: tester, own captions, about window, decoded window,
// compare and histogram windows. The languageApplied signal, which the generate window listens to,
// is emitted last.
void TmainForm::language_set() {
    const Language lang = language_.language();
    if (form1_ != nullptr)
        form1_->apply_language(lang);
    apply_captions(lang);
    if (form2_ != nullptr)
        form2_->apply_language(lang);
    decoded_window_->apply_language(lang);
    if (compare_window != nullptr)
        compare_window->apply_language();
    if (histogram_window != nullptr)
        histogram_window->apply_language();
    Q_EMIT languageApplied(lang);
}

void TmainForm::set_coefficient_caption(const QString& text) {
    // As wide as its text in every language, within the window.
    set_label_text(Label3, text, client->width() - Label3->x());
}

void TmainForm::apply_captions(Language language) {
    setWindowTitle(qs(kMainCaption.in(language)));
    set_coefficient_caption(qs(kCoefficientCaption.in(language)));
}

// ---- capture

void TmainForm::ReceiveReport(const void* /*device*/, std::uint8_t /*report_id*/,
                              const std::uint8_t* data, std::uint16_t size) {
    // The frame collector returns null until a report completes a frame. The hidden trace labels
    // are updated after every report. The tester is told only of completed frames, and only while
    // tester_active is 1.
    const DecodedFrame* frame = frame_collector_.add_report({data, size});
    if (frame != nullptr)
        wave_view_->show_level_line(qs(frame->level_line));
    show_frame_trace();
    if (frame != nullptr && store_.tester_active == 1 && form1_ != nullptr)
        form1_->capture_handed_over();
}

void TmainForm::ReceiveCapture(const SourceCapture& capture) {
    // Copies a capture into a Signal for the signal exchange. carrier_measured is true exactly
    // when the capture has a carrier frequency.
    Signal signal;
    signal.durations_us = capture.durations_us;
    signal.carrier_hz = capture.carrier_hz;
    signal.duty_cycle = capture.duty_cycle;
    signal.carrier_measured = capture.carrier_hz.has_value();
    signal_exchange_->put_capture(signal);
}

void TmainForm::show_frame_trace() {
    const FrameTrace& trace = frame_collector_.trace();
    Label13->setText(qs(trace.run_state));
    Label40->setText(qs(trace.report_counter));
    Label4->setText(qs(trace.trailer_7));
    Label7->setText(qs(trace.trailer_11));
    Label8->setText(qs(trace.trailer_12));
    Label9->setText(qs(trace.count_bytes));
    Label10->setText(qs(trace.value_counter));
    Label12->setText(qs(trace.pair_count));
}

// ---- device link

void TmainForm::start_device_link(std::shared_ptr<HidBackend> backend) {
    // The controller returned by the device link gets callbacks that route its events back through
    // this window's handlers to the link.
    HidCtl = device_link_->start(std::move(backend));
    HidCtl->OnArrival = [this](const HidDeviceInfo& d) { HidCtlArrival(d); };
    HidCtl->OnRemoval = [this](const HidDeviceInfo& d) { HidCtlRemoval(d); };
    HidCtl->OnDeviceChange = [this] { HidCtlDeviceChange(); };
    HidCtl->OnEnumerate = [this](const HidDeviceInfo& d, int i) { return HidCtlEnumerate(d, i); };
    HidCtl->OnDeviceDataError = [this](HidDevice& d, const HidError& e) {
        HidCtlDeviceDataError(d, e);
    };
}

void TmainForm::HidCtlArrival(const HidDeviceInfo& device) {
    device_link_->arrival(device);
}
void TmainForm::HidCtlRemoval(const HidDeviceInfo& device) {
    device_link_->removal(device);
}
void TmainForm::HidCtlDeviceChange() {
    device_link_->device_change();
    // After the link has handled a device change, listeners are told through devicesChanged.
    Q_EMIT devicesChanged();
}
bool TmainForm::HidCtlEnumerate(const HidDeviceInfo& device, int index) {
    return device_link_->enumerate(device, index);
}
void TmainForm::HidCtlDeviceDataError(HidDevice& device, const HidError& error) {
    device_link_->data_error(device, error);
}
void TmainForm::ReadBtnClick() {
    device_link_->read_switch_changed();
}
void TmainForm::Button1Click() {
    device_link_->toggle_mode();
}
void TmainForm::write_usb() {
    device_link_->write_usb();
}

// ---- view

void TmainForm::Draw_all() {
    wave_view_->Draw_all();
}
void TmainForm::Drawwave() {
    wave_view_->Drawwave();
}
void TmainForm::Clear_little() {
    wave_view_->Clear_little();
}
void TmainForm::decode_channel(int ch, int coefficient) {
    wave_view_->decode_channel(ch, coefficient);
}
void TmainForm::N11Click() {
    wave_view_->select_channel(1);
}
void TmainForm::N21Click() {
    wave_view_->select_channel(2);
}
void TmainForm::N31Click() {
    wave_view_->select_channel(3);
}
void TmainForm::N41Click() {
    wave_view_->select_channel(4);
}
void TmainForm::N16Click() {
    wave_view_->clear_wave();
}
void TmainForm::N1001Click() {
    // The zoom commands map in order to wave-view zoom values 3 to 9: Zoom100 gives 3 and Zoom1
    // gives 9.
    wave_view_->set_zoom(3);
}
void TmainForm::N501Click() {
    wave_view_->set_zoom(4);
}
void TmainForm::N251Click() {
    wave_view_->set_zoom(5);
}
void TmainForm::N101Click() {
    wave_view_->set_zoom(6);
}
void TmainForm::N51Click() {
    wave_view_->set_zoom(7);
}
void TmainForm::N22Click() {
    wave_view_->set_zoom(8);
}
void TmainForm::N12Click() {
    wave_view_->set_zoom(9);
}
void TmainForm::ScrollBar1Change() {
    wave_view_->scroll_changed();
}
void TmainForm::Image1MouseMove(int x, int y) {
    wave_view_->mouse_moved(x, y);
}
void TmainForm::Timer2Timer() {
    wave_view_->rest_tick();
}
void TmainForm::formMouseMove() {
    wave_view_->hide_readout();
}

// ---- waveform file

void TmainForm::N2Click() {
    waveform_file_->open();
}
void TmainForm::N3Click() {
    waveform_file_->save();
}

// Returns one entry per text block, that is per paragraph. A long line that wraps on screen stays
// a single entry.
QStringList TmainForm::memo_lines() const {
    QStringList lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        lines << b.text();
    }
    return lines;
}

}  // namespace lumivex
