/*
 * Builds the Signal menu on both bars. It has import, an Export submenu with one item per writable
 * format, and copy commands. It also holds the decoded-signal commands, key-table import, and an
 * export submenu limited to the key-table formats. Every item is added through add_menu_item, so
 * the Chinese and English copies run the same closure. The English captions are marked, so an
 * added language can retitle them. Program later finds this menu by its object name "SignalMenu"
 * to append its Send and Pause items.
 */
#include "app/signal_menu.h"

#include <QMenu>
#include <algorithm>
#include <string>

#include "app/main_form.h"
#include "core/words/signal_texts.h"
#include "ui/analyser/decoded_window.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Gives both submenus and their menu actions the same object name, so lookups by name work on
// either bar. Only the English action is marked, because only MainMenu2 is retitled.
TmainForm::MenuPair add_submenu(const TmainForm::MenuPair& menus, const char* object_name,
                                const Wording& caption) {
    TmainForm::MenuPair sub{menus.chinese->addMenu(qs(caption.zh)),
                            menus.english->addMenu(qs(caption.en))};
    for (QMenu* menu : {sub.chinese, sub.english}) {
        menu->setObjectName(QString::fromLatin1(object_name));
        menu->menuAction()->setObjectName(QString::fromLatin1(object_name));
    }
    TmainForm::mark_caption(sub.english->menuAction(), caption);
    return sub;
}

// "Pronto hex..." in both languages, for the formats `keep` lets through.
template <class Keep, class Run>
void add_format_items(TmainForm& form, const TmainForm::MenuPair& menus, const char* prefix,
                      Keep keep, Run run) {
    // Formats with no writer get no item. Each object name is `prefix` plus the format name, so
    // the same format gets different names in the Export and key-table submenus.
    for (const FormatEntry& format : format_entries()) {
        if (format.write == nullptr || !keep(format))
            continue;
        const std::string zh =
            std::string(format_caption(format.name, format.title, Language::Chinese)) + "...";
        const std::string en =
            std::string(format_caption(format.name, format.title, Language::English)) + "...";
        const std::string_view name = format.name;
        form.add_menu_item(menus, std::string(prefix) + std::string(name), Wording{"", zh, en},
                           [run, name] { run(name); });
        // The format's name is a text of its own; the dots stay.
        if (const Wording* caption = format_wording(name))
            TmainForm::mark_caption(menus.english->actions().back(), *caption, "...");
    }
}

}  // namespace

void add_signal_menu(TmainForm& form, SignalExchange& exchange, DecodedWindow& decoded) {
    const TmainForm::MenuPair menus = form.add_menu("SignalMenu", kSignalMenu, 'S');
    form.add_menu_item(menus, "SignalImport", kImportItem,
                       [&exchange] { exchange.import_signal(); });
    const TmainForm::MenuPair exports = add_submenu(menus, "SignalExportMenu", kExportMenu);
    add_format_items(
        form, exports, "SignalExport_", [](const FormatEntry&) { return true; },
        [&exchange](std::string_view name) { exchange.export_channel(name); });
    form.add_menu_item(menus, "SignalCopyPronto", kCopyProntoItem,
                       [&exchange] { exchange.copy_channel("pronto"); });
    form.add_menu_item(menus, "SignalCopyCode", kCopyCodeItem,
                       [&exchange] { exchange.copy_channel("c"); });
    form.add_menu_item(menus, "SignalCopyArduino", kCopyArduinoItem,
                       [&exchange] { exchange.copy_channel("arduino"); });
    // The separators split the menu into three groups: channel export and copy, decoded signals,
    // and key tables.
    for (QMenu* menu : {menus.chinese, menus.english})
        menu->addSeparator();
    form.add_menu_item(menus, "SignalDecoded", kDecodedSignalsItem, [&decoded] { decoded.open(); });
    form.add_menu_item(menus, "SignalProposeCoefficient", kProposeCoefficientItem,
                       [&decoded] { decoded.propose_coefficient(); });
    for (QMenu* menu : {menus.chinese, menus.english})
        menu->addSeparator();
    form.add_menu_item(menus, "SignalImportKeyTable", kImportKeyTableItem,
                       [&exchange] { exchange.import_key_table(); });
    const TmainForm::MenuPair key_exports =
        add_submenu(menus, "SignalExportKeyTableMenu", kExportKeyTableItem);
    // An item appears here only when the format is writable and is also listed in
    // SignalExchange::key_table_formats().
    add_format_items(
        form, key_exports, "SignalExportKeyTable_",
        [](const FormatEntry& f) {
            return std::ranges::find(SignalExchange::key_table_formats(), f.name) !=
                   SignalExchange::key_table_formats().end();
        },
        [&exchange](std::string_view name) { exchange.export_key_table(name); });
}

}  // namespace lumivex
