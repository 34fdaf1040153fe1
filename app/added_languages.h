// Languages added as language files (i18n/text_catalogue.h), on a menu of
// their own after the fixed menus. Choosing one runs the English switch and
// then shows the file's texts wherever the windows show English ones; the
// fixed Chinese and English items leave it again. The settings file keeps
// the language as 0 or 1 as ever; the added language is not remembered.
#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/languages/text_catalogue.h"

namespace lumivex {

// Where language files are read from, in order: the program's data folder
// (<prefix>/share/lumivex/languages beside bin/; on Windows "languages" in the
// program's folder) and the user's own
// (~/.local/share/lumivex/languages). LUMIVEX_LANGUAGES, a list of folders
// separated by ':' (';' on Windows), replaces both.
std::vector<std::filesystem::path> language_folders();

class AddedLanguages : public QObject {
    Q_OBJECT
  public:
    explicit AddedLanguages(TmainForm& form);

    // Reads every *.json of the folders, by name; a later file of the same
    // language name replaces an earlier one. Files refused are left out; their
    // reasons are in refused().
    void load_folders(const std::vector<std::filesystem::path>& folders);
    // One language file. A file refused changes nothing.
    Result<Ok, CatalogueError> add_file(const std::filesystem::path& path);
    void add(TextCatalogue catalogue);

    std::size_t count() const { return catalogues_.size(); }
    const TextCatalogue& catalogue(std::size_t index) const { return *catalogues_.at(index); }
    // "<file>: <reason>" of each file load_folders refused, in English.
    const std::vector<std::string>& refused() const { return refused_; }
    // What the window tells of the refused files, in `language`: a heading
    // and one line per file; empty when none was refused.
    std::string refused_message(Language language) const;

    // Switches the windows to language `index`.
    void choose(std::size_t index);
    // Back to plain English texts, when an added language is in use; the fixed
    // language items call this before they switch.
    void leave();

  private:
    // The channel label's text from the one language to the other.
    void carry_channel_label(bool to_added);

    TmainForm& form_;
    std::vector<std::shared_ptr<const TextCatalogue>> catalogues_;
    std::vector<std::string> refused_;
    std::vector<std::pair<std::string, CatalogueError>> refused_errors_;  // file, why
    TmainForm::MenuPair menus_{};
};

}  // namespace lumivex
