/*
 * Holds the records subsystem's plain-data helpers: error wording, serial cleaning, time stamps,
 * record ids, NUL replacement before storing, and the text forms shared by CSV and the databases.
 * Each text form comes with a reader that returns nullopt on any malformed input, so utc_text and
 * local_text pair with stamp_from_text, keys_text with keys_from_text, and levels_text with
 * levels_from_text. describe picks the words for an error from two code-to-words tables in the
 * chosen language. The private helpers in the anonymous namespaces serve only the functions below
 * them, and no function keeps state except the per-thread generator of new_record_id.
 */
#include "core/records/record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <random>

#include "core/text/text_file.h"

namespace lumivex {

namespace {

// The words of every error code, one row per code.
using ErrorWording = CodeWording<RecordError::Code>;

// describe falls back to this table whenever the reading table has no row for a code, so every
// code needs a row here.
constexpr std::array kErrorWords = {
    ErrorWording{RecordError::Code::SerialControlCharacter,
                 {"record.serial_control_character", "序列号含有控制字符",
                  "The serial number holds a control character"}},
    ErrorWording{
        RecordError::Code::SerialNotUtf8,
        {"record.serial_not_utf8", "序列号不是有效的文字", "The serial number is not valid text"}},
    ErrorWording{RecordError::Code::SerialTooLong,
                 {"record.serial_too_long", "序列号过长", "The serial number is too long"}},
    ErrorWording{
        RecordError::Code::SerialMissing,
        {"record.serial_missing", "请先输入序列号", "Enter the unit's serial number first"}},
    ErrorWording{RecordError::Code::CannotOpen,
                 {"record.cannot_open", "无法打开记录数据库", "Cannot open the records database"}},
    ErrorWording{
        RecordError::Code::NotADatabase,
        {"record.not_a_database", "文件不是记录数据库", "The file is not a records database"}},
    ErrorWording{
        RecordError::Code::ReadOnly,
        {"record.read_only", "记录数据库不可写", "The records database cannot be written"}},
    ErrorWording{
        RecordError::Code::DiskFull,
        {"record.disk_full", "磁盘已满, 记录未保存", "The disk is full; the record was not saved"}},
    ErrorWording{
        RecordError::Code::Busy,
        {"record.busy", "记录数据库被其他程序占用", "Another program holds the records database"}},
    ErrorWording{RecordError::Code::FileMoved,
                 {"record.file_moved", "记录文件已被移走或删除, 已重新建立",
                  "The records file was moved or deleted while in use; records now go to a new "
                  "file"}},
    ErrorWording{RecordError::Code::SpillUnreadable,
                 {"record.spill_unreadable", "上次退出时留下的待写记录无法读取, 文件保留未动",
                  "The records left waiting at the last exit cannot be read; the file is left "
                  "as it is"}},
    ErrorWording{RecordError::Code::StorageFailed,
                 {"record.storage_failed", "记录数据库出错", "The records database failed"}},
    ErrorWording{RecordError::Code::ServerUnreachable,
                 {"record.server_unreachable", "无法连接记录服务器, 记录暂存本机",
                  "The records server cannot be reached; records are kept on this station"}},
    ErrorWording{RecordError::Code::LoginRefused,
                 {"record.login_refused", "记录服务器拒绝登录, 记录暂存本机",
                  "The records server refused the login; records are kept on this station"}},
    ErrorWording{RecordError::Code::ServerFailed,
                 {"record.server_failed", "记录服务器出错, 记录暂存本机",
                  "The records server failed; records are kept on this station"}},
    ErrorWording{RecordError::Code::CsvHeader,
                 {"record.csv_header", "CSV 文件的标题行不是记录标题",
                  "The CSV file's header is not a records header"}},
    ErrorWording{
        RecordError::Code::BadField,
        {"record.bad_field", "记录中有无法读取的字段", "A field of a record cannot be read"}},
    ErrorWording{RecordError::Code::BadDate,
                 {"record.bad_date", "无法识别的日期", "The date cannot be read"}},
    ErrorWording{RecordError::Code::Cancelled, {"record.cancelled", "操作已取消", "Cancelled"}},
    ErrorWording{
        RecordError::Code::NoSchema,
        {"record.no_schema",
         "记录服务器没有本程序版本的记录表 (请运行 lumivex-cli records init-server), 记录暂存本机",
         "The records server has no records tables of this version (run lumivex-cli "
         "records init-server); records are kept on this station"}},
    ErrorWording{RecordError::Code::NoConnectionSlot,
                 {"record.no_connection_slot", "记录服务器的连接已满, 稍后重试, 记录暂存本机",
                  "The records server has no free connection; trying again shortly, records are "
                  "kept on this station"}},
    ErrorWording{RecordError::Code::RecordRefused,
                 {"record.record_refused",
                  "记录服务器拒收了一条记录, 已另存本机 (lumivex-cli records export --set-aside)",
                  "The records server refused a record; it is set aside on this station "
                  "(lumivex-cli records export --set-aside)"}},
};

// The same failures met while reading records from the server: nothing waits
// on the station because of them.
constexpr std::array kReadingWords = {
    ErrorWording{RecordError::Code::ServerUnreachable,
                 {"record.read_unreachable", "无法连接记录服务器, 未读取任何记录",
                  "The records server cannot be reached; nothing was read"}},
    ErrorWording{RecordError::Code::LoginRefused,
                 {"record.read_login_refused", "记录服务器拒绝登录, 未读取任何记录",
                  "The records server refused the login; nothing was read"}},
    ErrorWording{
        RecordError::Code::ServerFailed,
        {"record.read_failed", "读取记录服务器出错", "Reading from the records server failed"}},
    ErrorWording{RecordError::Code::NoSchema,
                 {"record.read_no_schema",
                  "记录服务器没有本程序版本的记录表 (请运行 lumivex-cli records init-server)",
                  "The records server has no records tables of this version (run lumivex-cli "
                  "records init-server)"}},
    ErrorWording{RecordError::Code::NoConnectionSlot,
                 {"record.read_no_slot", "记录服务器的连接已满, 未读取任何记录",
                  "The records server has no free connection; nothing was read"}},
};

// In describe, this word introduces a CSV line number. kPositionWord replaces it for
// SerialControlCharacter, whose line field holds the position of the character instead.
constexpr Wording kLineWord{"record.line_word", "行", "line"};
constexpr Wording kPositionWord{"record.position_word", "位置", "character"};

// Days between 1970-01-01 and the given date, negative before it; for example, 1970-01-02 gives 1.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

// Succeeds only if the whole text is one integer: "08" gives 8, while "8x" and "" fail. A leading
// '-' is accepted.
bool parse_int(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// `value` in at least `width` digits, zeros in front.
void append_digits(std::string& text, int value, int width = 2) {
    // Twelve characters hold any 32-bit int with its sign, so to_chars cannot run out of room.
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    // This only pads and never cuts: 7 at width 2 gives "07", and 123 at width 2 stays "123".
    for (auto n = static_cast<int>(end - digits.data()); n < width; ++n)
        text += '0';
    text.append(digits.data(), end);
}

std::string stamp_text(const Stamp& stamp, bool local) {
    using namespace std::chrono;
    // For the local form, the offset is added so the calendar fields show wall-clock time; +480
    // minutes adds 28,800,000 ms.
    const std::int64_t shift = local ? std::int64_t{stamp.utc_offset_minutes} * 60000 : 0;
    const sys_time<milliseconds> t{milliseconds{stamp.utc_ms + shift}};
    // floor instead of a cast keeps the time of day non-negative for stamps before 1970.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    std::string text;
    append_digits(text, static_cast<int>(ymd.year()), 4);
    text += '-';
    append_digits(text, static_cast<int>(static_cast<unsigned>(ymd.month())));
    text += '-';
    append_digits(text, static_cast<int>(static_cast<unsigned>(ymd.day())));
    text += 'T';
    append_digits(text, static_cast<int>(hms.hours().count()));
    text += ':';
    append_digits(text, static_cast<int>(hms.minutes().count()));
    text += ':';
    append_digits(text, static_cast<int>(hms.seconds().count()));
    text += '.';
    // The subseconds count milliseconds (0..999) because t has millisecond precision, so width 3
    // always gives three digits.
    append_digits(text, static_cast<int>(hms.subseconds().count()), 3);
    if (!local) {
        text += 'Z';
        return text;
    }
    // The sign goes in front of hours and minutes together: -330 gives "-05:30".
    const int offset = stamp.utc_offset_minutes;
    const int size = offset < 0 ? -offset : offset;
    text += offset < 0 ? '-' : '+';
    append_digits(text, size / 60);
    text += ':';
    append_digits(text, size % 60);
    return text;
}

// A backslash goes before each '\\', ';' and '=' so keys_from_text can tell a name's characters
// from separators; "A;B" becomes "A\;B".
void escape_name(std::string& out, std::string_view name) {
    for (const char c : name) {
        if (c == '\\' || c == ';' || c == '=')
            out += '\\';
        out += c;
    }
}

}  // namespace

std::string describe(const RecordError& error, Language language) {
    // A reading error first tries the reading table, which covers only the server codes; any other
    // code gives empty here and falls back to kErrorWords.
    std::string_view words = error.reading ? words_for(kReadingWords, error.code, language) : "";
    if (words.empty())
        words = words_for(kErrorWords, error.code, language);
    std::string text(words);
    if (!error.where.empty())
        text += ": " + error.where;
    if (error.line > 0) {
        const bool serial = error.code == RecordError::Code::SerialControlCharacter;
        text += std::string(" (") + std::string((serial ? kPositionWord : kLineWord).in(language)) +
                " " + std::to_string(error.line);
        if (!error.item.empty())
            text += ", " + error.item;
        text += ")";
    } else if (!error.item.empty()) {
        text += " (" + error.item + ")";
    }
    if (!error.detail.empty())
        text += " - " + error.detail;
    return text;
}

RecordResult<std::string> clean_serial(std::string_view typed, bool required) {
    // The trailing CR, LF and blanks go before the leading blanks, so "AB \r\n" becomes "AB". Only
    // spaces are trimmed at the front, so a leading tab stays and is refused below.
    while (!typed.empty() && (typed.back() == '\r' || typed.back() == '\n' || typed.back() == ' '))
        typed.remove_suffix(1);
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(typed[i]);
        // Control characters are bytes below 0x20 plus DEL (0x7F). The reported position is
        // 1-based in the trimmed text.
        if (byte < 0x20 || byte == 0x7F) {
            return RecordError{
                RecordError::Code::SerialControlCharacter, {}, static_cast<int>(i + 1), {}, {}};
        }
    }
    // This comes after the control check so that a control character is reported with its position
    // rather than as bad UTF-8.
    if (!is_valid_utf8(typed))
        return RecordError{RecordError::Code::SerialNotUtf8, {}, 0, {}, {}};
    // The limit counts bytes, not characters.
    if (typed.size() > kSerialMaxBytes)
        return RecordError{RecordError::Code::SerialTooLong, {}, 0, {}, {}};
    // Emptiness is checked last; an empty serial passes every earlier test.
    if (typed.empty() && required)
        return RecordError{RecordError::Code::SerialMissing, {}, 0, {}, {}};
    return std::string(typed);
}

// The offset is local broken-down time read back as if it were UTC, minus the real epoch seconds.
// For 08:00 UTC shown locally as 16:00, the difference is 28,800 s, which gives 480 minutes. It is
// the offset at that moment, so daylight saving is included.
Stamp now_stamp() {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    // localtime_s and localtime_r fill a caller-owned tm, unlike localtime's shared buffer.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const std::int64_t local_seconds =
        days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                        static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return {now.time_since_epoch().count(),
            static_cast<int>((local_seconds - static_cast<std::int64_t>(seconds)) / 60)};
}

// Each call makes two 64-bit draws and writes every nibble, lowest first, as one lowercase hex
// digit, giving 32 digits. Because the generator is thread_local, threads never share it.
std::string new_record_id() {
    // One generator per thread, seeded from the system's entropy.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        // The seed_seq mixes six random_device values to fill the 64-bit Mersenne Twister's state.
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string id;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = generator();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            id += kHex[bits & 0xF];
    }
    return id;
}

