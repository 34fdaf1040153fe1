// lumivex-cli decode [--coefficient K|auto] [--language en|zh] FILE:
// waveform file -> memo lines (level line, bits, hex).
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/command_support.h"
#include "core/capture/channel_store.h"
#include "core/decoding/channel_decoding.h"
#include "core/formats/waveform_file.h"
#include "core/protocols/coefficient.h"

namespace lumivex {

namespace {

// CLI11 fills this shared object. coefficient_text receives the typed text, and the finish step in
// set_up derives automatic and coefficient from it; when --coefficient is not given, the default
// text "20" is parsed the same way.
struct DecodeOptions {
    int coefficient = 20;
    bool automatic = false;
    Language language = Language::English;
    std::string file;
    std::string coefficient_text = "20";  // as typed: a whole number or "auto"
};

int run_decode(const DecodeOptions& options, const CommandStreams& streams) {
    std::ostream& out = streams.out;
    std::ostream& err = streams.err;
    const std::string& file = options.file;
    const Language language = options.language;
    // A local copy, because the automatic proposal may replace it.
    int coefficient = options.coefficient;
    const WaveFileRead read = read_waveform_file(file);
    ChannelStore store;
    // A waveform file that cannot be read stops here with status 1, and its reason goes to err in
    // the chosen language.
    if (!apply_read(read, language, store, err))
        return 1;
    const std::string notice = open_notice(read.value(), language);
    if (!notice.empty())
        err << "lumivex-cli: " << notice << "\n";
    // With "auto", a proposal that holds one coefficient replaces K. Otherwise K stays at the
    // typed default (20), and a note on err gives either the per-channel findings or says that no
    // coefficient separates the bits. The decode goes ahead either way.
    if (options.automatic) {
        const CoefficientProposal proposal = propose_channel_coefficient(store);
        if (proposal.coefficient)
            coefficient = *proposal.coefficient;
        else if (!proposal.channels.empty())
            err << "lumivex-cli: " << coefficient_per_channel_text(proposal, language) << "; using "
                << coefficient << "\n";
        else
            err << "lumivex-cli: no coefficient separates the bits; using " << coefficient << "\n";
    }
    // The file's own level line comes first, then the decoded lines, matching what File/Open
    // leaves in the memo.
    out << read.value().memo_line << "\n";
    for (const std::string& line : decoded_memo_lines(store, coefficient, language))
        out << line << "\n";
    return 0;
}

void set_up(CLI::App& decode, CommandRun& chosen) {
    auto options = std::make_shared<DecodeOptions>();
    decode
        .add_option("--coefficient", options->coefficient_text,
                    "the proportional coefficient that tells 0 and 1 bits apart (20 unless "
                    "given)")
        ->check(CLI::Validator(
            [](std::string& value) {
                // The validator only checks the text. An empty answer accepts it, so any text that
                // is not "auto" has already parsed as a whole number when the finish step
                // dereferences parse_coefficient.
                return value == "auto" || parse_coefficient(value)
                           ? std::string()
                           : "the coefficient \"" + value + "\" is not a whole number";
            },
            "K"));
    add_language_option(decode, options->language);
    decode.add_option("FILE", options->file, "the waveform file")->required();
    // Runs once the command is parsed: "auto" sets automatic and leaves coefficient at 20; any
    // other text becomes the coefficient, so "35" gives 35.
    run_when_parsed(decode, chosen, options, run_decode, [](DecodeOptions& parsed) {
        parsed.automatic = parsed.coefficient_text == "auto";
        if (!parsed.automatic)
            parsed.coefficient = *parse_coefficient(parsed.coefficient_text);
    });
}

// Registered from a static initialiser at rank 30, which sets its place in --help.
[[maybe_unused]] const bool registered = register_command(
    {"decode", 30,
     "Open a waveform file as File/Open does and print what the memo then holds: the last "
     "level line read, then for each channel in the file an empty line, its bit line and "
     "its hex line.",
     set_up});

}  // namespace

}  // namespace lumivex
