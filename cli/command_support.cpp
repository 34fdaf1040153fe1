/*
 * Implements the input opening and the error reporting that subcommands share. Each error helper
 * writes one "lumivex-cli:" line to err and returns exit status 1.
 */
#include "cli/command_support.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

namespace lumivex {

// stream_ starts at standard input and is only moved to the file when a name other than empty or
// "-" is given.
Input::Input(const std::string& file, std::istream& standard_in) : stream_(&standard_in) {
    if (!file.empty() && file != "-") {
        name_ = file;
        std::error_code ec;
        // A folder is reported as EISDIR here and never opened; a failure to check it leaves ec
        // set and falls through to the open.
        if (std::filesystem::is_directory(name_, ec)) {
            problem_ = "cannot open " + name_ + ": " + std::strerror(EISDIR);
            return;
        }
        // errno is cleared so that a value left over from an earlier call is not shown; an open
        // that fails without setting errno is reported as ENOENT.
        errno = 0;
        file_.open(name_, std::ios::binary);
        if (!file_.is_open())
            problem_ = "cannot open " + name_ + ": " + std::strerror(errno ? errno : ENOENT);
        // stream_ points at file_ even when the open failed, so callers must check ok() before
        // reading.
        stream_ = &file_;
    } else if (&standard_in == &std::cin && standard_input_is_directory()) {
        problem_ = std::string("cannot read standard input: ") + std::strerror(EISDIR);
    }
}

int open_failed(std::ostream& err, const Input& input) {
    err << "lumivex-cli: " << input.problem() << "\n";
    return 1;
}

int read_failed(std::ostream& err, const Input& input) {
    err << "lumivex-cli: cannot read " << input.shown_name() << "\n";
    return 1;
}

int line_too_long(std::ostream& err, const LineReader& reader) {
    err << "lumivex-cli: line " << reader.line_number() << ": longer than " << reader.limit()
        << " bytes\n";
    return 1;
}

bool apply_read(const WaveFileRead& read, Language language, ChannelStore& store,
                std::ostream& err) {
    if (!read.ok()) {
        err << "lumivex-cli: " << describe(read.failure(), language) << "\n";
        return false;
    }
    apply_waveform_file(store, read.value());
    return true;
}

void add_language_option(CLI::App& command, Language& language) {
    // Case is ignored, so "EN" or "Zh" also work; any other value is a usage error raised by
    // CLI11.
    static const std::map<std::string, Language> kLanguages{{"en", Language::English},
                                                            {"zh", Language::Chinese}};
    command.add_option("--language", language, "language of the texts (en unless given)")
        ->transform(CLI::CheckedTransformer(kLanguages, CLI::ignore_case))
        ->option_text("en|zh");
}

}  // namespace lumivex
