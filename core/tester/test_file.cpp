/*
 * Writes the learned keys of a KeyTable as test-file text and reads such text back in two steps:
 * parse_test_file checks every record into a TestFileContent without touching any table, and
 * load_test_file then replaces the table's contents from it. Each record is a header line read by
 * parse_header and a levels line read by parse_levels, and each fault carries the one-based number
 * of the line it was found on.
 */
#include "core/tester/test_file.h"

#include "core/text/level_labels.h"
#include "core/text/text.h"

#include <algorithm>
#include <optional>

#include "core/capture/level_line.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

constexpr std::string_view kRecordMark = "P";
constexpr std::string_view kKeyTag = "_test";
constexpr std::string_view kNameTag = " N";
constexpr std::string_view kCountTag = " W";
constexpr std::string_view kLimitTag = " MAX";
constexpr std::size_t kFirstValueAt = 3;  // after "1H_"

std::string_view trim_blanks(std::string_view text) {
    return trim(text, " \t");
}

using Fault = TestFileError;

// The header line of a record (it starts with "P").
std::optional<Fault> parse_header(std::string_view line, int line_number, TestFileRecord& record) {
    // The key number lies between the leading "P" and the first "_test"; e.g. "P7_test NVOL+ W4
    // MAX60" gives 7, and a number outside 1..80 is a KeyNumber fault.
    const auto key_end = line.find(kKeyTag, kRecordMark.size());
    std::int32_t key = 0;
    if (key_end == std::string_view::npos ||
        !parse_whole_number(line.substr(kRecordMark.size(), key_end - kRecordMark.size()), key) ||
        !KeyTable::is_key(key)) {
        return Fault{TestFileFault::KeyNumber, line_number};
    }
    std::string_view rest = line.substr(key_end + kKeyTag.size());
    if (rest.substr(0, kNameTag.size()) != kNameTag)
        return Fault{TestFileFault::Header, line_number};
    rest.remove_prefix(kNameTag.size());

    // " MAX" is searched from the right and " W" only before it, so a name holding "W" keeps it:
    // after " N" is removed, "W1 W4 MAX60" gives name "W1", count 4 and limit 60.
    const auto limit_at = rest.rfind(kLimitTag);
    if (limit_at == std::string_view::npos)
        return Fault{TestFileFault::Header, line_number};
    const auto count_at = rest.substr(0, limit_at).rfind(kCountTag);
    if (count_at == std::string_view::npos)
        return Fault{TestFileFault::Header, line_number};

    std::int32_t limit = 0;
    const std::string_view limit_text = rest.substr(limit_at + kLimitTag.size());
    // Trailing blanks after the limit are trimmed away, but the limit text must start with a
    // non-blank, so "MAX60 " is read while "MAX 60" is refused.
    if (!parse_whole_number(trim_blanks(limit_text), limit) ||
        limit_text.find_first_not_of(" \t") != 0) {
        return Fault{TestFileFault::LevelLimit, line_number};
    }
    std::int32_t count = 0;
    const std::string_view count_text =
        rest.substr(count_at + kCountTag.size(), limit_at - count_at - kCountTag.size());
    // The count text between " W" and " MAX" is parsed without trimming and must lie in
    // 0..kMaxLevels.
    if (!parse_whole_number(count_text, count) || count < 0 || count > kMaxLevels)
        return Fault{TestFileFault::LevelCount, line_number};

    record.key = key;
    record.name = std::string(rest.substr(0, count_at));
    record.level_count = count;
    record.level_limit = limit;
    return std::nullopt;
}

// The levels line: value 1 right after "1H_"; each value runs from the end
// of its marker to the next blank while the next value's marker is on the
// line, and the last one to the end of the line.
std::optional<Fault> parse_levels(std::string_view line, int line_number,
                                  std::vector<double>& values) {
    // A blank levels line yields no values and is accepted here; the caller refuses it when the
    // header counts more than zero.
    if (trim_blanks(line).empty())
        return std::nullopt;
    std::size_t start = kFirstValueAt;
    const LevelLabelIndex labels(line);
    // Stops at kMaxLevels values, or after the value whose successor label is not on the line.
    for (int i = 1; static_cast<int>(values.size()) < kMaxLevels; ++i) {
        const std::string next_marker = level_label(i + 1);
        const auto next_at = labels.find(i + 1);
        std::string_view text;
        // When start lies past the end of the line, text stays empty and is handed to parse_number
        // as it is.
        if (start <= line.size()) {
            // While a next label exists, the value ends at the first blank after start; the last
            // value runs to the end of the line with blanks trimmed. E.g. "1H_9000 2L_4500 " reads
            // 9000 up to the blank, then 4500 from just past "2L_" to the trimmed end.
            if (next_at != std::string_view::npos) {
                const auto blank = line.find(' ', start);
                text = line.substr(start, blank == std::string_view::npos ? std::string_view::npos
                                                                          : blank - start);
            } else {
                text = trim_blanks(line.substr(start));
            }
        }
        double value = 0;
        if (!parse_number(text, value))
            return Fault{TestFileFault::LevelValue, line_number};
        values.push_back(value);
        if (next_at == std::string_view::npos)
            break;
        // The next value begins right after its label, e.g. at the position of "2L_" plus its
        // three characters.
        start = next_at + next_marker.size();
    }
    return std::nullopt;
}

}  // namespace

