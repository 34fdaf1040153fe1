#include "cli/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <tuple>

#include "cli/cli_convert.h"
#include "cli/cli_diff.h"
#include "cli/cli_generate.h"
#include "cli/cli_identify.h"
#include "cli/cli_language.h"
#if defined(LUMIVEX_HAVE_DATABASES)
#include "cli/cli_line.h"
#include "cli/cli_records.h"
#endif

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <span>

#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/level_line.h"
#include "core/capture/report_dump.h"
#include "core/decoding/channel_decoding.h"
#include "core/formats/waveform_file.h"
#include "core/protocols/coefficient.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/generate.h"
#include "core/tester/judging.h"
#include "core/tester/tester_texts.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

// Opens FILE or falls back to standard input; says why neither can be read
// (a missing file, a folder, standard input redirected from a folder).
class Input {
  public:
    Input(const std::string& file, std::istream& standard_in) : stream_(&standard_in) {
        if (!file.empty() && file != "-") {
            name_ = file;
            std::error_code ec;
            if (std::filesystem::is_directory(name_, ec)) {
                problem_ = "cannot open " + name_ + ": " + std::strerror(EISDIR);
                return;
            }
            errno = 0;
            file_.open(name_, std::ios::binary);
            if (!file_.is_open())
                problem_ = "cannot open " + name_ + ": " + std::strerror(errno ? errno : ENOENT);
            stream_ = &file_;
        } else if (&standard_in == &std::cin && standard_input_is_directory()) {
            problem_ = std::string("cannot read standard input: ") + std::strerror(EISDIR);
        }
    }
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

int run_frame(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err) {
    Input input(file, in);
    if (!input.ok())
        return open_failed(err, input);
    ChannelStore store;
    FrameCollector collector(store);
    return each_line(input, err, [&](const std::string& line, int line_number) {
        auto report = parse_dump_line(line, line_number);
        if (!report) {
            err << "lumivex-cli: " << report.error() << "\n";
            return 1;
        }
        if (report.value()) {
            if (const DecodedFrame* frame = collector.add_report(*report.value()))
                out << frame->level_line << "\n";
        }
        return 0;
    });
}

int run_encode(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err) {
    Input input(file, in);
    if (!input.ok())
        return open_failed(err, input);
    return each_line(input, err, [&](const std::string& line, int line_number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            return 0;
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
        for (const Report& report : *frame)
            out << dump_line(report) << "\n";
        return 0;
    });
}

struct DecodeOptions {
    int coefficient = 20;
    bool automatic = false;
    Language language = Language::English;
    std::string file;
};

int run_decode(const DecodeOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.file;
    const Language language = options.language;
    int coefficient = options.coefficient;
    const WaveFileRead read = read_waveform_file(file);
    if (!read.ok()) {
        err << "lumivex-cli: " << describe(read.failure(), language) << "\n";
        return 1;
    }
    ChannelStore store;
    apply_waveform_file(store, read.value());
    const std::string notice = open_notice(read.value(), language);
    if (!notice.empty())
        err << "lumivex-cli: " << notice << "\n";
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
    out << read.value().memo_line << "\n";
    for (const std::string& line : decoded_memo_lines(store, coefficient, language))
        out << line << "\n";
    return 0;
}

struct JudgeOptions {
    std::string keys_file;
    std::string range{kPassRangeDefault};
    Language language = Language::English;
    std::string wave_file;
};

int run_judge(const JudgeOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& keys_file = options.keys_file;
    const std::string& range = options.range;
    const Language language = options.language;
    const std::string& wave_file = options.wave_file;
    // The key table, as the tester opens it.
    TesterState tester;
    TesterMode tester_mode = TesterMode::Test;
    const Result<std::string> keys_text = read_text_file(keys_file);
    if (!keys_text) {
        err << test_file_unreadable(keys_text.error(), language) << "\n";
        return 1;
    }
    const Result<bool> opened = open_test_file(tester, tester_mode, *keys_text, language);
    if (!opened) {
        err << opened.error() << "\n";
        return 1;
    }
    const std::optional<double> tolerance = parse_tolerance(range);
    if (!tolerance) {
        err << pass_range_unreadable(range, language) << "\n";
        return 1;
    }

    const WaveFileRead read = read_waveform_file(wave_file);
    if (!read.ok()) {
        err << "lumivex-cli: " << describe(read.failure(), language) << "\n";
        return 1;
    }
    ChannelStore store;
    apply_waveform_file(store, read.value());
    // Each ready channel is one capture handed over to the tester in test mode.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const Channel& channel = store.channel(ch);
        if (channel.channel_ready != 1)
            continue;
        const int count = channel.level_count();
        std::copy_n(channel.wave_levels.begin(), count, store.tester_levels.begin());
        store.tester_level_count = count;
        for (const ReportLine& line : judge_capture(
                 tester, store.tester_levels, store.tester_level_count, *tolerance, language)) {
            out << line.text << "\n";
        }
    }
    return 0;
}

