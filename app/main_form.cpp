#include "app/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/image_box.h"
#include "app/qt_text.h"
#include "capture/hid_controller.h"
#include "i18n/about_form.h"
#include "tester/tester_form.h"

namespace lumivex {

namespace {

constexpr int kClientWidth = 1012;
constexpr int kClientHeight = 682;
constexpr int kMaxWindowHeight = 736;
const QColor kBackground(205, 205, 205);
const QColor kBlue(0, 0, 255);

QLabel* make_label(QWidget* parent, const char* name, int x, int y, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void set_pixel_size(QWidget* widget, int px) {
    QFont f = widget->font();
    f.setPixelSize(px);
    widget->setFont(f);
}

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

[[noreturn]] void end_process_now(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

TmainForm::TmainForm(ChannelStore& store, UiLanguage& language, QWidget* parent)
    : QMainWindow(parent), end_process(end_process_now), store_(store), language_(language) {
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(qs(kMainCaptionAtCreation));
    setFont(form_font());
    build_controls();
    build_menus();
    bind_view();
    build_waveform_file_dialogs();
    // A single fixed border: the client area is 1012 x 682 under the menu bar.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    const int height = std::min(kClientHeight + menu_stack_->sizeHint().height(), kMaxWindowHeight);
    setFixedSize(kClientWidth, height);
    FormCreate();
}

TmainForm::~TmainForm() {
    // Read threads end before the controls they deliver to.
    free_device_objects();
}

void TmainForm::attach_windows(TForm1* form1, TForm2* form2) {
    form1_ = form1;
    form2_ = form2;
}

void TmainForm::build_controls() {
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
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
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);

    Image4 = new ImageBox(78, 41, client);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->move(0, 400);
    Image4->hide();

    Image3 = new QLabel(client);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(8, 640, 33, 33);
    Image3->setPixmap(ball_icon(QColor(0, 190, 0)));
    Image2 = new QLabel(client);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 640, 33, 33);
    Image2->setPixmap(ball_icon(QColor(230, 0, 0)));
    Image2->raise();

    Label16 = make_label(client, "Label16", 48, 640);
    set_text_colour(Label16, kBlue);
    set_pixel_size(Label16, 14);
    Label16->setMinimumWidth(280);

    Label2 = make_label(client, "Label2", 48, 661, QStringLiteral("没有检测到USB设备"));
    set_text_colour(Label2, kBlue);
    set_pixel_size(Label2, 13);
    Label2->setMinimumWidth(280);

    Edit1 = new QLineEdit(QStringLiteral("20"), client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(344, 650, 49, 20);

    Label3 = make_label(client, "Label3", 400, 656, qs(kCoefficientCaption.en));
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
    for (QLabel* l :
         {Label40, Label4, Label7, Label8, Label9, Label10, Label12, Label13, Label17}) {
        l->hide();
    }

    PanelMain = new QWidget(client);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    PanelMain->setGeometry(984, 656, 25, 25);
    PanelMain->hide();
    build_device_controls();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TmainForm::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    Image4->raise();
}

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
                continue;
            }
            QAction* action = menu->addAction(caption);
            action->setObjectName(name);
            // "中文" on the Chinese bar has no handler.
            if (chinese && row.command == MenuCommand::Chinese)
                continue;
            const MenuCommand command = row.command;
            connect(action, &QAction::triggered, this,
                    [this, command] { run_menu_command(command); });
        }
        menu_stack_->addWidget(bar);
    }
    menu_stack_->setCurrentWidget(MainMenu1);
    setMenuWidget(menu_stack_);
}

QMenuBar* TmainForm::active_menu() const {
    return static_cast<QMenuBar*>(menu_stack_->currentWidget());
}

void TmainForm::set_active_menu(QMenuBar* bar) {
    menu_stack_->setCurrentWidget(bar);
}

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

    store_.tester_mode = 0;
    language_.ui_english = 1;
    read_ir_set();
    Timer1->start();
}

void TmainForm::Timer1Timer() {
    apply_tester_settings();
    const Language lang = language_.language();
    set_active_menu(lang == Language::English ? MainMenu2 : MainMenu1);
    setWindowTitle(qs(kMainCaption.in(lang)));
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), lang)));
    Timer1->stop();
    language_set();
}

void TmainForm::N4Click() {
    save_IR_set();
    end_process(0);
}

void TmainForm::N9Click() {
    store_.tester_mode = 1;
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

void TmainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    // The other windows end with the main window.
    if (form1_ != nullptr)
        form1_->hide();
    if (form2_ != nullptr)
        form2_->hide();
}

void TmainForm::FormClose() {
    save_IR_set();
}

QStringList TmainForm::memo_lines() const {
    QStringList lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        lines << b.text();
    }
    return lines;
}

void TmainForm::show_frame_trace() {
    Label13->setText(qs(frame_trace_.run_state));
    Label40->setText(qs(frame_trace_.report_counter));
    Label4->setText(qs(frame_trace_.trailer_7));
    Label7->setText(qs(frame_trace_.trailer_11));
    Label8->setText(qs(frame_trace_.trailer_12));
    Label9->setText(qs(frame_trace_.count_bytes));
    Label10->setText(qs(frame_trace_.value_counter));
    Label12->setText(qs(frame_trace_.pair_count));
}

}  // namespace lumivex