// Each NUL becomes the three bytes EF BF BD, so the text grows by two bytes per NUL: "a\0b" (3
// bytes) becomes 5 bytes.
std::string storable_text(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (c == '\0')
            kept += "\xEF\xBF\xBD";  // U+FFFD
        else
            kept += c;
    }
    return kept;
}

// The record comes by value and goes back changed. Only fields that actually hold a NUL are
// rewritten, and the key names in both optional keys and both key lists are covered.
Record storable_record(Record record) {
    for (std::string* text : {&record.station, &record.operator_name, &record.serial,
                              &record.test_file, &record.test_file_sha256}) {
        if (text->find('\0') != std::string::npos)
            *text = storable_text(*text);
    }
    const auto keep_names = [](KeyRef& key) {
        if (key.name.find('\0') != std::string::npos)
            key.name = storable_text(key.name);
    };
    for (std::optional<KeyRef>* key : {&record.key_expected, &record.judged_key}) {
        if (*key)
            keep_names(**key);
    }
    for (std::vector<KeyRef>* keys : {&record.keys_matched, &record.keys_missing})
        std::for_each(keys->begin(), keys->end(), keep_names);
    return record;
}

namespace {

// One row mapping an enum value to its stored text; text_of and value_of search the rows in order.
template <class E>
struct EnumText {
    E value;
    std::string_view text;
};
// These texts are what stores and CSV hold; changing one makes kind_from_text refuse rows written
// with the old text.
constexpr std::array<EnumText<RecordKind>, 2> kKindTexts = {
    {{RecordKind::Capture, "capture"}, {RecordKind::Unit, "unit"}}};
constexpr std::array<EnumText<Verdict>, 2> kVerdictTexts = {
    {{Verdict::Pass, "PASS"}, {Verdict::Fail, "FAIL"}}};

// A value missing from the table gives an empty view.
template <class E, std::size_t N>
std::string_view text_of(const std::array<EnumText<E>, N>& table, E value) {
    for (const auto& row : table) {
        if (row.value == value)
            return row.text;
    }
    return {};
}

// The match is exact and case-sensitive, so "pass" gives nullopt for a verdict.
template <class E, std::size_t N>
std::optional<E> value_of(const std::array<EnumText<E>, N>& table, std::string_view text) {
    for (const auto& row : table) {
        if (row.text == text)
            return row.value;
    }
    return std::nullopt;
}

}  // namespace