// --language en|zh
void add_language_option(CLI::App& command, Language& language) {
    static const std::map<std::string, Language> kLanguages{{"en", Language::English},
                                                            {"zh", Language::Chinese}};
    command.add_option("--language", language, "language of the texts (en unless given)")
        ->transform(CLI::CheckedTransformer(kLanguages, CLI::ignore_case))
        ->option_text("en|zh");
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    CLI::App app{"The rules of the Lumivex analyser and tester without windows.", "lumivex-cli"};
    app.require_subcommand(1);
    // The same command line on every system: on Windows CLI11 would take an
    // argument such as "/data/dump.txt" for an option "/data". Set before the
    // subcommands are added, which inherit it.
    app.allow_windows_style_options(false);
    app.footer(
        "FILE of frame, encode and convert defaults to standard input; lines may end "
        "with LF, CR LF or CR and hold at most " +
        std::to_string(kMaxLineBytes) + " bytes. Files read whole hold at most " +
        std::to_string(kMaxTextFileBytes) + " bytes.");
    app.failure_message([](const CLI::App* command, const CLI::Error& e) {
        std::string message = "lumivex-cli: " + std::string(e.what()) + "\n";
        message += "Run '" + command->get_name() + " --help' for the usage.\n";
        return message;
    });
    std::function<int()> command;

    std::string frame_file;
    CLI::App* frame = app.add_subcommand(
        "frame",
        "Read a report dump (one input report per line, its data bytes as two-digit hex "
        "separated by blanks; blank lines and lines starting with '#' are skipped) and print "
        "the level line of every frame.");
    frame->add_option("FILE", frame_file, "the dump (standard input when not given or -)");
    frame->callback([&] { command = [&] { return run_frame(frame_file, in, out, err); }; });

    std::string encode_file;
    CLI::App* encode = app.add_subcommand(
        "encode",
        "Read level lines (\"1H_9000 2L_4500 ...\") and print the report dump of the frame "
        "that carries each.");
    encode->add_option("FILE", encode_file, "the level lines (standard input when not given or -)");
    encode->callback([&] { command = [&] { return run_encode(encode_file, in, out, err); }; });

    DecodeOptions decode_options;
    std::string coefficient_text = "20";
    CLI::App* decode = app.add_subcommand(
        "decode",
        "Open a waveform file as File/Open does and print what the memo then holds: the last "
        "level line read, then for each channel in the file an empty line, its bit line and "
        "its hex line.");
    decode
        ->add_option("--coefficient", coefficient_text,
                     "the proportional coefficient that tells 0 and 1 bits apart (20 unless "
                     "given)")
        ->check(CLI::Validator(
            [](std::string& value) {
                return value == "auto" || parse_coefficient(value)
                           ? std::string()
                           : "the coefficient \"" + value + "\" is not a whole number";
            },
            "K"));
    add_language_option(*decode, decode_options.language);
    decode->add_option("FILE", decode_options.file, "the waveform file")->required();
    decode->callback([&] {
        decode_options.automatic = coefficient_text == "auto";
        if (!decode_options.automatic)
            decode_options.coefficient = *parse_coefficient(coefficient_text);
        command = [&] { return run_decode(decode_options, out, err); };
    });

    JudgeOptions judge_options;
    CLI::App* judge = app.add_subcommand(
        "judge",
        "Open a test file as the tester does, judge each channel of the waveform file as one "
        "capture in test mode and print the report lines.");
    judge->add_option("--keys", judge_options.keys_file, "the test file with the learned keys")
        ->required()
        ->option_text("TESTFILE");
    judge->add_option("--range", judge_options.range, "the pass range (20% unless given)")
        ->option_text("P%");
    add_language_option(*judge, judge_options.language);
    judge->add_option("WAVEFILE", judge_options.wave_file, "the waveform file")->required();
    judge->callback([&] { command = [&] { return run_judge(judge_options, out, err); }; });

    DiffOptions diff_options;
    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare two captures level by level and list the levels of B that lie outside A's "
        "level +- the range. A and B are waveform files: FILE (its first channel) or "
        "FILE:CHANNEL (1..4). Exit status 0 when every level is within the range, 1 when "
        "some differ, 2 for a usage error or a capture that cannot be read.");
    diff->add_option("--range", diff_options.range, "the tolerance (20% unless given)")
        ->option_text("P%");
    diff->add_option("A", diff_options.a, "the reference capture: FILE or FILE:CHANNEL")
        ->required();
    diff->add_option("B", diff_options.b, "the capture compared: FILE or FILE:CHANNEL")->required();
    diff->callback([&] { command = [&] { return run_diff(diff_options, out, err); }; });

    ConvertOptions convert_options;
    convert_options.hooks = protocols::format_hooks();
    CLI::App* convert = app.add_subcommand(
        "convert", "Read signals in one interchange format and write them in another.");
    convert->add_option("--from", convert_options.from, "the format read")
        ->required()
        ->option_text("FORMAT");
    convert->add_option("--to", convert_options.to, "the format written")
        ->required()
        ->option_text("FORMAT");
    convert->add_option("--name", convert_options.name, "only the signal of this name")
        ->option_text("KEY");
    convert->add_option("FILE", convert_options.file,
                        "the signals (standard input when not given or -)");
    convert->footer("Formats: " + convert_format_names() + "; c and arduino are written only.");
    convert->callback(
        [&] { command = [&] { return run_convert(convert_options, in, out, err); }; });

