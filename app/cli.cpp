/*
 * Command-line entry: run_cli picks a command from args[1], and each run_ function parses its own
 * arguments from index 2, writes results to out and messages to err. Exit codes are 0 on success,
 * 1 when input cannot be read or processed, and 2 for usage errors, which also print the usage
 * text. frame and encode work line by line on a file or standard input. decode and judge load a
 * waveform file into a ChannelStore the way the window does, then print memo lines or tester
 * report lines. identify is parsed and run by its own functions.
 */
#include "app/cli.h"

#include "app/cli_identify.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <span>

#include "capture/channel_store.h"
#include "capture/frame_decoder.h"
#include "capture/frame_encoder.h"
#include "capture/level_line.h"
#include "capture/report_dump.h"
#include "protocols/coefficient.h"
#include "storage/text_file.h"
#include "storage/waveform_file.h"
#include "tester/judging.h"
#include "tester/tester_texts.h"
#include "view/channel_decoding.h"

namespace lumivex {

namespace {

constexpr const char* kUsage =
    "usage: lumivex-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  frame [FILE]    read a report dump (one input report per line, its data bytes as\n"
    "                  two-digit hex separated by blanks; blank lines and lines starting\n"
    "                  with '#' are skipped) and print the level line of every frame\n"
    "  encode [FILE]   read level lines (\"1H_9000 2L_4500 ...\") and print the report\n"
    "                  dump of the frame that carries each\n"
    "  decode [--coefficient K] [--language en|zh] FILE\n"
    "                  open a waveform file as File/Open does and print what the memo\n"
    "                  then holds: the last level line read, then for each channel in\n"
    "                  the file an empty line, its bit line and its hex line\n"
    "                  (coefficient 20 and English unless given; --coefficient auto\n"
    "                  proposes one from the channels' low/high ratios)\n"
    "  judge --keys TESTFILE [--range P%] [--language en|zh] WAVEFILE\n"
    "                  open a test file as the tester does, judge each channel of the\n"
    "                  waveform file as one capture in test mode and print the report\n"
    "                  lines (pass range 20% and English unless given)\n"
    "  identify [--json] FILE...\n"
    "                  name the protocol, address and command of each frame of each\n"
    "                  ready channel of the waveform files\n"
    "  identify --jsonl [FILE]\n"
    "                  read JSON lines {\"id\", \"durations_us\"} and write one JSON line\n"
    "                  with the protocol, address, command and frames per line\n"
    "\n"
    "FILE of frame and encode defaults to standard input.\n";

// Opens FILE or falls back to standard input; reports an unreadable file.
class Input {
  public:
    // The argument at `index` names the file; when it is absent or "-", standard input is read.
    Input(const std::vector<std::string>& args, std::size_t index, std::istream& standard_in)
        : stream_(&standard_in) {
        if (args.size() > index && args[index] != "-") {
            name_ = args[index];
            file_.open(name_, std::ios::binary);
            stream_ = &file_;
        }
    }
    // Standard input always counts as readable; a named file only when it opened.
    bool ok() const { return name_.empty() || file_.is_open(); }
    const std::string& name() const { return name_; }
    std::istream& stream() { return *stream_; }

