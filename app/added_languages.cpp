/*
 * Finds the folders that hold language files and keeps the languages loaded from them, each
 * reached through an item on a menu that the form builds when the first language arrives.
 * load_folders reads each folder's .json files in sorted order through add_file, which loads a
 * catalogue and hands it to add. choose switches the form to English, installs the chosen
 * catalogue and carries the channel label over to it; leave undoes this. A language that replaces
 * one of the same name keeps its slot, so the index each menu item captured stays valid.
 */
#include "app/added_languages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace lumivex {

std::vector<std::filesystem::path> language_folders() {
    std::vector<std::filesystem::path> folders;
    // A set variable replaces the default folders even when its value is empty; empty parts are
    // skipped, so an empty value leaves no folder at all.
    const QString listed = qEnvironmentVariable("LUMIVEX_LANGUAGES");
    if (!listed.isNull()) {
        for (const QString& folder : listed.split(QDir::listSeparator(), Qt::SkipEmptyParts))
            folders.emplace_back(folder.toStdU16String());
        return folders;
    }
    const QDir bin(QCoreApplication::applicationDirPath());
#if defined(Q_OS_WIN)
    // Installed on Windows, everything lies in the program's own folder.
    folders.emplace_back(bin.filePath(QStringLiteral("languages")).toStdU16String());
#else
    // Relative to the executable: for /usr/bin this gives /usr/bin/../share/lumivex/languages.
    folders.emplace_back(
        bin.filePath(QStringLiteral("../share/lumivex/languages")).toStdU16String());
#endif
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // writableLocation can return an empty string, and then only the program's folder is searched.
    if (!user.isEmpty())
        folders.emplace_back(
            QDir(user).filePath(QStringLiteral("lumivex/languages")).toStdU16String());
    return folders;
}

AddedLanguages::AddedLanguages(TmainForm& form) : QObject(&form), form_(form) {}

void AddedLanguages::load_folders(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // With the error_code overload, a folder that is missing or cannot be opened yields no
        // entries instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            // The comparison is case-sensitive, so a file ending in ".JSON" is not read.
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
        }
        // Sorting by path fixes the order, so with a.json and b.json naming the same language,
        // b.json replaces a.json in add.
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            if (auto added = add_file(file); !added) {
                const std::string name = to_std(QString::fromStdU16String(file.u16string()));
                // Each refusal is kept twice: as ready English text for refused(), and as file and
                // error so refused_message can word it in any language.
                refused_.push_back(name + ": " + describe(added.failure(), Language::English));
                refused_errors_.emplace_back(name, added.failure());
            }
        }
    }
}

std::string AddedLanguages::refused_message(Language language) const {
    if (refused_errors_.empty())
        return {};
    std::string text(kLanguageFilesRefused.in(language));
    for (const auto& [file, error] : refused_errors_)
        text += "\n" + file + ": " + describe(error, language);
    return text;
}

Result<Ok, CatalogueError> AddedLanguages::add_file(const std::filesystem::path& path) {
    auto catalogue = load_catalogue(path);
    if (!catalogue)
        return catalogue.failure();
    add(std::move(*catalogue));
    return Ok{};
}

void AddedLanguages::add(TextCatalogue catalogue) {
    auto shared = std::make_shared<const TextCatalogue>(std::move(catalogue));
    for (auto& known : catalogues_) {
        // Replaced in place, so the menu item that captured this index now selects the new
        // catalogue; if the old one was showing, choosing it again shows the new texts.
        if (known->name == shared->name) {
            const bool in_use = added_language() == known.get();
            known = shared;
            if (in_use)
                choose(static_cast<std::size_t>(&known - catalogues_.data()));
            return;
        }
    }
    // A null English menu means no language has been added yet, so the menu is made once, on the
    // first new name.
    if (menus_.english == nullptr)
        menus_ = form_.add_menu("AddedLanguagesMenu", kAddedLanguagesMenu, 'M');
    const std::size_t index = catalogues_.size();
    catalogues_.push_back(shared);
    // Object names count from 1: the third language gets "AddedLanguage3".
    const std::string object_name = "AddedLanguage" + std::to_string(index + 1);
    form_.add_menu_item(menus_, object_name, Wording({}, shared->name, shared->name),
                        [this, index] { choose(index); });
}

void AddedLanguages::choose(std::size_t index) {
    // The fixed English switch runs first; the catalogue is installed only afterwards.
    form_.English1Click();
    // at() throws on an index past the end.
    use_added_language(catalogues_.at(index));
    carry_channel_label(true);
    form_.retitle_english_bar();
    form_.language_set();
}

void AddedLanguages::leave() {
    if (added_language() == nullptr)
        return;
    // The label is carried back before the catalogue is cleared, while in(English) still yields
    // the added language's text to match against.
    carry_channel_label(false);
    use_added_language(nullptr);
    form_.retitle_english_bar();
}

void AddedLanguages::carry_channel_label(bool to_added) {
    // With the added language in use, in(English) gives its text; the
    // compiled English text is `en`.
    for (int channel = 1; channel <= 4; ++channel) {
        // Channels 1 to 4 are tried; the first label that matches is swapped. A label showing
        // neither text is left as it is.
        const Wording label = channel_label(channel);
        const QString from = qs(to_added ? label.en : label.in(Language::English));
        if (form_.Label16->text() == from) {
            form_.Label16->setText(qs(to_added ? label.in(Language::English) : label.en));
            return;
        }
    }
}

}  // namespace lumivex
