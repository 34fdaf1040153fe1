/*
 * Converts signal text from one format to another using the format table. Both format names are
 * looked up, and the source must be readable and the target writable. The input is read whole from
 * a file or standard input, optionally narrowed to the signals of one name, and written to out.
 * Usage errors return 2; read, filter and write failures return 1.
 */
#include "app/cli_convert.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace lumivex {

namespace {

int usage(std::ostream& err, const std::string& message) {
    err << "lumivex-cli: " << message << "\n";
    return 2;
}

}  // namespace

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
        // When both names are unknown, only the source name is reported.
        return usage(err, "unknown format \"" + (from ? options.to : options.from) +
                              "\" (formats: " + convert_format_names() + ")");
    }
    if (!from->read)
        return usage(err, "\"" + options.from + "\" is written only, not read");
    if (!to->write)
        return usage(err, "\"" + options.to + "\" is read only, not written");

    std::string text;
    if (options.file.empty() || options.file == "-") {
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        std::ifstream file(options.file, std::ios::binary);
        if (!file) {
            err << "lumivex-cli: cannot read " << options.file << "\n";
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    // Read errors are prefixed with "FILE: " only when a file was named.
    const std::string source =
        options.file.empty() || options.file == "-" ? "" : options.file + ": ";

    auto read = from->read(text, options.hooks);
    if (!read) {
        err << "lumivex-cli: " << source << describe(read.failure()) << "\n";
        return 1;
    }
    SignalList signals = std::move(read).value();
    if (options.name) {
        SignalList kept;
        for (Signal& signal : signals) {
            if (signal.name == *options.name)
                kept.push_back(std::move(signal));
        }
        // If no signal has the name, the run fails instead of writing an empty list.
        if (kept.empty()) {
            err << "lumivex-cli: " << source << "no signal named \"" << *options.name << "\"\n";
            return 1;
        }
        signals = std::move(kept);
    }
    auto written = to->write(signals, options.hooks);
    if (!written) {
        err << "lumivex-cli: " << describe(written.failure()) << "\n";
        return 1;
    }
    // After a successful write, the warning is printed once if any signal lacks a carrier
    // frequency. The output is still written.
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

}  // namespace lumivex