  private:
    std::ifstream file_;
    std::string name_;
    std::istream* stream_;
};

int open_failed(std::ostream& err, const Input& input) {
    err << "lumivex-cli: cannot read " << input.name() << "\n";
    return 1;
}

int run_frame(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
    Input input(args, 2, in);
    if (!input.ok())
        return open_failed(err, input);
    ChannelStore store;
    std::string line;
    int line_number = 0;
    while (std::getline(input.stream(), line)) {
        ++line_number;
        // A bad line stops the run with code 1. A line that is valid but carries no report, such
        // as a blank or '#' line, gives an empty value and is skipped.
        auto report = parse_dump_line(line, line_number);
        if (!report) {
            err << "lumivex-cli: " << report.error() << "\n";
            return 1;
        }
        if (!report.value())
            continue;
        const ReportBytes& bytes = *report.value();
        // collect_report returns true once a whole frame has been gathered. The frame is then
        // decoded, stored and finished before the next report is read, and its level line is
        // printed.
        if (collect_report(store, bytes)) {
            const DecodedFrame frame = decode_frame(store);
            store_frame(store, frame);
            finish_frame(store);
            out << frame.level_line << "\n";
        }
    }
    // bad() separates a real read error from the normal end of input, which also stops getline.
    if (input.stream().bad())
        return open_failed(err, input);
    return 0;
}

int run_encode(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
    Input input(args, 2, in);
    if (!input.ok())
        return open_failed(err, input);
    std::string line;
    int line_number = 0;
    while (std::getline(input.stream(), line)) {
        ++line_number;
        // Lines that are blank or only whitespace, and lines whose first non-blank character is
        // '#', are skipped.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        auto levels = parse_level_items(line);
        if (!levels) {
            err << "lumivex-cli: line " << line_number << ": " << levels.error() << "\n";
            return 1;
        }
        auto frame = encode_frame(*levels);
        if (!frame) {
            err << "lumivex-cli: line " << line_number << ": " << frame.error() << "\n";
            return 1;
        }
        // A frame can take several reports, and each is printed as one dump line.
        for (const Report& report : *frame)
            out << dump_line(report) << "\n";
    }
    if (input.stream().bad())
        return open_failed(err, input);
    return 0;
}

int usage_error(std::ostream& err, const std::string& message) {
    err << "lumivex-cli: " << message << "\n" << kUsage;
    return 2;
}

// --language en|zh
bool parse_language(const std::string& value, Language& language) {
    // Only the exact lowercase values are accepted.
    if (value != "en" && value != "zh")
        return false;
    language = value == "en" ? Language::English : Language::Chinese;
    return true;
}

int run_decode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int coefficient = 20;
    bool automatic = false;
    Language language = Language::English;
    std::string file;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // These options take the next argument as their value; given twice, the later value wins.
        if (arg == "--coefficient" || arg == "--language") {
            if (i + 1 >= args.size())
                return usage_error(err, arg + " needs a value");
            const std::string& value = args[++i];
            // With "auto" the numeric coefficient is left as it is. If no coefficient can be
            // proposed, that value is used: 20, or a number given earlier on the line.
            if (arg == "--coefficient" && value == "auto") {
                automatic = true;
            } else if (arg == "--coefficient") {
                const auto parsed = parse_coefficient(value);
                if (!parsed)
                    return usage_error(err,
                                       "the coefficient \"" + value + "\" is not a whole number");
                coefficient = *parsed;
            } else if (!parse_language(value, language)) {
                return usage_error(err, "the language \"" + value + "\" is not en or zh");
            }
        } else if (file.empty() && (arg.empty() || arg[0] != '-')) {
            file = arg;
        } else {
            return usage_error(err, "unexpected argument \"" + arg + "\"");
        }
    }
    if (file.empty())
        return usage_error(err, "decode needs a FILE");

    const WaveFileRead read = read_waveform_file(file);
    if (!read.ok()) {
        err << "lumivex-cli: " << describe(*read.error, language) << "\n";
        return 1;
    }
    ChannelStore store;
    apply_waveform_file(store, read.content);
    // A non-empty notice goes to err and does not stop decoding.
    const std::string notice = open_notice(read.content, language);
    if (!notice.empty())
        err << "lumivex-cli: " << notice << "\n";
    if (automatic) {
        std::vector<std::span<const double>> captures;
        // Only channels that are ready contribute their levels to the proposal.
        for (const ReadyChannel& ready : ready_channels(store))
            captures.push_back(ready.levels);
        const std::optional<int> proposal = propose_coefficient(captures);
        if (proposal)
            coefficient = *proposal;
        else
            err << "lumivex-cli: no coefficient separates the bits; using " << coefficient << "\n";
    }
    // Output matches the memo: the last level line read comes first, then the decoded lines of
    // each channel.
    out << read.content.memo_line << "\n";
    for (const std::string& line : decoded_memo_lines(store, coefficient, language))
        out << line << "\n";
    return 0;
}