#if defined(LUMIVEX_HAVE_DATABASES)
    CLI::App* records = app.add_subcommand("records", "The production records, without windows.");
    records->require_subcommand(1);
    const auto add_filter = [](CLI::App& command, RecordsFilter& filter) {
        command.add_option("--station", filter.station, "only this station's records")
            ->option_text("NAME");
        command.add_option("--test-file", filter.test_file, "only records of this test file")
            ->option_text("NAME");
        command
            .add_option("--db", filter.db,
                        "a PostgreSQL URL (postgresql://user@host:port/database, the "
                        "password from ~/.pgpass or PGPASSFILE) or an SQLite records file "
                        "(the station's own file unless given)")
            ->option_text("URL");
    };
    RecordsExportOptions export_options;
    CLI::App* records_export = records->add_subcommand(
        "export", "Print the records kept since DATE as CSV (UTF-8, a header line).");
    records_export
        ->add_option("--since", export_options.filter.since,
                     "YYYY-MM-DD (midnight UTC) or a time as the CSV writes it")
        ->option_text("DATE");
    add_filter(*records_export, export_options.filter);
    records_export->add_flag("--set-aside", export_options.set_aside,
                             "the records the server refused, kept in the station's file "
                             "(every one; --since is not needed)");
    records_export->callback([&] {
        if (!export_options.set_aside && !export_options.filter.since)
            throw CLI::RequiredError("--since");
        command = [&] { return run_records_export(export_options, out, err); };
    });
    RecordsYieldOptions yield_options;
    CLI::App* records_yield = records->add_subcommand(
        "yield", "Print units tested, passed, failed and the first-pass yield per group.");
    records_yield
        ->add_option("--since", yield_options.filter.since,
                     "YYYY-MM-DD (midnight UTC) or a time as the CSV writes it")
        ->option_text("DATE");
    add_filter(*records_yield, yield_options.filter);
    static const std::map<std::string, YieldGroup> kGroups{{"file", YieldGroup::TestFile},
                                                           {"key", YieldGroup::Key},
                                                           {"day", YieldGroup::Day},
                                                           {"station", YieldGroup::Station}};
    std::string group = "file";
    records_yield->add_option("--by", group, "the groups (file unless given)")
        ->check(CLI::Validator(
            [](std::string& value) {
                return kGroups.contains(value) ? std::string()
                                               : std::string("takes file, key, day or station");
            },
            ""))
        ->option_text("file|key|day|station");
    records_yield->callback([&] {
        yield_options.by = kGroups.at(group);
        command = [&] { return run_records_yield(yield_options, out, err); };
    });
    std::string init_url;
    CLI::App* init_server = records->add_subcommand(
        "init-server", "Create or upgrade the records tables of a line's PostgreSQL server.");
    init_server
        ->add_option("--db", init_url,
                     "postgresql://user@host:port/database (a role that may create tables)")
        ->required()
        ->option_text("URL");
    init_server->callback([&] {
        command = [&] { return run_records_init_server(init_url, Language::English, out, err); };
    });

    CLI::App* line = app.add_subcommand("line", "The production line's records server.");
    line->require_subcommand(1);
    LineSimulateOptions simulate_options;
    double outage_at = -1;
    CLI::App* simulate = line->add_subcommand(
        "simulate",
        "Run simulated stations (threads, each with its own records file in a scratch folder) "
        "against a records server and print one line of JSON: records made and on the server, "
        "duplicates, lost, delivery and verdict times, server CPU.");
    simulate->add_option("--stations", simulate_options.stations, "stations (N)")
        ->required()
        ->check(CLI::Range(1, 20000))
        ->option_text("N");
    simulate->add_option("--pace", simulate_options.pace_s, "seconds between a station's records")
        ->required()
        ->check(CLI::Range(0.001, 3600.0))
        ->option_text("SECONDS");
    simulate->add_option("--seconds", simulate_options.seconds, "length of the run")
        ->required()
        ->check(CLI::Range(0.1, 86400.0))
        ->option_text("T");
    simulate->add_option("--db", simulate_options.db, "postgresql://user@host:port/database")
        ->required()
        ->option_text("URL");
    simulate
        ->add_option("--outage-at", outage_at,
                     "the stations lose the server at this second of the run")
        ->check(CLI::Range(0.0, 86400.0))
        ->option_text("S");
    simulate->add_option("--outage-for", simulate_options.outage_for_s, "for this many seconds")
        ->check(CLI::Range(0.0, 86400.0))
        ->option_text("S");
    simulate->add_flag("--hold-connections", simulate_options.hold_connections,
                       "stations keep their connection between sends (a line through PgBouncer)");
    simulate->add_option("--batch", simulate_options.batch, "records in one server transaction")
        ->check(CLI::Range(1, 100000))
        ->option_text("N");
    simulate->callback([&] {
        if (outage_at >= 0)
            simulate_options.outage_at_s = outage_at;
        command = [&] { return run_line_simulate(simulate_options, out, err); };
    });
