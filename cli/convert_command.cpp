/*
 * Runs the convert subcommand. It looks up both formats, reads the whole input as bytes, turns
 * them into signals with the source format's reader, can keep only the signals of one name, and
 * writes them to standard output with the target format's writer. Usage problems (an unknown
 * format, or a format missing the reader or writer needed) return 2 before any input is read.
 * Input that cannot be read, parsed or written returns 1. set_up makes the ConvertOptions with the
 * protocol hooks already filled in and registers the command at rank 60.
 */
#include "cli/convert_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <ostream>

#include "cli/command_registry.h"
#include "core/protocols/format_hooks.h"
#include "core/text/text.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

int usage(std::ostream& err, const std::string& message) {
    err << "lumivex-cli: " << message << "\n";
    return 2;
}

}  // namespace

// Joins the names of every entry in the format table, in table order, with ", ", for the footer
// and the unknown-format message.
std::string convert_format_names() {
    std::string names;
    for (const FormatEntry& entry : format_entries())
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

int run_convert(const ConvertOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const FormatEntry* from = find_format(options.from);
    const FormatEntry* to = find_format(options.to);
    if (!from || !to) {
        // When both names are unknown, the --from name is the one reported.
        return usage(err, "unknown format \"" + (from ? options.to : options.from) +
                              "\" (formats: " + convert_format_names() + ")");
    }
    if (!from->read)
        return usage(err, "\"" + options.from + "\" is written only, not read");
    if (!to->write)
        return usage(err, "\"" + options.to + "\" is read only, not written");

    // The same reading as every other file: at most 8 MiB, a byte-order mark
    // dropped, UTF-16 and GBK converted, lines of at most 1 MiB.
    const bool standard_input = options.file.empty() || options.file == "-";
    Result<std::string, FileReadError> bytes =
        standard_input ? read_stream_bytes(in, "standard input") : read_file_bytes(options.file);
    // A read of the real std::cin that succeeded is still turned into an IsDirectory failure when
    // standard input is a folder.
    if (bytes && standard_input && &in == &std::cin && standard_input_is_directory())
        bytes = FileReadError{FileReadError::Code::IsDirectory, "standard input", 0, 0};
    if (!bytes) {
        err << "lumivex-cli: " << describe(bytes.failure()) << "\n";
        return 1;
    }
    // A binary recording is read from its bytes as they are.
    const std::string text =
        from->binary ? std::move(bytes).value() : text_from_bytes(std::move(bytes).value());
    // Messages about the content are prefixed with the file name passed through shown_excerpt;
    // standard input gets no prefix.
    const std::string source = standard_input ? "" : shown_excerpt(options.file, 1000) + ": ";

    auto read = read_signals(*from, text, options.hooks);
    if (!read) {
        err << "lumivex-cli: " << source << describe(read.failure()) << "\n";
        return 1;
    }
    SignalList signals = std::move(read).value();
    // Every signal whose name matches exactly is kept, in its original order, so duplicates all
    // survive; when none match, the status is 1 and nothing is written.
    if (options.name) {
        SignalList kept;
        for (Signal& signal : signals) {
            if (signal.name == *options.name)
                kept.push_back(std::move(signal));
        }
        if (kept.empty()) {
            err << "lumivex-cli: " << source << "no signal named \"" << shown_excerpt(*options.name)
                << "\"\n";
            return 1;
        }
        signals = std::move(kept);
    }
    auto written = to->write(signals, options.hooks);
    if (!written) {
        err << "lumivex-cli: " << describe(written.failure()) << "\n";
        return 1;
    }
    // The carrier notice is printed at most once, and only after writing has succeeded; the output
    // is still written and the status stays 0.
    if (to->keeps_carrier) {
        for (const Signal& signal : signals) {
            if (!signal.carrier_hz) {
                err << "lumivex-cli: carrier not known, 38 kHz written\n";
                break;
            }
        }
    }
    out << *written;
    return 0;
}

namespace {

void set_up(CLI::App& convert, CommandRun& chosen) {
    auto options = std::make_shared<ConvertOptions>();
    // The hooks are set before parsing, so the reader and writer of every conversion receive the
    // protocol encoder and identifier.
    options->hooks = protocols::format_hooks();
    convert.add_option("--from", options->from, "the format read")
        ->required()
        ->option_text("FORMAT");
    convert.add_option("--to", options->to, "the format written")
        ->required()
        ->option_text("FORMAT");
    convert.add_option("--name", options->name, "only the signal of this name")->option_text("KEY");
    convert.add_option("FILE", options->file, "the signals (standard input when not given or -)");
    convert.footer("Formats: " + convert_format_names() + "; c and arduino are written only.");
    run_when_parsed(convert, chosen, options,
                    [](const ConvertOptions& parsed, const CommandStreams& s) {
                        return run_convert(parsed, s.in, s.out, s.err);
                    });
}

// Registered from a static initialiser; rank 60 sets its place in the --help list.
[[maybe_unused]] const bool registered = register_command(
    {"convert", 60, "Read signals in one interchange format and write them in another.", set_up});

}  // namespace

}  // namespace lumivex