std::string_view kind_text(RecordKind kind) {
    return text_of(kKindTexts, kind);
}

std::optional<RecordKind> kind_from_text(std::string_view text) {
    return value_of(kKindTexts, text);
}

std::string_view verdict_text(Verdict verdict) {
    return text_of(kVerdictTexts, verdict);
}

std::optional<Verdict> verdict_from_text(std::string_view text) {
    return value_of(kVerdictTexts, text);
}

std::string utc_text(const Stamp& stamp) {
    return stamp_text(stamp, false);
}

std::string local_text(const Stamp& stamp) {
    return stamp_text(stamp, true);
}

std::optional<Stamp> stamp_from_text(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS.mmm then Z or +HH:MM / -HH:MM
    if (text.size() < 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.') {
        return std::nullopt;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!parse_int(text.substr(0, 4), y) || !parse_int(text.substr(5, 2), mo) ||
        !parse_int(text.substr(8, 2), d) || !parse_int(text.substr(11, 2), h) ||
        !parse_int(text.substr(14, 2), mi) || !parse_int(text.substr(17, 2), s) ||
        !parse_int(text.substr(20, 3), ms)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{y},
                                          std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // ok() checks month 1..12 and the day within that month, leap years included. A second of 60
    // is refused.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    int offset = 0;
    // The zone is everything after the milliseconds. So "Z" must stand alone; anything else must
    // be exactly "+HH:MM" or "-HH:MM".
    const std::string_view zone = text.substr(23);
    if (zone != "Z") {
        int oh = 0, om = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
            !parse_int(zone.substr(1, 2), oh) || !parse_int(zone.substr(4, 2), om)) {
            return std::nullopt;
        }
        // The sign applies to the whole offset, so "-05:30" gives -330.
        offset = (zone[0] == '-' ? -1 : 1) * (oh * 60 + om);
    }
    // These are the milliseconds of the shown wall time as if it were UTC. Subtracting the offset
    // gives true UTC: 16:30 at +08:00 gives 08:30 UTC, with offset 480 kept.
    const std::int64_t shown =
        days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400000 +
        ((h * 60 + mi) * 60 + s) * std::int64_t{1000} + ms;
    return Stamp{shown - std::int64_t{offset} * 60000, offset};
}

