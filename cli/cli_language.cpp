/*
 * Checks a language file against the wordings the program knows and prints one tab-separated line
 * for each missing wording, unknown key and wording whose placeholders differ, then a summary
 * line; it can also print a template to start a new language file.
 */
#include "cli/cli_language.h"

#include <ostream>

#include "core/languages/text_catalogue.h"

namespace lumivex {

int run_language_check(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto catalogue = load_catalogue(path);
    if (!catalogue) {
        err << "lumivex-cli: " << path << ": " << describe(catalogue.failure(), Language::English)
            << "\n";
        return 1;
    }
    const CatalogueCheck check = check_catalogue(*catalogue);
    for (const Wording& w : check.missing)
        out << "missing\t" << w.key << "\t" << w.en << "\n";
    for (const std::string& key : check.unknown)
        out << "unknown\t" << key << "\n";
    for (const Wording& w : check.placeholders_differ)
        out << "placeholders\t" << w.key << "\t" << w.en << "\n";
    // The text count subtracts the unknown keys from the entries read, so 120 entries with 3
    // unknown show as 117 texts.
    out << catalogue->name << ": " << catalogue->texts.size() - check.unknown.size() << " texts, "
        << check.missing.size() << " missing (shown in English), " << check.unknown.size()
        << " unknown, " << check.placeholders_differ.size() << " with other placeholders\n";
    // A file that was read but is not complete still gives status 1, the same status as a file
    // that could not be loaded.
    return check.complete() ? 0 : 1;
}

int run_language_template(const std::string& name, const std::string& code, std::ostream& out) {
    out << catalogue_template(name, code);
    return 0;
}

}  // namespace lumivex
