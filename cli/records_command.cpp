/*
 * Implements the records subcommands. Export and yield read records through load, which uses a
 * PostgreSQL store when --db is a server URL and otherwise opens an SQLite file read-only: the
 * station's own file beside the settings file when --db is empty. export --set-aside reads only
 * that file's set-aside records. set_up builds the subcommands around one shared RecordsArguments
 * object, and each subcommand's after-parse callback checks or converts values before its run
 * function is called. Exit status is 0 on success, 1 when a read fails, and 2 for the usage errors
 * found here.
 */
#include "cli/records_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "adapters/postgres/postgres_store.h"
#include "adapters/sqlite/sqlite_store.h"
#include "cli/command_registry.h"
#include "core/records/line_settings.h"
#include "core/records/record_csv.h"
#include "core/records/record_sql.h"
#include "core/text/settings_file.h"

namespace lumivex {

namespace {

// Only these two schemes pick the server; any other text, including an empty one, is taken as an
// SQLite path.
bool is_server_url(const std::string& db) {
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

// Prints the record error in the requested language and gives exit status 1, the status of every
// failed read.
int fail(std::ostream& err, const RecordError& error, Language language) {
    err << "lumivex-cli: " << describe(error, language) << "\n";
    return 1;
}

// The records of the filter, from the server or the SQLite file.
RecordResult<std::vector<Record>> load(const RecordsFilter& filter) {
    RecordQuery query;
    // The date is parsed before any store is opened, so bad --since text fails as BadDate,
    // carrying the text as typed, without touching a database.
    if (filter.since) {
        query.since_utc_ms = since_from_text(*filter.since);
        if (!query.since_utc_ms)
            return RecordError{RecordError::Code::BadDate, *filter.since, 0, {}, {}};
    }
    query.station = filter.station;
    query.test_file = filter.test_file;
    std::unique_ptr<RecordStore> store;
    // The server branch returns from inside itself; store is filled only on the SQLite branch and
    // queried after it.
    if (is_server_url(filter.db)) {
        auto server = PostgresRecordStore::connect_url(filter.db);
        if (!server) {
            RecordError error = server.failure();
            // The reading flag is set on both server failures, connect and query; SQLite failures
            // are returned unchanged.
            error.reading = true;
            return error;
        }
        auto records = server.value()->query(query);
        if (!records) {
            RecordError error = records.failure();
            error.reading = true;
            return error;
        }
        return records;
    } else {
        SqliteOptions reading;
        // Read-only, so neither export nor yield can create or change a station's file.
        reading.read_only = true;
        auto file =
            SqliteRecordStore::open(filter.db.empty() ? station_records_path(settings_path())
                                                      : std::filesystem::path(filter.db),
                                    reading);
        if (!file)
            return file.failure();
        store = std::move(file.value());
    }
    return store->query(query);
}

// share is a fraction: 0.9734 prints as "97.3%".
std::string percent_text(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << share * 100 << "%";
    return text.str();
}

// The records a station's server refused, from its file.
RecordResult<std::vector<Record>> load_set_aside(const RecordsFilter& filter) {
    // Unlike load, the filter's since, station and test file are not applied: every set-aside
    // record of the file is returned, and the reason kept with each is dropped.
    SqliteOptions reading;
    reading.read_only = true;
    auto file = SqliteRecordStore::open(filter.db.empty() ? station_records_path(settings_path())
                                                          : std::filesystem::path(filter.db),
                                        reading);
    if (!file)
        return file.failure();
    auto kept = file.value()->set_aside_records();
    if (!kept)
        return kept.failure();
    std::vector<Record> records;
    for (auto& [record, reason] : *kept)
        records.push_back(std::move(record));
    return records;
}

}  // namespace

int run_records_export(const RecordsExportOptions& options, std::ostream& out, std::ostream& err) {
    // Set-aside records live only in a station's file, so a server URL here is a usage error
    // (status 2) rather than a read failure.
    if (options.set_aside && is_server_url(options.filter.db)) {
        err << "lumivex-cli: --set-aside reads a station's records file, not the server\n";
        return 2;
    }
    const auto records = options.set_aside ? load_set_aside(options.filter) : load(options.filter);
    if (!records)
        return fail(err, records.failure(), options.language);
    write_csv(out, *records);
    return 0;
}

int run_records_yield(const RecordsYieldOptions& options, std::ostream& out, std::ostream& err) {
    const auto records = load(options.filter);
    if (!records)
        return fail(err, records.failure(), options.language);
    // These words are indexed by the numeric value of options.by, so their order must follow
    // YieldGroup's numbering: file, key, day, station.
    constexpr Wording kGroupWords[] = {{"cli.records.by_file", "测试文件", "test file"},
                                       {"cli.records.by_key", "按键", "key"},
                                       {"cli.records.by_day", "日期", "day"},
                                       {"cli.records.by_station", "工位", "station"}};
    // One heading per value printed after the group in each row below, the last being the
    // first-pass yield as a percentage.
    constexpr Wording header[] = {{"cli.records.tested", "已测", "tested"},
                                  {"cli.records.passed", "合格", "passed"},
                                  {"cli.records.failed", "不合格", "failed"},
                                  {"cli.records.first_pass", "一次合格", "first pass"},
                                  {"cli.records.yield", "直通率", "yield"}};
    out << kGroupWords[static_cast<int>(options.by)].in(options.language);
    for (const Wording& word : header)
        out << "\t" << word.in(options.language);
    out << "\n";
    // Tab-separated rows, one per group as yield_rows returns them.
    for (const YieldRow& row : yield_rows(*records, options.by)) {
        out << row.group << "\t" << row.tested << "\t" << row.passed << "\t" << row.failed << "\t"
            << row.first_pass << "\t" << percent_text(row.first_pass_yield()) << "\n";
    }
    return 0;
}

int run_records_init_server(const std::string& url, Language language, std::ostream& out,
                            std::ostream& err) {
    if (!is_server_url(url)) {
        err << "lumivex-cli: init-server takes a PostgreSQL URL (postgresql://...)\n";
        return 2;
    }
    // init_server gives the schema version the server had before the call, 0 meaning no tables.
    // With a server at version 1 and a current version of 2, the output reads "upgraded from
    // version 1 to 2".
    const auto before = PostgresRecordStore::init_server(url);
    if (!before)
        return fail(err, before.failure(), language);
    const std::string now = std::to_string(kServerSchemaVersion);
    // A server at or above the current version falls to the last branch, which reports it as
    // already at the current version.
    if (*before == 0)
        out << "records tables made, version " << now << "\n";
    else if (*before < kServerSchemaVersion)
        out << "records tables upgraded from version " << *before << " to " << now << "\n";
    else
        out << "records tables already at version " << now << "\n";
    return 0;
}

namespace {

// One set of parsed values for all three subcommands; group holds the --by text until the yield
// callback turns it into yield_options.by.
struct RecordsArguments {
    RecordsExportOptions export_options;
    RecordsYieldOptions yield_options;
    std::string group = "file";
    std::string init_url;
};

// --since and the filters of export and yield.
void add_filter(CLI::App& command, RecordsFilter& filter) {
    command
        .add_option("--since", filter.since,
                    "YYYY-MM-DD (midnight UTC) or a time as the CSV writes it")
        ->option_text("DATE");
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
}

void set_up(CLI::App& records, CommandRun& chosen) {
    // Held by shared pointer so the run and check callbacks can still reach the values after
    // set_up returns.
    auto arguments = std::make_shared<RecordsArguments>();
    records.require_subcommand(1);
    CLI::App* records_export = records.add_subcommand(
        "export", "Print the records kept since DATE as CSV (UTF-8, a header line).");
    add_filter(*records_export, arguments->export_options.filter);
    records_export->add_flag("--set-aside", arguments->export_options.set_aside,
                             "the records the server refused, kept in the station's file "
                             "(every one; --since is not needed)");
    // --since is checked after parsing rather than marked required, because export needs it only
    // without --set-aside.
    run_when_parsed(
        *records_export, chosen, arguments,
        [](const RecordsArguments& parsed, const CommandStreams& s) {
            return run_records_export(parsed.export_options, s.out, s.err);
        },
        [](RecordsArguments& parsed) {
            if (!parsed.export_options.set_aside && !parsed.export_options.filter.since)
                throw CLI::RequiredError("--since");
        });
    CLI::App* records_yield = records.add_subcommand(
        "yield", "Print units tested, passed, failed and the first-pass yield per group.");
    add_filter(*records_yield, arguments->yield_options.filter);
    // Static, so the validator and the conversion lambda can use it without capturing anything.
    static const std::map<std::string, YieldGroup> kGroups{{"file", YieldGroup::TestFile},
                                                           {"key", YieldGroup::Key},
                                                           {"day", YieldGroup::Day},
                                                           {"station", YieldGroup::Station}};
    records_yield->add_option("--by", arguments->group, "the groups (file unless given)")
        ->check(CLI::Validator(
            [](std::string& value) {
                // For a CLI11 validator an empty string means the value is accepted; any other
                // text is the error shown.
                return kGroups.contains(value) ? std::string()
                                               : std::string("takes file, key, day or station");
            },
            ""))
        ->option_text("file|key|day|station");
    run_when_parsed(
        *records_yield, chosen, arguments,
        [](const RecordsArguments& parsed, const CommandStreams& s) {
            return run_records_yield(parsed.yield_options, s.out, s.err);
        },
        [](RecordsArguments& parsed) { parsed.yield_options.by = kGroups.at(parsed.group); });
    CLI::App* init_server = records.add_subcommand(
        "init-server", "Create or upgrade the records tables of a line's PostgreSQL server.");
    init_server
        ->add_option("--db", arguments->init_url,
                     "postgresql://user@host:port/database (a role that may create tables)")
        ->required()
        ->option_text("URL");
    run_when_parsed(*init_server, chosen, arguments,
                    [](const RecordsArguments& parsed, const CommandStreams& s) {
                        // init-server always reports in English; it takes no language option.
                        return run_records_init_server(parsed.init_url, Language::English, s.out,
                                                       s.err);
                    });
}

// Registration runs during static initialisation; the bool only exists to trigger it.
[[maybe_unused]] const bool registered =
    register_command({"records", 70, "The production records, without windows.", set_up});

}  // namespace

}  // namespace lumivex
