/*
 * Turns records into rows of text and back. record_fields and record_from_fields map a Record to
 * the kRecordColumns strings and check them on the way back. Writing runs record_fields, then cell
 * on each field by its column index, then quoted. Reading runs read_row, then uncell per column,
 * then add_record_row, which stops at the first bad row and gives its line.
 */
#include "core/records/record_csv.h"

#include <algorithm>

namespace lumivex {

namespace {

// Positions in kRecordColumns. This order must match that array, since fields are indexed by these
// values both when written and when read.
enum Column : std::size_t {
    kId,
    kKind,
    kTimeUtc,
    kTimeLocal,
    kStation,
    kOperator,
    kSerial,
    kTestFile,
    kTestFileSha,
    kKeyExpected,
    kKeysMatched,
    kKeysMissing,
    kVerdict,
    kWorstDeviation,
    kWorstLevel,
    kJudgedKey,
    kPassRange,
    kLevels,
};

// The number columns: written by us in the shortest form, never text a
// spreadsheet could run.
bool number_column(std::size_t column) {
    // Only these columns skip the apostrophe guard. A negative deviation such as "-1.5" is written
    // as it is, and uncell leaves it alone when reading.
    return column == kWorstDeviation || column == kWorstLevel || column == kPassRange ||
           column == kLevels;
}

// A cell starting with one of these is run as a formula by spreadsheet
// programs.
bool formula_start(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Quotes only when the field holds a comma, quote, CR or LF, or when `always` is set; each quote
// inside is doubled, so a"b becomes "a""b".
std::string quoted(std::string_view field, bool always = false) {
    if (!always && field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string text = "\"";
    for (const char c : field) {
        if (c == '"')
            text += '"';
        text += c;
    }
    return text + "\"";
}

// A text cell a spreadsheet would run (or one starting with the apostrophe
// itself) gets a leading apostrophe and quotes; read_csv takes the apostrophe
// off again.
std::string cell(std::string_view field, std::size_t column) {
    // Example: "=SUM(A1)" in the station column is written as "'=SUM(A1)" in quotes; "'x" becomes
    // "''x", so reading strips only the added apostrophe.
    if (number_column(column) || field.empty() || !(formula_start(field[0]) || field[0] == '\''))
        return quoted(field);
    // Built by append: GCC 12 warns wrongly about "literal" + std::string at -O3.
    return quoted(std::string(1, '\'').append(field), true);
}

// Drops the first apostrophe only when the next character is one that cell guards. A plain "'abc"
// keeps its apostrophe.
std::string uncell(std::string field, std::size_t column) {
    if (!number_column(column) && field.size() > 1 && field[0] == '\'' &&
        (formula_start(field[1]) || field[1] == '\''))
        field.erase(0, 1);
    return field;
}

std::string join_row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += ',';
        row += cell(fields[i], i);
    }
    // Rows end with CRLF; read_row drops unquoted CRs, so files with LF-only line ends read the
    // same.
    return row + "\r\n";
}

// One CSV row (which may span lines inside quotes). False at the end of input
// or on an unterminated quote (`broken` set).
bool read_row(std::istream& in, std::vector<std::string>& fields, bool& broken, int& line) {
    // `line` counts every LF consumed, quoted ones too, so after the call it is the line the next
    // row starts on.
    fields.clear();
    broken = false;
    std::string field;
    bool in_quotes = false;
    bool any = false;
    char c = 0;
    while (in.get(c)) {
        any = true;
        if (in_quotes) {
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote. Any other quote closes the
                // quoted part, and later characters join the same field unquoted.
                if (in.peek() == '"') {
                    in.get(c);
                    field += '"';
                } else {
                    in_quotes = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
        } else if (c == '"') {
            in_quotes = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            ++line;
            fields.push_back(std::move(field));
            return true;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (in_quotes) {
        broken = true;
        return false;
    }
    // Nothing read means end of input. A last row without a trailing line break is still returned
    // below.
    if (!any)
        return false;
    fields.push_back(std::move(field));
    return true;
}

}  // namespace

std::vector<std::string> record_fields(const Record& given) {
    // Every field comes from storable_record(given), not from `given` itself.
    const Record record = storable_record(given);
    std::vector<std::string> fields(kRecordColumns.size());
    fields[kId] = record.id;
    fields[kKind] = kind_text(record.kind);
    fields[kTimeUtc] = utc_text(record.time);
    fields[kTimeLocal] = local_text(record.time);
    fields[kStation] = record.station;
    fields[kOperator] = record.operator_name;
    fields[kSerial] = record.serial;
    fields[kTestFile] = record.test_file;
    fields[kTestFileSha] = record.test_file_sha256;
    fields[kKeyExpected] = key_text(record.key_expected);
    fields[kKeysMatched] = keys_text(record.keys_matched);
    fields[kKeysMissing] = keys_text(record.keys_missing);
    fields[kVerdict] = verdict_text(record.verdict);
    fields[kWorstDeviation] = exact_number_text(record.worst_deviation_percent);
    fields[kWorstLevel] = std::to_string(record.worst_level);
    fields[kJudgedKey] = key_text(record.judged_key);
    fields[kPassRange] = exact_number_text(record.pass_range_percent);
    fields[kLevels] = levels_text(record.levels);
    return fields;
}

RecordResult<Record> record_from_fields(const std::vector<std::string>& fields) {
    const auto bad = [](Column column, std::string detail = {}) {
        return RecordError{RecordError::Code::BadField,
                           {},
                           0,
                           std::string(kRecordColumns[column]),
                           std::move(detail)};
    };
    // The count is checked first so every fields[column] below is in range; the detail reads, for
    // example, "17 fields, 18 expected".
    if (fields.size() != kRecordColumns.size()) {
        return RecordError{RecordError::Code::BadField,
                           {},
                           0,
                           {},
                           std::to_string(fields.size()) + " fields, " +
                               std::to_string(kRecordColumns.size()) + " expected"};
    }
    Record record;
    record.id = fields[kId];
    if (record.id.empty())
        return bad(kId);
    const auto kind = kind_from_text(fields[kKind]);
    if (!kind)
        return bad(kKind, fields[kKind]);
    record.kind = *kind;
    // The local form carries both the instant and the offset.
    const auto local = stamp_from_text(fields[kTimeLocal]);
    const auto utc = stamp_from_text(fields[kTimeUtc]);
    // Both stamps must parse, and their utc_ms must be equal; a mismatch of even one millisecond
    // is reported on time_local.
    if (!utc)
        return bad(kTimeUtc, fields[kTimeUtc]);
    if (!local || local->utc_ms != utc->utc_ms)
        return bad(kTimeLocal, fields[kTimeLocal]);
    record.time = *local;
    record.station = fields[kStation];
    record.operator_name = fields[kOperator];
    record.serial = fields[kSerial];
    record.test_file = fields[kTestFile];
    record.test_file_sha256 = fields[kTestFileSha];
    // Each remaining column read into its field; the first that cannot be
    // read is the error.
    std::optional<RecordError> error;
    // Once `error` is set, later calls do nothing, so the first failing column in the order below
    // is the one reported. The levels text is left out of the detail.
    const auto read = [&](Column column, auto parse, auto& into) {
        if (error)
            return;
        auto value = parse(fields[column]);
        if (value)
            into = std::move(*value);
        else
            error = bad(column, column == kLevels ? std::string() : fields[column]);
    };
    // Accepts only values equal to their int conversion: "3" gives 3, "2.5" is refused.
    const auto whole_number = [](std::string_view text) -> std::optional<int> {
        const auto value = exact_number_from_text(text);
        if (!value || *value != static_cast<int>(*value))
            return std::nullopt;
        return static_cast<int>(*value);
    };
    read(kKeyExpected, key_from_text, record.key_expected);
    read(kKeysMatched, keys_from_text, record.keys_matched);
    read(kKeysMissing, keys_from_text, record.keys_missing);
    read(kVerdict, verdict_from_text, record.verdict);
    read(kWorstDeviation, exact_number_from_text, record.worst_deviation_percent);
    read(kWorstLevel, whole_number, record.worst_level);
    read(kJudgedKey, key_from_text, record.judged_key);
    read(kPassRange, exact_number_from_text, record.pass_range_percent);
    read(kLevels, levels_from_text, record.levels);
    if (error)
        return *error;
    return record;
}

RecordStatus add_record_row(std::vector<Record>& records, const std::vector<std::string>& fields,
                            const std::string& where, int line) {
    // record_from_fields leaves where and line empty; they are filled here so the error points at
    // its source row.
    auto record = record_from_fields(fields);
    if (!record) {
        RecordError error = record.failure();
        error.where = where;
        error.line = line;
        return error;
    }
    records.push_back(std::move(*record));
    return Ok{};
}

std::string csv_header() {
    return join_row(std::vector<std::string>(kRecordColumns.begin(), kRecordColumns.end()));
}

std::string csv_row(const Record& record) {
    return join_row(record_fields(record));
}

void write_csv(std::ostream& out, const std::vector<Record>& records) {
    out << csv_header();
    for (const Record& record : records)
        out << csv_row(record);
}

RecordResult<std::vector<Record>> read_csv(std::istream& in) {
    std::vector<std::string> fields;
    bool broken = false;
    int line = 1;
    // A UTF-8 byte order mark some spreadsheet programs add is skipped.
    if (in.peek() == 0xEF) {
        char bom[3];
        in.read(bom, 3);
        if (std::string_view(bom, 3) != "\xEF\xBB\xBF")
            return RecordError{RecordError::Code::CsvHeader, {}, 1, {}, {}};
    }
    const int header_line = line;
    // std::equal over both ranges needs the same names in the same order and the same count, so an
    // extra or missing column is refused too.
    if (!read_row(in, fields, broken, line) ||
        !std::equal(fields.begin(), fields.end(), kRecordColumns.begin(), kRecordColumns.end())) {
        return RecordError{RecordError::Code::CsvHeader, {}, header_line, {}, {}};
    }
    std::vector<Record> records;
    for (;;) {
        const int row_line = line;
        if (!read_row(in, fields, broken, line)) {
            if (broken)
                return RecordError{RecordError::Code::BadField, {}, row_line, {}, "open quote"};
            break;
        }
        // A blank line reads as one empty field and is skipped instead of failing the field count
        // check.
        if (fields.size() == 1 && fields.front().empty())
            continue;
        // Guards come off before parsing, so "'=x" reaches record_from_fields as "=x".
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = uncell(std::move(fields[i]), i);
        // The first bad row ends the read with its error; rows read before it are not returned.
        if (auto added = add_record_row(records, fields, {}, row_line); !added)
            return added.failure();
    }
    return records;
}

}  // namespace lumivex
