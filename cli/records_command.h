// lumivex-cli records: the production records without windows.
//   records export --since DATE [--station NAME] [--test-file NAME] [--db URL]
//       the matching records as CSV (UTF-8, a header, one row per record)
//   records yield [--since DATE] [--station NAME] [--test-file NAME]
//                 [--by file|key|day|station] [--db URL]
//       units tested, passed, failed and first-pass yield per group
//   records export --set-aside [--db FILE]
//       the records the server refused, set aside in a station's file, as CSV
//   records init-server --db URL
//       creates or upgrades the server's tables (stations and readers never do)
// DATE is YYYY-MM-DD (UTC midnight) or a full time as the CSV writes it. URL
// is a PostgreSQL URL (postgresql://user@host:port/database, the password
// from ~/.pgpass or PGPASSFILE) or the path of an SQLite records file; the
// default is the station's file beside the settings file.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/records/record_store.h"
#include "core/text/words.h"

namespace lumivex {

struct RecordsFilter {
    std::optional<std::string> since;  // as typed
    std::optional<std::string> station;
    std::optional<std::string> test_file;
    std::string db;  // empty: the station's own file
};

struct RecordsExportOptions {
    RecordsFilter filter;
    // The records the server refused (a station's file only), not the filter's.
    bool set_aside = false;
    Language language = Language::English;
};

struct RecordsYieldOptions {
    RecordsFilter filter;
    YieldGroup by = YieldGroup::TestFile;
    Language language = Language::English;
};

int run_records_export(const RecordsExportOptions& options, std::ostream& out, std::ostream& err);
int run_records_yield(const RecordsYieldOptions& options, std::ostream& out, std::ostream& err);
int run_records_init_server(const std::string& url, Language language, std::ostream& out,
                            std::ostream& err);

}  // namespace lumivex
