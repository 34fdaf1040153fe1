// What several subcommands share: the input file or standard input, reading
// it line by line, and the --language option.
#pragma once

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

#include "core/capture/channel_store.h"
#include "core/formats/waveform_file.h"
#include "core/text/text_file.h"
#include "core/text/words.h"

namespace CLI {
class App;
}

namespace lumivex {

// Opens FILE or falls back to standard input; says why neither can be read
// (a missing file, a folder, standard input redirected from a folder).
class Input {
  public:
    Input(const std::string& file, std::istream& standard_in);
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    std::string shown_name() const { return name_.empty() ? "standard input" : name_; }
    std::istream& stream() { return *stream_; }

  private:
    std::ifstream file_;
    std::string name_;
    std::string problem_;
    std::istream* stream_;
};

int open_failed(std::ostream& err, const Input& input);
int read_failed(std::ostream& err, const Input& input);
int line_too_long(std::ostream& err, const LineReader& reader);

// Hands each line of the input with its number to `handle`; a non-zero answer
// stops there with that status. An over-long line or a read error fails.
template <class Handle>
int each_line(Input& input, std::ostream& err, Handle handle) {
    std::string line;
    LineReader reader(input.stream());
    for (;;) {
        const LineReader::Next next = reader.next(line);
        if (next == LineReader::Next::TooLong)
            return line_too_long(err, reader);
        if (next == LineReader::Next::End)
            break;
        if (const int status = handle(line, reader.line_number()); status != 0)
            return status;
    }
    if (input.stream().bad())
        return read_failed(err, input);
    return 0;
}

// each_line over FILE, or standard input when FILE is empty or "-"; fails
// when FILE cannot be opened.
template <class Handle>
int each_line_of(const std::string& file, std::istream& standard_in, std::ostream& err,
                 Handle handle) {
    Input input(file, standard_in);
    if (!input.ok())
        return open_failed(err, input);
    return each_line(input, err, handle);
}

// Puts what READ (a waveform file) holds into STORE as File/Open does; false,
// with the reason on ERR, when the file could not be read.
bool apply_read(const WaveFileRead& read, Language language, ChannelStore& store,
                std::ostream& err);

// --language en|zh
void add_language_option(CLI::App& command, Language& language);

}  // namespace lumivex
