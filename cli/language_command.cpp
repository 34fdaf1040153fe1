/*
 * Implements the `language check` and `language template` subcommands and registers them with the
 * command registry during static initialisation. `check` loads a catalogue and reports a load
 * failure on err in English. Otherwise it prints one tab-separated line for each missing key,
 * unknown key or placeholder mismatch, then a summary line. `template` only prints what
 * catalogue_template returns. set_up builds both subcommands over one shared LanguageArguments,
 * which the run lambdas read after parsing.
 */
#include "cli/language_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "cli/command_registry.h"
#include "core/languages/text_catalogue.h"

namespace lumivex {

// Exit status is 1 both for a file that cannot be loaded and for any gap that check_catalogue
// finds. It is 0 only when check.complete() holds. Report lines go to out and the load error goes
// to err.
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
    // Counts only known texts. For example, a file with 120 texts of which 3 have unknown keys
    // prints 117 texts.
    out << catalogue->name << ": " << catalogue->texts.size() - check.unknown.size() << " texts, "
        << check.missing.size() << " missing (shown in English), " << check.unknown.size()
        << " unknown, " << check.placeholders_differ.size() << " with other placeholders\n";
    return check.complete() ? 0 : 1;
}

int run_language_template(const std::string& name, const std::string& code, std::ostream& out) {
    out << catalogue_template(name, code);
    return 0;
}

namespace {

// CLI11 writes into these fields. template_name stays English when --name is absent, and
// template_code stays empty without --code.
struct LanguageArguments {
    std::string file;
    std::string template_name = "English";
    std::string template_code;
};

void set_up(CLI::App& language, CommandRun& chosen) {
    // A shared_ptr keeps the one argument object alive after set_up returns, so the bound options
    // and both run lambdas see the same values.
    auto arguments = std::make_shared<LanguageArguments>();
    // Exactly one of check or template must be given.
    language.require_subcommand(1);
    CLI::App* check = language.add_subcommand(
        "check",
        "List the keys FILE lacks (shown in English), keys no text has and texts whose "
        "%1, %2 ... differ from the English ones; exit status 1 when there is any.");
    check->add_option("FILE", arguments->file, "the language file")->required();
    run_when_parsed(*check, chosen, arguments,
                    [](const LanguageArguments& parsed, const CommandStreams& s) {
                        return run_language_check(parsed.file, s.out, s.err);
                    });
    CLI::App* language_template = language.add_subcommand(
        "template", "Print a language file with every key and its English text.");
    language_template->add_option("--name", arguments->template_name, "the language's own name")
        ->option_text("NAME");
    language_template
        ->add_option("--code", arguments->template_code, "its short code (de, fr, ...)")
        ->option_text("CODE");
    run_when_parsed(*language_template, chosen, arguments,
                    [](const LanguageArguments& parsed, const CommandStreams& s) {
                        return run_language_template(parsed.template_name, parsed.template_code,
                                                     s.out);
                    });
}

// The namespace-scope constant makes registration happen during static initialisation. Nothing
// reads the value itself.
[[maybe_unused]] const bool registered = register_command(
    {"language", 90, "Language files that add an interface language to the windows.", set_up});

}  // namespace

}  // namespace lumivex
