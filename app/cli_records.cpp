/*
 * The records command has two forms. export prints the kept test records as CSV, and yield prints
 * a tab-separated table of tested, passed, failed and first-pass counts per group. Arguments
 * become a RecordsFilter. load reads from a PostgreSQL server when --db is a postgres URL;
 * otherwise it opens an SQLite file read-only, by default the station's own file found from the
 * settings path. Both forms are always run in English here.
 */
#include "app/cli_records.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>

#include "records/postgres_store.h"
#include "records/record_csv.h"
#include "records/sqlite_store.h"
#include "storage/settings_file.h"

namespace lumivex {

const char* const kRecordsUsage =
    "  records export --since DATE [--station NAME] [--test-file NAME] [--db URL]\n"
    "                  print the records kept since DATE as CSV (UTF-8, header line)\n"
    "  records yield [--since DATE] [--station NAME] [--test-file NAME]\n"
    "                [--by file|key|day|station] [--db URL]\n"
    "                  print units tested, passed, failed and first-pass yield per group\n"
    "                  DATE: YYYY-MM-DD or 2024-05-01T08:30:00.000Z; URL: postgresql://\n"
    "                  user@host:port/database (password from ~/.pgpass or PGPASSFILE)\n"
    "                  or an SQLite records file (default: the station's own)\n";

namespace {

bool is_server_url(const std::string& db) {
    // Both URL schemes are taken as a server; anything else, including an empty string, is a file.
    return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

int fail(std::ostream& err, const RecordError& error, Language language) {
    err << "lumivex-cli: " << describe(error, language) << "\n";
    return 1;
}

// The records of the filter, from the server or the SQLite file.
RecordResult<std::vector<Record>> load(const RecordsFilter& filter) {
    RecordQuery query;
    if (filter.since) {
        // Date text that since_from_text cannot read gives a BadDate error that carries the text
        // as given.
        query.since_utc_ms = since_from_text(*filter.since);
        if (!query.since_utc_ms)
            return RecordError{RecordError::Code::BadDate, *filter.since, 0, {}, {}};
    }
    query.station = filter.station;
    query.test_file = filter.test_file;
    std::unique_ptr<RecordStore> store;
    if (is_server_url(filter.db)) {
        auto server = PostgresRecordStore::connect_url(filter.db);
        if (!server)
            return server.failure();
        store = std::move(server.value());
    } else {
        SqliteOptions reading;
        // Records are only read here, so the file is opened read-only.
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

std::string percent_text(double share) {
    std::ostringstream text;
    // One decimal place: a share of 0.9567 prints as "95.7%".
    text << std::fixed << std::setprecision(1) << share * 100 << "%";
    return text.str();
}

}  // namespace

int run_records_export(const RecordsExportOptions& options, std::ostream& out, std::ostream& err) {
    const auto records = load(options.filter);
    if (!records)
        return fail(err, records.failure(), options.language);
    write_csv(out, *records);
    return 0;
}

int run_records_yield(const RecordsYieldOptions& options, std::ostream& out, std::ostream& err) {
    const auto records = load(options.filter);
    if (!records)
        return fail(err, records.failure(), options.language);
    constexpr Wording kGroupWords[] = {
        {"测试文件", "test file"}, {"按键", "key"}, {"日期", "day"}, {"工位", "station"}};
    const Wording header[] = {{"已测", "tested"},
                              {"合格", "passed"},
                              {"不合格", "failed"},
                              {"一次合格", "first pass"},
                              {"直通率", "yield"}};
    // The group heading is looked up by the enum's number. This relies on YieldGroup running file,
    // key, day, station from 0, the same order in which --by maps its names below.
    out << kGroupWords[static_cast<int>(options.by)].in(options.language);
    for (const Wording& word : header)
        out << "\t" << word.in(options.language);
    out << "\n";
    for (const YieldRow& row : yield_rows(*records, options.by)) {
        out << row.group << "\t" << row.tested << "\t" << row.passed << "\t" << row.failed << "\t"
            << row.first_pass << "\t" << percent_text(row.first_pass_yield()) << "\n";
    }
    return 0;
}

int run_records_command(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
    const auto usage = [&err](const std::string& message) {
        err << "lumivex-cli: " << message << "\nusage:\n" << kRecordsUsage;
        return 2;
    };
    if (args.size() < 3 || (args[2] != "export" && args[2] != "yield"))
        return usage("records needs export or yield");
    const bool exporting = args[2] == "export";
    RecordsFilter filter;
    YieldGroup by = YieldGroup::TestFile;
    for (std::size_t i = 3; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every option takes a value, so a last argument left on its own is an error. It is
        // reported as a missing value if it starts with "--", and as unexpected otherwise.
        if (i + 1 >= args.size())
            return usage(arg.starts_with("--") ? arg + " needs a value"
                                               : "unexpected argument \"" + arg + "\"");
        const std::string& value = args[++i];
        if (arg == "--since") {
            filter.since = value;
        } else if (arg == "--station") {
            filter.station = value;
        } else if (arg == "--test-file") {
            filter.test_file = value;
        } else if (arg == "--db") {
            filter.db = value;
        } else if (arg == "--by" && !exporting) {
            const char* const names[] = {"file", "key", "day", "station"};
            const auto* at = std::find(std::begin(names), std::end(names), value);
            if (at == std::end(names))
                return usage("--by takes file, key, day or station");
            by = static_cast<YieldGroup>(at - std::begin(names));
        } else {
            return usage("unexpected argument \"" + arg + "\"");
        }
    }
    if (exporting) {
        // export requires a start date, while yield without --since covers every record.
        if (!filter.since)
            return usage("records export needs --since DATE");
        return run_records_export({filter, Language::English}, out, err);
    }
    return run_records_yield({filter, by, Language::English}, out, err);
}

}  // namespace lumivex
