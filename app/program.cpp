/*
 * Builds the running program and fixes the order in which its parts come to exist. The constructor
 * creates the main window, then the tester and About windows, and joins them. It then adds the
 * production-line windows and their menu, the capture source and its menu, the Send item, and the
 * added languages. Last, it settles the HID backend and starts the device link. Every
 * languageApplied signal fans out to Qt's own translations and to each extra window. The
 * destructor takes the parts down in a fixed order, because some of them refer to others.
 */
#include "app/program.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "adapters/hid/hidapi_backend.h"
#include "adapters/hid/simulated_box.h"
#include "app/added_languages.h"
#include "app/keyboard.h"
#include "app/main_form.h"
#include "app/source_menu.h"
#include "app/station_stores.h"
#include "core/capture/virtual_hid_bus.h"
#include "core/records/line_texts.h"
#include "core/text/settings_file.h"
#include "core/words/signal_texts.h"
#include "core/words/source_texts.h"
#include "ui/analyser/source_link.h"
#include "ui/exchange/send_window.h"
#include "ui/languages/about_form.h"
#include "ui/tester/line_window.h"
#include "ui/tester/tester_form.h"
#include "ui/tester/yield_window.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/qt_translations.h"

namespace lumivex {

namespace {

// Called only for non-System runs. Demo gets the built-in frames, flag true and the demo interval.
// Any other mode (Replay) gets options.replay_reports, flag false and the replay interval. If
// demo_frames yields nothing, the box starts with an empty frame list instead of failing.
std::unique_ptr<SimulatedBox> make_simulated_box(const ProgramOptions& options,
                                                 std::shared_ptr<VirtualHidBus> bus) {
    if (options.devices == ProgramOptions::Devices::Demo) {
        // The built-in captures are checked by the tests; none can fail here.
        auto frames = SimulatedBox::demo_frames();
        return std::make_unique<SimulatedBox>(
            std::move(bus), frames ? std::move(*frames) : std::vector<SimulatedBox::Frame>{}, true,
            SimulatedBox::kDemoIntervalMs);
    }
    return std::make_unique<SimulatedBox>(std::move(bus),
                                          SimulatedBox::replay_frames(options.replay_reports),
                                          false, SimulatedBox::kReplayIntervalMs);
}

}  // namespace

// An added language in use wins whatever `language` says. Otherwise Chinese gives "zh_CN" and
// English gives an empty QString.
QString qt_language_code(Language language) {
    if (const TextCatalogue* added = added_language())
        return qs(added->code);
    return language == Language::Chinese ? QStringLiteral("zh_CN") : QString();
}

Program::Program(ProgramOptions options) {
    qt_translations = std::make_unique<QtTranslations>();
    mainForm = std::make_unique<TmainForm>(store, language);
    Form1 = std::make_unique<TForm1>(store, language);
    add_tester_keys(*Form1);
    Form2 = std::make_unique<TForm2>();
    // The tester and About windows exist only from here on, so the main window gets them before
    // the line windows, which are built on Form1.
    mainForm->attach_windows(Form1.get(), Form2.get());
    add_line_windows(options.station_stores);
    QObject::connect(mainForm.get(), &TmainForm::languageApplied, mainForm.get(),
                     [this](Language lang) { qt_translations->use(qt_language_code(lang)); });
    // Without given directories, the source link uses this computer's, from
    // system_source_directories().
    source_link = new SourceLink(
        options.source_directories ? *options.source_directories : system_source_directories(),
        mainForm.get());
    source_menu = new SourceMenu(*mainForm, *source_link, language);
    add_send_window();
    // Language files last: their menu comes after the other menus of our own.
    mainForm->added_languages().load_folders(language_folders());
    for (const std::string& reason : mainForm->added_languages().refused())
        qWarning("lumivex: language file not used: %s", reason.c_str());
    // Said once, in the window too: a translator sees why the language is missing.
    if (const std::string refused =
            mainForm->added_languages().refused_message(language.language());
        !refused.empty())
        show_message_later(mainForm.get(), qs(refused));

    hid_backend = options.backend;
    // A simulated box must be plugged into a virtual bus. A given backend is reused only when it
    // already is a VirtualHidBus; otherwise a fresh bus replaces it as hid_backend, so the device
    // link sees the simulated box.
    if (options.devices != ProgramOptions::Devices::System) {
        auto bus = std::dynamic_pointer_cast<VirtualHidBus>(hid_backend);
        if (!bus) {
            bus = std::make_shared<VirtualHidBus>();
            hid_backend = bus;
        }
        simulated_box = make_simulated_box(options, bus);
        add_pause_item();
    } else if (!hid_backend) {
        hid_backend = std::make_shared<HidapiBackend>();
    }
    // Started last, once hid_backend no longer changes.
    mainForm->start_device_link(hid_backend);
}

void Program::add_line_windows(std::shared_ptr<StationStores> stores) {
    // Without stores from the options, the built-in ones from make_station_stores() are used.
    station_stores = stores ? std::move(stores) : make_station_stores();
    line_window = std::make_unique<LineWindow>(*Form1, *station_stores, language, settings_path());
    add_line_keys(*line_window);
    // The yield window asks the line window for its records through this closure each time it
    // needs them.
    yield_window =
        std::make_unique<YieldWindow>([this] { return line_window->all_records(); }, language);
    const auto show = [](QWidget* window) {
        window->show();
        window->raise();
    };
    // Refreshes before showing, so the figures match the records at the moment the menu item or
    // the line window's request asks for them.
    const auto show_yield = [this, show] {
        yield_window->refresh();
        show(yield_window.get());
    };
    QObject::connect(line_window.get(), &LineWindow::yieldRequested, yield_window.get(),
                     show_yield);
    // Exit and closing the window now wait on the line window's answer about records that still
    // wait.
    mainForm->may_exit = [this] { return line_window->may_exit(); };
    const LineCaptions& c = kLineCaptions;
    const TmainForm::MenuPair menus = mainForm->add_menu("Production", c.menu, 'P');
    mainForm->add_menu_item(menus, "ProductionLine", c.line_item,
                            [this, show] { show(line_window.get()); });
    mainForm->add_menu_item(menus, "ProductionYield", c.yield_item, show_yield);
    QObject::connect(mainForm.get(), &TmainForm::languageApplied, line_window.get(),
                     &LineWindow::apply_language);
    QObject::connect(mainForm.get(), &TmainForm::languageApplied, yield_window.get(),
                     &YieldWindow::apply_language);
}

// Needs the "SignalMenu" menu on both bars. If either bar lacks it, the window is still created,
// but it gets neither the menu item nor the language connection.
void Program::add_send_window() {
    send_window = std::make_unique<SendWindow>(*source_link, mainForm->signal_exchange(), store,
                                               *Form1, language);
    TmainForm::MenuPair menus{mainForm->MainMenu1->findChild<QMenu*>(QStringLiteral("SignalMenu")),
                              mainForm->MainMenu2->findChild<QMenu*>(QStringLiteral("SignalMenu"))};
    if (menus.chinese == nullptr || menus.english == nullptr)
        return;
    for (QMenu* menu : {menus.chinese, menus.english})
        menu->addSeparator();
    mainForm->add_menu_item(menus, "SignalSend", kSendItem, [this] { send_window->open(); });
    QObject::connect(mainForm.get(), &TmainForm::languageApplied, send_window.get(),
                     &SendWindow::apply_language);
}

// The item's own run does nothing; all the work is in the toggled handler below.
void Program::add_pause_item() {
    // In the Signal menu of both bars, checked together: the captures stop
    // coming so that the last one can be looked at.
    TmainForm::MenuPair menus{mainForm->MainMenu1->findChild<QMenu*>(QStringLiteral("SignalMenu")),
                              mainForm->MainMenu2->findChild<QMenu*>(QStringLiteral("SignalMenu"))};
    if (menus.chinese == nullptr || menus.english == nullptr)
        return;
    for (QMenu* menu : {menus.chinese, menus.english})
        menu->addSeparator();
    mainForm->add_menu_item(menus, "SignalPauseDemo", kPauseDemoItem, [] {});
    // The item just added is the last action of each menu.
    std::vector<QAction*> pair{menus.chinese->actions().back(), menus.english->actions().back()};
    for (QAction* action : pair) {
        action->setCheckable(true);
        // Checking either copy pauses or resumes the box once, then checks both copies. The
        // QSignalBlocker stops setChecked from emitting toggled again. For example, checking the
        // English item calls set_paused(true) once and silently checks the Chinese item.
        QObject::connect(action, &QAction::toggled, mainForm.get(), [this, pair](bool on) {
            simulated_box->set_paused(on);
            for (QAction* other : pair) {
                const QSignalBlocker quiet(other);
                other->setChecked(on);
            }
        });
    }
}

Program::~Program() {
    // The main window refers to the other two; it goes first, and with it
    // the device objects and their read threads. A running source stops
    // before any window goes.
    source_link->choose_box();
    // It was given the main window's signal exchange, so it goes before the main window.
    send_window.reset();
    mainForm.reset();
    // The simulated box goes after the main window, whose device link reads from the bus the box
    // is plugged into.
    simulated_box.reset();
}

}  // namespace lumivex