int run_judge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string keys_file;
    std::string range(kPassRangeDefault);
    Language language = Language::English;
    std::string wave_file;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--keys" || arg == "--range" || arg == "--language") {
            if (i + 1 >= args.size())
                return usage_error(err, arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--keys") {
                keys_file = value;
            } else if (arg == "--range") {
                range = value;
            } else if (!parse_language(value, language)) {
                return usage_error(err, "the language \"" + value + "\" is not en or zh");
            }
        } else if (wave_file.empty() && (arg.empty() || arg[0] != '-')) {
            wave_file = arg;
        } else {
            return usage_error(err, "unexpected argument \"" + arg + "\"");
        }
    }
    if (keys_file.empty())
        return usage_error(err, "judge needs --keys TESTFILE");
    if (wave_file.empty())
        return usage_error(err, "judge needs a WAVEFILE");

    // The key table, as the tester opens it.
    TesterState tester;
    std::int32_t tester_mode = 2;
    const Result<std::string> keys_text = read_text_file(keys_file);
    if (!keys_text) {
        err << test_file_unreadable(keys_text.error(), language) << "\n";
        return 1;
    }
    // The test file is opened before the pass range is checked, so a bad test file is reported
    // first.
    const Result<bool> opened = open_test_file(tester, tester_mode, *keys_text, language);
    if (!opened) {
        err << opened.error() << "\n";
        return 1;
    }
    // The range text is parsed here rather than during argument parsing, and an unreadable range
    // ends the run with 1.
    const std::optional<double> tolerance = parse_tolerance(range);
    if (!tolerance) {
        err << pass_range_unreadable(range, language) << "\n";
        return 1;
    }

    const WaveFileRead read = read_waveform_file(wave_file);
    if (!read.ok()) {
        err << "lumivex-cli: " << describe(*read.error, language) << "\n";
        return 1;
    }
    ChannelStore store;
    apply_waveform_file(store, read.content);
    // Each ready channel is one capture handed over to the tester in test mode.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const Channel& channel = store.channel(ch);
        // Only channels marked ready with 1 are judged; each one is judged separately.
        if (channel.channel_ready != 1)
            continue;
        const int count = channel.level_count();
        // The channel's levels are copied into the store's tester buffer, which is where
        // judge_capture reads them, along with the count.
        std::copy_n(channel.wave_levels.begin(), count, store.tester_levels.begin());
        store.tester_level_count = count;
        for (const ReportLine& line : judge_capture(
                 tester, store.tester_levels, store.tester_level_count, *tolerance, language)) {
            out << line.text << "\n";
        }
    }
    return 0;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    // With no command, the usage text goes to err and the code is 2. When help is asked for, it
    // goes to out and the code is 0.
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
        (args.size() < 2 ? err : out) << kUsage;
        return args.size() < 2 ? 2 : 0;
    }
    const std::string& command = args[1];
    if (command == "frame")
        return run_frame(args, in, out, err);
    if (command == "encode")
        return run_encode(args, in, out, err);
    if (command == "decode")
        return run_decode(args, out, err);
    if (command == "judge")
        return run_judge(args, out, err);
    if (command == "identify") {
        IdentifyOptions options;
        std::string message;
        if (!parse_identify_arguments(args, 2, options, message))
            return usage_error(err, message);
        return run_identify(options, in, out, err);
    }
    // Unknown commands print the usage text and return 2.
    err << "lumivex-cli: unknown command \"" << command << "\"\n" << kUsage;
    return 2;
}

}  // namespace lumivex