std::optional<std::int64_t> since_from_text(std::string_view text) {
    // A bare 10-character date is completed to midnight UTC and read again. Any other length must
    // be a full stamp.
    if (text.size() == 10)
        return since_from_text(std::string(text) + "T00:00:00.000Z");
    const auto stamp = stamp_from_text(text);
    if (!stamp)
        return std::nullopt;
    return stamp->utc_ms;
}

std::string local_day(const Stamp& stamp) {
    // The first ten characters of the local form are its calendar date, which can differ from the
    // UTC date near midnight.
    return local_text(stamp).substr(0, 10);
}

// Keys are joined as number=name with ';' between them; an empty span gives "" and a name "A=B" on
// key 5 gives "5=A\=B".
std::string keys_text(std::span<const KeyRef> keys) {
    std::string text;
    for (const KeyRef& key : keys) {
        if (!text.empty())
            text += ';';
        text += std::to_string(key.number) + "=";
        escape_name(text, key.name);
    }
    return text;
}

// This reads the number up to the next '=', then the name up to an unescaped ';'. A backslash
// makes the next character literal. An unescaped '=' in a name, a backslash at the end, or a
// trailing ';' are refused. An empty text gives no keys, and an empty name such as "3=" is
// allowed.
std::optional<std::vector<KeyRef>> keys_from_text(std::string_view text) {
    std::vector<KeyRef> keys;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        if (equals == std::string_view::npos)
            return std::nullopt;
        KeyRef key;
        if (!parse_int(text.substr(i, equals - i), key.number))
            return std::nullopt;
        i = equals + 1;
        while (i < text.size() && text[i] != ';') {
            if (text[i] == '\\') {
                if (++i == text.size())
                    return std::nullopt;
            } else if (text[i] == '=') {
                return std::nullopt;
            }
            key.name += text[i++];
        }
        keys.push_back(std::move(key));
        // This skips the ';' between keys; when that ';' was the last character, the text is
        // refused, which keys_text never writes.
        if (i < text.size() && ++i == text.size())
            return std::nullopt;  // a trailing ';'
    }
    return keys;
}