std::string test_file_text(const KeyTable& table) {
    std::vector<std::string> lines;
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& key = table.key(k);
        // Only learned keys are written, in ascending key order, so unlearned keys leave no
        // record.
        if (key.key_learned != 1)
            continue;
        // The clamp limits only the slice of levels that is written; the header carries
        // key_level_count as stored.
        const int count = std::clamp<int>(key.key_level_count, 0, kMaxLevels);
        std::string header(kRecordMark);
        // A name that came in with a line break cannot break the record.
        header.append(std::to_string(k)).append(kKeyTag).append(kNameTag);
        header.append(clean_key_name(key.name));
        header.append(kCountTag).append(std::to_string(key.key_level_count));
        header.append(kLimitTag).append(std::to_string(key.key_level_limit));
        lines.push_back(std::move(header));
        lines.push_back(level_line({key.key_levels.data(), static_cast<std::size_t>(count)}));
    }
    // The end line is always written, so a table with no learned key still gives text that parses
    // as imported with no records.
    lines.emplace_back(kTestFileEnd);
    return join_lines_crlf(lines);
}

Result<TestFileContent, TestFileError> parse_test_file(std::string_view text) {
    const std::vector<std::string> lines = split_lines(text);
    std::size_t next = 0;
    // The end of the file reads as an empty line.
    auto read_line = [&]() -> std::string_view {
        const std::size_t at = next++;
        return at < lines.size() ? std::string_view(lines[at]) : std::string_view();
    };

    TestFileContent content;
    std::string_view ending;
    bool ended = false;
    // At most kKeyCount records are read; after the 80th, the following line is taken as the
    // ending.
    for (int r = 0; r < kKeyCount; ++r) {
        const std::string_view header = read_line();
        // next already counts the line just read, so it is that line's one-based number.
        const int header_number = static_cast<int>(next);
        // A line not starting with "P" ends the records and becomes the ending, whether it is
        // "end_test", any other text or the empty line past the end of the text.
        if (header.substr(0, kRecordMark.size()) != kRecordMark) {
            ending = header;
            ended = true;
            break;
        }
        TestFileRecord record;
        if (auto fault = parse_header(header, header_number, record))
            return *fault;
        const std::string_view levels = read_line();
        const int levels_number = static_cast<int>(next);
        if (auto fault = parse_levels(levels, levels_number, record.levels))
            return *fault;
        // Values beyond the header's count are kept in record.levels; only too few is a fault.
        if (static_cast<std::int32_t>(record.levels.size()) < record.level_count)
            return TestFileError{TestFileFault::MissingLevels, levels_number};
        content.records.push_back(std::move(record));
    }
    if (!ended)
        ending = read_line();
    // Only the first character is checked, so any line starting with "e" counts as the end line.
    content.imported = !ending.empty() && ending.front() == 'e';
    if (content.records.empty() && !content.imported)
        return TestFileError{TestFileFault::NotATestFile, 0};
    return content;
}

void load_test_file(KeyTable& table, const TestFileContent& content) {
    // Clearing first leaves every key without a record unlearned and grey, though its name, levels
    // and limit stay as they were.
    clear_all_key(table);
    for (const TestFileRecord& record : content.records) {
        Key& key = table.key(record.key);
        key.key_learned = 1;
        key.colour = PanelColour::SkyBlue;
        key.name = record.name;
        key.key_level_count = record.level_count;
        key.key_level_limit = record.level_limit;
        // Zeroing before the copy leaves no old value after the record's levels; content from
        // parse_test_file holds at most kMaxLevels values per record, so the copy fits.
        key.key_levels.fill(0);
        std::copy(record.levels.begin(), record.levels.end(), key.key_levels.begin());
    }
}

}  // namespace lumivex
