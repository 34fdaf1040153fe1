/*
 * Creates the window that Signal → Generate... opens and hooks it into both menu bars and into
 * language changes. The menu item is added only when each bar has a direct child menu named
 * SignalMenu, so it must be called after that menu exists. The window is still created, and
 * follows the language, when the menu is missing.
 */
#include "app/generate_menu.h"

#include <QMenu>
#include <QMenuBar>

#include "app/main_form.h"
#include "core/protocols/generate_texts.h"
#include "ui/exchange/generate_window.h"

namespace lumivex {

GenerateWindow* add_generate_item(TmainForm& form, SignalExchange& exchange,
                                  const UiLanguage& language) {
    auto* window = new GenerateWindow(&form, exchange, language);
    const auto menu = [](QMenuBar* bar) {
        return bar->findChild<QMenu*>(QStringLiteral("SignalMenu"), Qt::FindDirectChildrenOnly);
    };
    const TmainForm::MenuPair menus{menu(form.MainMenu1), menu(form.MainMenu2)};
    if (menus.chinese != nullptr && menus.english != nullptr) {
        for (QMenu* m : {menus.chinese, menus.english})
            m->addSeparator();
        form.add_menu_item(menus, "SignalGenerate", kGenerateItem, [window] { window->open(); });
    }
    // Each languageApplied from the main form is passed to the window. The connection uses the
    // window as context, so it ends when the window is destroyed.
    QObject::connect(&form, &TmainForm::languageApplied, window,
                     [window](Language language) { window->apply_language(language); });
    return window;
}

}  // namespace lumivex