// An absent key gives "", which key_from_text reads back as a valid text holding no key.
std::string key_text(const std::optional<KeyRef>& key) {
    return key ? keys_text(std::span(&*key, 1)) : std::string();
}

// Outer nullopt means the text is unreadable or holds more than one key. An inner empty optional
// means the text was empty, meaning no key. Otherwise the result holds the single key.
std::optional<std::optional<KeyRef>> key_from_text(std::string_view text) {
    auto keys = keys_from_text(text);
    if (!keys || keys->size() > 1)
        return std::nullopt;
    if (keys->empty())
        return std::optional<std::optional<KeyRef>>(std::in_place);
    return std::optional<std::optional<KeyRef>>(std::in_place, std::move(keys->front()));
}

// to_chars with no format gives the shortest text that reads back to the same double, so the
// reader restores the exact value. If writing fails, this gives "0".
std::string exact_number_text(double value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

std::optional<double> exact_number_from_text(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "1.5x" and "" are refused, and from_chars also refuses a
    // leading '+' or blank.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// One blank goes between numbers; an empty span gives "".
std::string levels_text(std::span<const double> levels) {
    std::string text;
    for (const double level : levels) {
        if (!text.empty())
            text += ' ';
        text += exact_number_text(level);
    }
    return text;
}

// Numbers are split on single blanks: "1 2.5" gives {1, 2.5}. Two blanks in a row leave an empty
// piece, which is refused, and a trailing blank is refused too.
std::optional<std::vector<double>> levels_from_text(std::string_view text) {
    std::vector<double> levels;
    std::size_t i = 0;
    while (i < text.size()) {
        // find returns npos for the last number; min turns it into the text's end.
        const std::size_t blank = std::min(text.find(' ', i), text.size());
        const auto value = exact_number_from_text(text.substr(i, blank - i));
        if (!value)
            return std::nullopt;
        levels.push_back(*value);
        i = blank + 1;
        if (blank + 1 == text.size())
            return std::nullopt;
    }
    return levels;
}

// Both tables' words are added because their identifiers differ, so each reading text is indexed
// as well as its sending counterpart.
void add_record_wordings(std::vector<Wording>& into) {
    for (const ErrorWording& row : kErrorWords)
        into.push_back(row.words);
    for (const ErrorWording& row : kReadingWords)
        into.push_back(row.words);
    into.push_back(kLineWord);
    into.push_back(kPositionWord);
}

}  // namespace lumivex