#endif

    CLI::App* language = app.add_subcommand(
        "language", "Language files that add an interface language to the windows.");
    language->require_subcommand(1);
    std::string language_file;
    CLI::App* language_check = language->add_subcommand(
        "check",
        "List the keys FILE lacks (shown in English), keys no text has and texts whose "
        "%1, %2 ... differ from the English ones; exit status 1 when there is any.");
    language_check->add_option("FILE", language_file, "the language file")->required();
    language_check->callback(
        [&] { command = [&] { return run_language_check(language_file, out, err); }; });
    std::string template_name = "English";
    std::string template_code;
    CLI::App* language_template = language->add_subcommand(
        "template", "Print a language file with every key and its English text.");
    language_template->add_option("--name", template_name, "the language's own name")
        ->option_text("NAME");
    language_template->add_option("--code", template_code, "its short code (de, fr, ...)")
        ->option_text("CODE");
    language_template->callback([&] {
        command = [&] { return run_language_template(template_name, template_code, out); };
    });

    GenerateOptions generate_options;
    CLI::App* generate = app.add_subcommand(
        "generate",
        "Print the signal a remote of PROTOCOL sends for the given fields: its level line, or "
        "the signal in an exchange format (--to).");
    generate->add_option("PROTOCOL", generate_options.protocol, "a protocol as identify names it")
        ->required();
    for (auto [flag, field, what] :
         {std::tuple{"--address", &generate_options.address, "the address (0x... for hex)"},
          std::tuple{"--command", &generate_options.command, "the command"},
          std::tuple{"--toggle", &generate_options.toggle, "the toggle bit"},
          std::tuple{"--subdevice", &generate_options.subdevice, "the subdevice"},
          std::tuple{"--extension", &generate_options.extension, "the extension"}})
        generate->add_option(flag, *field, what);
    generate
        ->add_option("--repeat", generate_options.repeats,
                     "frames sent while the key is held (NEC's family: repeat codes)")
        ->check(CLI::Range(0, protocols::kMostRepeats));
    generate->add_option("--to", generate_options.to,
                         "an exchange format instead of the level line");
    generate->add_option("--name", generate_options.name, "the key's name in the file written");
    generate->footer("Formats: " + convert_format_names() + ".");
    generate->callback([&] { command = [&] { return run_generate(generate_options, out, err); }; });

    IdentifyOptions identify_options;
    CLI::App* identify = app.add_subcommand(
        "identify",
        "Name the protocol, address and command of every frame in each ready channel of the "
        "waveform files, or of JSON lines ({\"id\": ..., \"durations_us\": [...]} in, one "
        "JSON line out per line in).");
    identify->add_flag("--json", identify_options.json, "one JSON object per frame");
    identify->add_flag("--jsonl", identify_options.jsonl,
                       "JSON lines in (FILE or standard input) and out, one per line");
    std::string convention = "lumivex";
    identify
        ->add_option("--convention", convention,
                     "with --jsonl: the key's protocol, address and command as Lumivex names "
                     "them (lumivex), or as the decoder the protocol was defined by reports "
                     "them (peer: DecodeIR's device/subdevice/function, IRMP's address and "
                     "command; a \"convention\" field says which)")
        ->check(CLI::IsMember({"lumivex", "peer"}));
    identify->add_option("FILE", identify_options.files,
                         "waveform files (one JSON lines file "
                         "with --jsonl)");
    identify->callback([&] {
        if (identify_options.jsonl && identify_options.json)
            throw CLI::ValidationError("--jsonl", "goes without --json");
        if (identify_options.jsonl && identify_options.files.size() > 1)
            throw CLI::ValidationError("--jsonl", "takes at most one FILE");
        if (!identify_options.jsonl && identify_options.files.empty())
            throw CLI::RequiredError("FILE");
        identify_options.peer = convention == "peer";
        if (identify_options.peer && !identify_options.jsonl)
            throw CLI::ValidationError("--convention", "goes with --jsonl");
        command = [&] { return run_identify(identify_options, in, out, err); };
    });

    try {
        // The parser takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        if (!reversed.empty())
            reversed.pop_back();  // the program's own name
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : 2;
    }
    return command();
}

}  // namespace lumivex
