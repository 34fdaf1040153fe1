/*
 * Reads LIRC configuration text into LircRemote records, expands each key into the pulse and space
 * levels LIRC would send, and writes signals back as such text. Parser is a line-by-line state
 * machine over remote, codes and raw_codes sections. After the whole text is read, it applies
 * LIRC's corrections: reversed bit order and toggle bits turned into masks. expand_lirc_code
 * drives a Sender, which writes one frame at a time into a SendBuffer that merges adjacent levels
 * of the same kind, and loops over chained codes. Writing first tries a parametric remote built
 * from protocol fields with SentBits, keeping it only if reading it back identifies the same
 * fields; otherwise it writes raw_codes remotes grouped by gap.
 */
#include "core/formats/lircd.h"

#include <strings.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lumivex {

namespace {

using Code = FormatError::Code;
namespace flag = lirc_flag;

// --- numbers as LIRC reads them (C notation: 0x.., 0.., decimal)

std::optional<std::uint64_t> c_number(std::string_view text) {
    // A sign is refused up front because strtoull would accept "-1" and wrap it to a huge value.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    // strtoull needs a terminated string, which a string_view does not give.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    // Base 0 reads C notation: "0x1F" is 31, "010" is 8 (octal), and "10" is 10.
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 0);
    // Trailing bytes such as "12ab" leave `end` short of the terminator and are refused, as is
    // overflow reported through errno.
    if (errno == ERANGE || *end != '\0')
        return std::nullopt;
    return value;
}

// A case-insensitive comparison, so "BEGIN" and "begin" match; the copy gives strcasecmp a
// terminated string.
bool same(std::string_view a, const char* b) {
    const std::string copy(a);
    return strcasecmp(copy.c_str(), b) == 0;
}

struct FlagName {
    const char* name;
    std::uint32_t bit;
};

// RC5 and SHIFT_ENC map to the same bit. The lookup in remote_field keeps the last matching entry,
// so either spelling gives kRc5.
constexpr FlagName kFlags[] = {
    {"RAW_CODES", flag::kRawCodes},
    {"RC5", flag::kRc5},
    {"SHIFT_ENC", flag::kRc5},
    {"RC6", flag::kRc6},
    {"RCMM", flag::kRcmm},
    {"SPACE_ENC", flag::kSpaceEnc},
    {"SPACE_FIRST", flag::kSpaceFirst},
    {"GRUNDIG", flag::kGrundig},
    {"BO", flag::kBo},
    {"SERIAL", flag::kSerial},
    {"XMP", flag::kXmp},
    {"REVERSE", flag::kReverse},
    {"NO_HEAD_REP", flag::kNoHeadRep},
    {"NO_FOOT_REP", flag::kNoFootRep},
    {"CONST_LENGTH", flag::kConstLength},
    {"REPEAT_HEADER", flag::kRepeatHeader},
};

// 64 or more bits is handled separately because shifting a 64-bit value by 64 is undefined. For
// example, gen_mask(5) is 0x1F and gen_mask(0) is 0.
std::uint64_t gen_mask(int bits) {
    return bits >= 64 ? ~std::uint64_t{0} : bits <= 0 ? 0 : (std::uint64_t{1} << bits) - 1;
}

// Mirrors the low `bits` bits and drops the bits above them. With data 0b0011 and bits 4 the
// result is 0b1100, and with bits 0 it is 0.
std::uint64_t reverse_bits(std::uint64_t data, int bits) {
    std::uint64_t c = 0;
    for (int i = 0; i < bits && i < 64; ++i) {
        if ((data >> i) & 1)
            c |= std::uint64_t{1} << (bits - 1 - i);
    }
    return c;
}

// Counts set bits. Sender uses it to tell a single-bit toggle mask from a wider one.
int bits_set(std::uint64_t data) {
    int n = 0;
    for (; data; data >>= 1)
        n += static_cast<int>(data & 1);
    return n;
}

// The remote parameters one key sets: which field, and whether it takes a pair.
struct Field {
    const char* name;
    int kind;  // 0: int, 1: duration, 2: code, 3: u32, 4: pair of durations
    std::int64_t LircRemote::*duration = nullptr;
    std::int64_t LircRemote::*second = nullptr;
    int LircRemote::*integer = nullptr;
    std::uint64_t LircRemote::*code = nullptr;
};

// Looked up by case-insensitive name, first match wins. "repeat_bit" is another spelling that
// writes toggle_bit.
const Field kFields[] = {
    {"bits", 0, nullptr, nullptr, &LircRemote::bits},
    {"eps", 0, nullptr, nullptr, &LircRemote::eps},
    {"aeps", 0, nullptr, nullptr, &LircRemote::aeps},
    {"pre_data_bits", 0, nullptr, nullptr, &LircRemote::pre_data_bits},
    {"post_data_bits", 0, nullptr, nullptr, &LircRemote::post_data_bits},
    {"toggle_bit", 0, nullptr, nullptr, &LircRemote::toggle_bit},
    {"repeat_bit", 0, nullptr, nullptr, &LircRemote::toggle_bit},
    {"manual_sort", 0, nullptr, nullptr, &LircRemote::manual_sort},
    {"suppress_repeat", 0, nullptr, nullptr, &LircRemote::suppress_repeat},
    {"min_repeat", 0, nullptr, nullptr, &LircRemote::min_repeat},
    {"min_code_repeat", 0, nullptr, nullptr, &LircRemote::min_code_repeat},
    {"plead", 1, &LircRemote::plead},
    {"ptrail", 1, &LircRemote::ptrail},
    {"repeat_gap", 1, &LircRemote::repeat_gap},
    {"pre_data", 2, nullptr, nullptr, nullptr, &LircRemote::pre_data},
    {"post_data", 2, nullptr, nullptr, nullptr, &LircRemote::post_data},
    {"repeat_mask", 2, nullptr, nullptr, nullptr, &LircRemote::repeat_mask},
    {"toggle_bit_mask", 2, nullptr, nullptr, nullptr, &LircRemote::toggle_bit_mask},
    {"toggle_mask", 2, nullptr, nullptr, nullptr, &LircRemote::toggle_mask},
    {"rc6_mask", 2, nullptr, nullptr, nullptr, &LircRemote::rc6_mask},
    {"ignore_mask", 2, nullptr, nullptr, nullptr, &LircRemote::ignore_mask},
    {"header", 4, &LircRemote::phead, &LircRemote::shead},
    {"three", 4, &LircRemote::pthree, &LircRemote::sthree},
    {"two", 4, &LircRemote::ptwo, &LircRemote::stwo},
    {"one", 4, &LircRemote::pone, &LircRemote::sone},
    {"zero", 4, &LircRemote::pzero, &LircRemote::szero},
    {"foot", 4, &LircRemote::pfoot, &LircRemote::sfoot},
    {"repeat", 4, &LircRemote::prepeat, &LircRemote::srepeat},
    {"pre", 4, &LircRemote::pre_p, &LircRemote::pre_s},
    {"post", 4, &LircRemote::post_p, &LircRemote::post_s},
};

// One pass over the lines. remotes_.back() is the remote being read, mode_ is the section the
// cursor is in, line_ counts lines from 1, and key_ is the key or code name that errors report.
class Parser {
  public:
    FormatResult<std::vector<LircRemote>> run(std::string_view text);

  private:
    // RawName means a raw code's "name" line has been read and its durations are being collected;
    // RawCodes is inside raw_codes before any name, or after a code was closed.
    enum class Mode { None, Remote, Codes, RawCodes, RawName };

    std::optional<FormatError> line(std::vector<std::string_view> items);
    std::optional<FormatError> remote_field(std::string_view key, std::string_view val,
                                            const std::string_view* val2);
    std::optional<FormatError> code_line(const std::vector<std::string_view>& items);
    std::optional<FormatError> raw_number(std::string_view item);
    std::optional<FormatError> close_raw();
    std::optional<FormatError> end_remote();
    FormatError error(Code code, std::string detail) const {
        return FormatError{code, line_, key_, std::move(detail)};
    }

    std::vector<LircRemote> remotes_;
    Mode mode_ = Mode::None;
    bool codes_begun_ = false;
    int line_ = 0;
    std::string key_;
};

std::optional<FormatError> Parser::remote_field(std::string_view key, std::string_view val,
                                                const std::string_view* val2) {
    // Only called in Mode::Remote, which always follows an emplace_back, so a remote exists.
    LircRemote& rem = remotes_.back();
    if (same(key, "name")) {
        rem.name = std::string(val);
        return std::nullopt;
    }
    // These keys are accepted and ignored.
    if (same(key, "driver") || same(key, "serial_mode"))
        return std::nullopt;
    if (same(key, "flags")) {
        // The value is split on '|'. Each part must be a known flag, and at most one part may be a
        // protocol bit: "SPACE_ENC|CONST_LENGTH" sets two bits, "RC5|RC6" is refused, and an empty
        // part as in "A||B" is an unknown flag. The result is ORed into any flags already set.
        std::string_view rest = val;
        std::uint32_t flags = 0;
        for (;;) {
            const std::size_t bar = rest.find('|');
            const std::string_view name = rest.substr(0, bar);
            const FlagName* found = nullptr;
            for (const FlagName& f : kFlags) {
                if (same(name, f.name))
                    found = &f;
            }
            if (!found)
                return error(Code::UnknownFlag, std::string(name));
            if ((found->bit & flag::kProtocolMask) && (flags & flag::kProtocolMask))
                return error(Code::UnknownFlag, "a second protocol " + std::string(name));
            flags |= found->bit;
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        rem.flags |= flags;
        return std::nullopt;
    }
    auto number = [&](std::string_view text) -> std::optional<std::uint64_t> {
        return c_number(text);
    };
    // A value beyond what the parameter can mean is refused, never cut to fit.
    auto out_of_range = [&](std::string_view text, std::string_view range) {
        return error(Code::OutOfRange,
                     std::string(key) + " " + std::string(text) + " (" + std::string(range) + ")");
    };
    constexpr std::uint64_t kMaxDuration = static_cast<std::uint64_t>(kMaxDurationUs);
    // The range text shown in errors; kMaxDuration is the highest value accepted for every
    // duration parameter.
    const std::string duration_range = "0 to " + std::to_string(kMaxDuration) + " µs";
    if (same(key, "gap")) {
        const auto a = number(val);
        if (!a)
            return error(Code::BadNumber, std::string(val));
        if (*a > kMaxDuration)
            return out_of_range(val, duration_range);
        // The value is stored only after both checks, so a refused gap leaves the earlier value. A
        // second number on the line goes to gap2.
        rem.gap = static_cast<std::int64_t>(*a);
        if (val2) {
            const auto b = number(*val2);
            if (!b)
                return error(Code::BadNumber, std::string(*val2));
            if (*b > kMaxDuration)
                return out_of_range(*val2, duration_range);
            rem.gap2 = static_cast<std::int64_t>(*b);
        }
        return std::nullopt;
    }
    // baud must be a valid number but is not stored. frequency must pass valid_carrier, and
    // duty_cycle is a percent from 0 to 100.
    if (same(key, "frequency") || same(key, "duty_cycle") || same(key, "baud")) {
        const auto a = number(val);
        if (!a)
            return error(Code::BadNumber, std::string(val));
        if (same(key, "frequency")) {
            if (!valid_carrier(static_cast<double>(*a)))
                return error(Code::BadFrequency, std::string(val));
            rem.frequency = static_cast<std::uint32_t>(*a);
        } else if (same(key, "duty_cycle")) {
            if (*a > 100)
                return out_of_range(val, "0 to 100 %");
            rem.duty_cycle = static_cast<std::uint32_t>(*a);
        }
        return std::nullopt;
    }
    for (const Field& field : kFields) {
        if (!same(key, field.name))
            continue;
        // A pair such as "one 560 1690" needs both numbers; a single one is reported as a missing
        // second value.
        if (field.kind == 4 && !val2)
            return error(Code::MissingField, "second value of " + std::string(key));
        const auto a = number(val);
        if (!a)
            return error(Code::BadNumber, std::string(val));
        switch (field.kind) {
            case 0: {
                // Bit counts and bit numbers within a code of at most 64 bits;
                // counts of repeats and tolerances within an int.
                const bool bit_field = field.integer == &LircRemote::bits ||
                                       field.integer == &LircRemote::pre_data_bits ||
                                       field.integer == &LircRemote::post_data_bits ||
                                       field.integer == &LircRemote::toggle_bit;
                // Bit counts and bit numbers are bounded by 64. Other integers are bounded by
                // 0x7FFFFFFF, the largest int, so the cast below is exact.
                const std::uint64_t max = bit_field ? 64 : 0x7FFFFFFF;
                if (*a > max)
                    return out_of_range(val, "0 to " + std::to_string(max));
                rem.*field.integer = static_cast<int>(*a);
                // The line is remembered because toggle_bit is checked against the code width only
                // after the whole text is read, and that error must point here.
                if (field.integer == &LircRemote::toggle_bit)
                    rem.toggle_bit_line = line_;
                // Checked after each bit field is stored, so whichever of the three pushes the
                // total past 64 is reported. bits 32 with pre_data_bits 32 passes; adding
                // post_data_bits 1 fails.
                if (bit_field && rem.bit_count() > 64)
                    return out_of_range(val,
                                        "bits, pre_data_bits and post_data_bits are at "
                                        "most 64 together");
                break;
            }
            case 1:
                if (*a > kMaxDuration)
                    return out_of_range(val, duration_range);
                rem.*field.duration = static_cast<std::int64_t>(*a);
                break;
            case 2:
                // Codes take any 64-bit value here; end_remote later cuts them to their declared
                // widths.
                rem.*field.code = *a;
                break;
            default: {
                const auto b = number(*val2);
                if (!b)
                    return error(Code::BadNumber, std::string(*val2));
                // Both values of a pair are checked before either is stored, so a refused line
                // leaves the old pair whole.
                if (*a > kMaxDuration)
                    return out_of_range(val, duration_range);
                if (*b > kMaxDuration)
                    return out_of_range(*val2, duration_range);
                rem.*field.duration = static_cast<std::int64_t>(*a);
                rem.*field.second = static_cast<std::int64_t>(*b);
            }
        }
        return std::nullopt;
    }
    // Any key that is not in kFields and not handled above is an error.
    return error(Code::UnknownField, std::string(key));
}

// A key's code may have several numbers, which expand_lirc_code sends as a chain. A word starting
// with '#' ends the line as a comment.
std::optional<FormatError> Parser::code_line(const std::vector<std::string_view>& items) {
    LircCode code;
    code.name = std::string(items[0]);
    code.line = line_;
    key_ = code.name;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (items[i][0] == '#')
            break;
        const auto value = c_number(items[i]);
        if (!value)
            return error(Code::BadHex, std::string(items[i]));
        code.values.push_back(*value);
    }
    // Mode::Codes is entered only inside a remote, so back() exists.
    remotes_.back().codes.push_back(std::move(code));
    return std::nullopt;
}

std::optional<FormatError> Parser::raw_number(std::string_view item) {
    const auto value = c_number(item);
    if (!value)
        return error(Code::BadNumber, std::string(item));
    // Zero-length levels and values above the int range are refused as durations.
    if (*value == 0 || *value > 0x7FFFFFFF)
        return error(Code::BadDuration, std::string(item));
    // Only reached in RawName, where the code opened by its "name" line is codes.back().
    remotes_.back().codes.back().raw.push_back(static_cast<std::int64_t>(*value));
    return std::nullopt;
}

std::optional<FormatError> Parser::close_raw() {
    if (mode_ != Mode::RawName)
        return std::nullopt;
    const LircCode& code = remotes_.back().codes.back();
    // A raw code must hold an odd count, pulse first and pulse last: 3 values (pulse, space,
    // pulse) pass and 4 are refused. The error names the code, not key_.
    if (code.raw.size() % 2 == 0) {
        return FormatError{
            Code::OddCount, line_, code.name,
            std::to_string(code.raw.size()) + " values: a raw code ends with a pulse"};
    }
    mode_ = Mode::RawCodes;
    return std::nullopt;
}

std::optional<FormatError> Parser::end_remote() {
    LircRemote& rem = remotes_.back();
    // Reported at the line of "begin remote", since the name can appear anywhere inside.
    if (rem.name.empty())
        return FormatError{Code::MissingField, rem.line, {}, "name"};
    if (rem.is_raw())
        return std::nullopt;
    // A parametric remote must have a codes section; a raw remote has already returned above.
    if (!codes_begun_)
        return FormatError{Code::MissingField, rem.line, rem.name, "begin codes"};
    // Masking is done once the remote is complete, so it works whatever order the lines came in.
    // With bits 16 a code 0x12345 becomes 0x2345.
    rem.pre_data &= gen_mask(rem.pre_data_bits);
    rem.post_data &= gen_mask(rem.post_data_bits);
    for (LircCode& code : rem.codes) {
        for (std::uint64_t& value : code.values)
            value &= gen_mask(rem.bits);
    }
    return std::nullopt;
}

std::optional<FormatError> Parser::line(std::vector<std::string_view> items) {
    const std::string_view key = items[0];
    // A one-word line is valid only as a raw duration after a name, such as a line holding just
    // "9000".
    if (items.size() == 1) {
        if (mode_ == Mode::RawName)
            return raw_number(key);
        return error(Code::BadStructure, std::string(key));
    }
    const std::string_view val = items[1];
    // Included files are not followed, so the whole text is refused.
    if (same(key, "include"))
        return error(Code::UnknownFormat, "include");
    if (same(key, "begin") || same(key, "end")) {
        const bool begin = same(key, "begin");
        if (same(val, "remote")) {
            if (begin) {
                // Remotes cannot nest, and a "begin remote" inside codes is refused as well.
                if (mode_ != Mode::None)
                    return error(Code::BadStructure, "begin remote");
                remotes_.emplace_back();
                remotes_.back().line = line_;
                // Reset per remote, so each remote may have its own codes section.
                codes_begun_ = false;
                mode_ = Mode::Remote;
                key_.clear();
                return std::nullopt;
            }
            if (mode_ != Mode::Remote)
                return error(Code::BadStructure, "end remote");
            mode_ = Mode::None;
            return end_remote();
        }
        if (same(val, "codes") || same(val, "raw_codes")) {
            const bool raw = same(val, "raw_codes");
            if (begin) {
                if (mode_ != Mode::Remote)
                    return error(Code::BadStructure, "begin " + std::string(val));
                if (codes_begun_)
                    return error(Code::BadStructure, "a second codes section");
                codes_begun_ = true;
                if (raw) {
                    // Any protocol flag is replaced by RAW_CODES, and other flags are kept.
                    remotes_.back().flags =
                        (remotes_.back().flags & ~flag::kProtocolMask) | flag::kRawCodes;
                }
                mode_ = raw ? Mode::RawCodes : Mode::Codes;
                return std::nullopt;
            }
            if (raw) {
                // The last raw code is checked for an odd count. close_raw returns the mode to
                // RawCodes, so the check below accepts "end raw_codes".
                if (auto bad = close_raw())
                    return bad;
            }
            if (mode_ != (raw ? Mode::RawCodes : Mode::Codes))
                return error(Code::BadStructure, "end " + std::string(val));
            mode_ = Mode::Remote;
            return std::nullopt;
        }
        // In a codes section a key may be literally named "begin" or "end", as in "begin 0x10",
        // when its value is not a section name.
        if (mode_ == Mode::Codes)
            return code_line(items);
        return error(Code::BadStructure, std::string(key) + " " + std::string(val));
    }
    switch (mode_) {
        case Mode::None:
            return std::nullopt;  // LIRC passes over such lines outside remotes
        case Mode::Remote:
            key_ = std::string(key);
            // A third word is the second value of a pair; any words after it are ignored.
            return remote_field(key, val, items.size() > 2 ? &items[2] : nullptr);
        case Mode::Codes:
            return code_line(items);
        case Mode::RawCodes:
        case Mode::RawName:
            // A new name closes the previous raw code, which must have an odd count, and opens the
            // next one.
            if (same(key, "name")) {
                if (auto bad = close_raw())
                    return bad;
                LircCode code;
                code.name = std::string(val);
                code.line = line_;
                key_ = code.name;
                remotes_.back().codes.push_back(std::move(code));
                mode_ = Mode::RawName;
                return std::nullopt;
            }
            if (mode_ == Mode::RawCodes)
                return error(Code::BadStructure, "durations before a name");
            // Every word, the first included, is a duration, up to a word starting with '#'.
            for (const std::string_view item : items) {
                if (item[0] == '#')
                    break;
                if (auto bad = raw_number(item))
                    return bad;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

FormatResult<std::vector<LircRemote>> Parser::run(std::string_view text) {
    for (const std::string_view text_line : text_lines(text)) {
        ++line_;
        // A comment starts in the first column; "#" indented in a codes
        // section is a key of that name, as in LIRC.
        auto items = words(text_line);
        // Skipped: blank lines, lines with '#' in column one, and lines whose first word starts
        // with '#' outside a codes section.
        if (items.empty() || text_line[0] == '#' || (items[0][0] == '#' && mode_ != Mode::Codes))
            continue;
        if (auto bad = line(std::move(items)))
            return *bad;
    }
    // Text that ends inside any section fails, naming the last key seen.
    if (mode_ != Mode::None)
        return FormatError{Code::BadStructure, line_, key_, "end of file inside a remote"};
    // LIRC's corrections once a file is read.
    for (LircRemote& rem : remotes_) {
        // For a REVERSE remote, pre_data, post_data and each code's first value are reversed
        // within their widths, and the flag is cleared, so the stored values are now in the order
        // Sender sends them.
        if (!rem.is_raw() && (rem.flags & flag::kReverse)) {
            if (rem.pre_data_bits > 0)
                rem.pre_data = reverse_bits(rem.pre_data, rem.pre_data_bits);
            if (rem.post_data_bits > 0)
                rem.post_data = reverse_bits(rem.post_data, rem.post_data_bits);
            for (LircCode& code : rem.codes) {
                if (!code.values.empty())
                    code.values[0] = reverse_bits(code.values[0], rem.bits);
            }
            rem.flags &= ~flag::kReverse;
        }
        const int all_bits = rem.bit_count();
        // toggle_bit numbers the bits from 1 at the most significant bit of the whole frame, so it
        // may not exceed the frame's total width.
        if (rem.toggle_bit > all_bits) {
            return FormatError{Code::OutOfRange, rem.toggle_bit_line, rem.name,
                               "toggle_bit " + std::to_string(rem.toggle_bit) + " (1 to " +
                                   std::to_string(all_bits) + ", the bits of a code)"};
        }
        if ((rem.flags & flag::kRc6) && rem.rc6_mask == 0 && rem.toggle_bit > 0)
            rem.rc6_mask = std::uint64_t{1} << (all_bits - rem.toggle_bit);
        if (rem.toggle_bit > 0) {
            if (rem.toggle_bit_mask == 0)
                rem.toggle_bit_mask = std::uint64_t{1} << (all_bits - rem.toggle_bit);
            // toggle_bit is cleared after conversion, so only the mask drives sending.
            rem.toggle_bit = 0;
        }
        if (rem.toggle_bit_mask && !rem.is_raw() && !rem.codes.empty() &&
            !rem.codes[0].values.empty()) {
            // The state is the mask bits set in the first key's first value, inverted within the
            // mask when any is set. A one-bit mask always yields 0. With mask 0x3 and the value's
            // low bits 01, the state is 0x1 ^ 0x3, which is 0x2.
            rem.toggle_bit_mask_state = rem.codes[0].values[0] & rem.toggle_bit_mask;
            if (rem.toggle_bit_mask_state)
                rem.toggle_bit_mask_state ^= rem.toggle_bit_mask;
        }
    }
    return std::move(remotes_);
}

// --- sending, as LIRC builds its send buffer

constexpr std::size_t kSendBufferSize = 256;
// A chained frame is appended to the same burst only while the gap before it is below this many
// microseconds.
constexpr std::int64_t kExactGapThreshold = 10000;

// Holds the newest level as pending so a level of the same kind can extend it: two pulses in a row
// become one. Emitted levels alternate and start with a pulse. `sum` totals what was emitted, and
// past kSendBufferSize levels further ones are dropped and too_long is set.
class SendBuffer {
  public:
    std::vector<std::int64_t> data;
    bool too_long = false;
    std::int64_t pending_pulse = 0, pending_space = 0, sum = 0;

    void add(std::int64_t v) {
        if (data.size() < kSendBufferSize) {
            sum += v;
            data.push_back(v);
        } else {
            too_long = true;
        }
    }
    // A pulse after a pulse lengthens it; otherwise the pending space is emitted first.
    void pulse(std::int64_t v) {
        if (pending_pulse > 0) {
            pending_pulse += v;
        } else {
            if (pending_space > 0) {
                add(pending_space);
                pending_space = 0;
            }
            pending_pulse = v;
        }
    }
    void space(std::int64_t v) {
        // A space before anything was sent is dropped, so the burst always starts with a pulse.
        if (data.empty() && pending_pulse == 0)
            return;  // a burst never starts low
        if (pending_space > 0) {
            pending_space += v;
        } else {
            if (pending_pulse > 0) {
                add(pending_pulse);
                pending_pulse = 0;
            }
            pending_space = v;
        }
    }
    // Only one of the two can be pending at a time, since each setter emits the other first; flush
    // emits whichever it is.
    void flush() {
        if (pending_pulse > 0) {
            add(pending_pulse);
            pending_pulse = 0;
        }
        if (pending_space > 0) {
            add(pending_space);
            pending_space = 0;
        }
    }
    // Emits a pending pulse but leaves a pending space unsent. If the count is then even the last
    // level is dropped, so the burst ends on a pulse.
    void sync() {
        if (pending_pulse > 0) {
            add(pending_pulse);
            pending_pulse = 0;
        }
        if (!data.empty() && data.size() % 2 == 0)
            data.pop_back();
    }
};

// Writes one frame of remote `r_` into `buffer`. toggle_state_ holds the press's toggle bits.
// toggle_mask_state counts frames for toggle_mask, and expand_lirc_code advances it.
class Sender {
  public:
    Sender(const LircRemote& remote, std::uint64_t toggle_state)
        : r_(remote), toggle_state_(toggle_state) {}

    SendBuffer buffer;
    int toggle_mask_state = 0;

    // Compares only the protocol field of the flags, so other flags do not affect the match.
    bool protocol_is(std::uint32_t p) const { return (r_.flags & flag::kProtocolMask) == p; }
    bool biphase() const { return protocol_is(flag::kRc5) || rc6(); }
    // A nonzero rc6_mask makes biphase coding apply even without the protocol flag.
    bool rc6() const { return protocol_is(flag::kRc6) || r_.rc6_mask != 0; }
    bool has_header() const { return r_.phead > 0 && r_.shead > 0; }

    void header() {
        if (has_header()) {
            buffer.pulse(r_.phead);
            buffer.space(r_.shead);
        }
    }
    // A foot is sent space first, then pulse.
    void foot() {
        if (r_.pfoot > 0 && r_.sfoot > 0) {
            buffer.space(r_.sfoot);
            buffer.pulse(r_.pfoot);
        }
    }
    void lead() {
        if (r_.plead != 0)
            buffer.pulse(r_.plead);
    }
    void trail() {
        if (r_.ptrail != 0)
            buffer.pulse(r_.ptrail);
    }
    // A repeat frame has no header of its own; expand_lirc_code adds one when REPEAT_HEADER is
    // set.
    void repeat_code() {
        lead();
        buffer.pulse(r_.prepeat);
        buffer.space(r_.srepeat);
        trail();
    }

    // The low `bits` bits of `value` are sent most significant first: reversing puts the first bit
    // to send in bit 0, and each step shifts right. `done` counts the frame bits already sent, so
    // masks spanning pre_data, bits and post_data line up.
    void data(std::uint64_t value, int bits, int done) {
        const int all_bits = r_.bit_count();
        value = reverse_bits(value, bits);
        if (protocol_is(flag::kRcmm)) {
            // Two bits per symbol. A field of odd width or at an odd offset sends nothing.
            if (bits % 2 || done % 2)
                return;
            for (int i = 0; i < bits; i += 2) {
                // After reversal the first bit of a pair is bit 0. The pair "01" gives value & 3
                // == 2 and sends the one timing, while "10" gives 1 and sends two.
                switch (value & 3) {
                    case 0:
                        buffer.pulse(r_.pzero);
                        buffer.space(r_.szero);
                        break;
                    case 2:
                        buffer.pulse(r_.pone);
                        buffer.space(r_.sone);
                        break;
                    case 1:
                        buffer.pulse(r_.ptwo);
                        buffer.space(r_.stwo);
                        break;
                    default:
                        buffer.pulse(r_.pthree);
                        buffer.space(r_.sthree);
                        break;
                }
                value >>= 2;
            }
            return;
        }
        if (protocol_is(flag::kXmp)) {
            if (bits % 4 || done % 4)
                return;
            for (int i = 0; i < bits; i += 4) {
                // Reversing the nibble again restores its order as written. A nibble of 5 sends a
                // pzero pulse, then a space of szero + 5 * sone.
                const auto nibble = static_cast<std::int64_t>(reverse_bits(value & 0xF, 4));
                buffer.pulse(r_.pzero);
                buffer.space(r_.szero + nibble * r_.sone);
                value >>= 4;
            }
            return;
        }
        // The mask starts at the frame bit of this field's first bit. With 32 frame bits and 16
        // done, it is bit 15.
        const int shift = all_bits - 1 - done;
        std::uint64_t mask = shift >= 0 && shift < 64 ? std::uint64_t{1} << shift : 0;
        const int toggle_bits = bits_set(r_.toggle_bit_mask);
        for (int i = 0; i < bits; ++i, mask >>= 1) {
            // Under a one-bit toggle mask the bit is set to the state's bit. Under a wider mask
            // the bit is flipped where the state has a 1.
            if (r_.toggle_bit_mask && (mask & r_.toggle_bit_mask)) {
                if (toggle_bits == 1) {
                    value &= ~std::uint64_t{1};
                    if (toggle_state_ & mask)
                        value |= 1;
                } else if (toggle_state_ & mask) {
                    value ^= 1;
                }
            }
            // toggle_mask bits are flipped on frames where toggle_mask_state is odd.
            if (r_.toggle_mask && (mask & r_.toggle_mask) && toggle_mask_state % 2)
                value ^= 1;
            if (value & 1) {
                if (biphase()) {
                    // Bits under rc6_mask are sent at double length.
                    const std::int64_t k = (mask & r_.rc6_mask) ? 2 : 1;
                    buffer.space(k * r_.sone);
                    buffer.pulse(k * r_.pone);
                } else if (protocol_is(flag::kSpaceFirst)) {
                    buffer.space(r_.sone);
                    buffer.pulse(r_.pone);
                } else {
                    buffer.pulse(r_.pone);
                    buffer.space(r_.sone);
                }
            } else {
                // A zero under rc6_mask is doubled whatever the protocol.
                if (mask & r_.rc6_mask) {
                    buffer.pulse(2 * r_.pzero);
                    buffer.space(2 * r_.szero);
                } else if (protocol_is(flag::kSpaceFirst)) {
                    buffer.space(r_.szero);
                    buffer.pulse(r_.pzero);
                } else {
                    buffer.pulse(r_.pzero);
                    buffer.space(r_.szero);
                }
            }
            value >>= 1;
        }
    }

    void code(std::uint64_t value, bool repeat) {
        // The header is left out only on repeat frames of a NO_HEAD_REP remote.
        if (!repeat || !(r_.flags & flag::kNoHeadRep))
            header();
        lead();
        if (r_.pre_data_bits > 0) {
            data(r_.pre_data, r_.pre_data_bits, 0);
            if (r_.pre_p > 0 && r_.pre_s > 0) {
                buffer.pulse(r_.pre_p);
                buffer.space(r_.pre_s);
            }
        }
        data(value, r_.bits, r_.pre_data_bits);
        if (r_.post_data_bits > 0) {
            if (r_.post_p > 0 && r_.post_s > 0) {
                buffer.pulse(r_.post_p);
                buffer.space(r_.post_s);
            }
            data(r_.post_data, r_.post_data_bits, r_.pre_data_bits + r_.bits);
        }
        trail();
        if (!repeat || !(r_.flags & flag::kNoFootRep))
            foot();
        // The first frame of a NO_HEAD_REP CONST_LENGTH remote leaves its header out of `sum`, so
        // the gap computed later as min_gap - sum is the one a headerless frame would get.
        if (!repeat && (r_.flags & flag::kNoHeadRep) && (r_.flags & flag::kConstLength))
            buffer.sum -= r_.phead + r_.shead;
    }

  private:
    const LircRemote& r_;
    std::uint64_t toggle_state_;
};

// gap2 is used only when it is nonzero and shorter. Gap 40000 with gap2 30000 gives 30000.
std::int64_t min_gap(const LircRemote& r) {
    return r.gap2 != 0 && r.gap2 < r.gap ? r.gap2 : r.gap;
}

}  // namespace

FormatResult<std::vector<LircRemote>> parse_lircd(std::string_view text) {
    // A fresh Parser each call, so no state carries from one text to the next.
    return Parser{}.run(text);
}

// One loop pass builds one frame: the repeat code when repeating and the remote has one, else a
// code value, else the raw levels. Then the trailing gap is computed, and the loop goes on only
// while a chain has more values and the gap is under kExactGapThreshold. The burst and its final
// gap are returned.
FormatResult<LircBurst> expand_lirc_code(const LircRemote& remote, const LircCode& code,
                                         const LircPress& press) {
    auto refuse = [&](std::string why) {
        return FormatError{Code::NotEncodable, code.line, code.name, std::move(why)};
    };
    const std::uint32_t protocol = remote.flags & flag::kProtocolMask;
    // These protocols are refused before anything is built.
    if (protocol == flag::kGrundig || protocol == flag::kSerial || protocol == flag::kBo)
        return refuse("LIRC does not send Grundig, B&O or serial remotes");
    if (!remote.is_raw() && remote.pzero == 0 && remote.szero == 0)
        return refuse("the remote has no timings (zero is 0 0)");
    if (!remote.is_raw() && code.values.empty())
        return refuse("the key has no code");
    // The press's toggle state chooses the toggle bits of every frame in this burst.
    Sender sender(remote, press.toggle_bit_mask_state);
    SendBuffer& buf = sender.buffer;
    // The repeat pair counts only when both halves are nonzero.
    const bool has_repeat = remote.prepeat > 0 && remote.srepeat > 0;
    bool repeat = press.repeat;
    int repeat_countdown = 0;  // LIRC's simulated sending sends no minimum repeats
    // `transmit` indexes code.values for the next frame.
    std::size_t transmit = 0;  // 0: the first value; i: values[i]
    std::int64_t remaining = 0;
    for (;;) {
        if (repeat && has_repeat) {
            if ((remote.flags & flag::kRepeatHeader) && sender.has_header())
                sender.header();
            sender.repeat_code();
        } else if (!remote.is_raw()) {
            std::uint64_t next = code.values[transmit];
            if (repeat && remote.repeat_mask)
                next ^= remote.repeat_mask;
            sender.code(next, repeat);
            if (remote.toggle_mask) {
                if (++sender.toggle_mask_state == 4)
                    sender.toggle_mask_state = 2;
            }
        } else if (buf.data.empty() && buf.pending_pulse == 0 && buf.pending_space == 0) {
            buf.data = code.raw;
            for (const std::int64_t v : code.raw)
                buf.sum += v;
        } else {
            for (const std::int64_t v : code.raw)
                buf.add(v);
        }
        buf.sync();
        if (buf.too_long)
            return refuse("the burst is longer than LIRC's send buffer");
        // Repeat frames use repeat_gap when set. CONST_LENGTH pads the frame to the minimum gap: a
        // gap of 108000 with a sum of 67500 leaves 40500, and a gap no longer than the sum is
        // refused. Otherwise the whole minimum gap follows.
        if (remote.repeat_gap > 0 && repeat && has_repeat) {
            remaining = remote.repeat_gap;
        } else if (remote.flags & flag::kConstLength) {
            if (min_gap(remote) <= buf.sum)
                return refuse("the CONST_LENGTH gap is shorter than the burst");
            remaining = min_gap(remote) - buf.sum;
        } else {
            remaining = min_gap(remote);
        }
        const bool chained = code.values.size() > 1;
        // Trace with two values and no repeat pair: pass 1 sends values[0], and transmit moves to
        // 1 with more true, so the loop continues. Pass 2 sends values[1] as a repeat, so
        // repeat_mask applies, and transmit wraps to 0 with more false, so the loop stops. With
        // XMP the wrap goes to index 1.
        if (chained) {
            ++transmit;
            if (transmit >= code.values.size())
                transmit = (remote.flags & flag::kProtocolMask) == flag::kXmp ? 1 : 0;
        }
        const bool more = chained && transmit != 0;
        if ((repeat_countdown > 0 || more) && remaining < kExactGapThreshold) {
            if (!chained || !more)
                --repeat_countdown;
            // The gap becomes a space inside the burst. `sum` restarts so the next frame's
            // CONST_LENGTH gap measures that frame alone.
            buf.space(remaining);
            buf.flush();
            buf.sum = 0;
            repeat = true;
            continue;
        }
        break;
    }
    if (buf.data.empty())
        return refuse("nothing to send");
    // A level of zero length can come from zero timings, such as a "one" pair of 0 0.
    for (const std::int64_t v : buf.data) {
        if (v <= 0)
            return refuse("a level of zero length");
    }
    return LircBurst{std::move(buf.data), remaining};
}

// Each code of each remote becomes one Signal, in file order. The burst's gap is appended as a
// final space, so a signal with a gap has an even count of levels.
FormatResult<SignalList> read_lircd(std::string_view text) {
    auto remotes = parse_lircd(text);
    if (!remotes)
        return remotes.failure();
    SignalList signals;
    for (const LircRemote& remote : *remotes) {
        LircPress press;
        // LIRC flips the toggle bits before each press it sends.
        press.toggle_bit_mask_state = remote.toggle_bit_mask_state ^ remote.toggle_bit_mask;
        for (const LircCode& code : remote.codes) {
            auto burst = expand_lirc_code(remote, code, press);
            if (!burst)
                return burst.failure();
            Signal signal;
            signal.name = code.name;
            if (remote.frequency && *remote.frequency > 0)
                signal.carrier_hz = *remote.frequency;
            if (remote.duty_cycle && *remote.duty_cycle > 0 && *remote.duty_cycle <= 100)
                signal.duty_cycle = *remote.duty_cycle / 100.0;
            for (const std::int64_t d : burst->durations)
                signal.durations_us.push_back(static_cast<double>(d));
            if (burst->gap > 0)
                signal.durations_us.push_back(static_cast<double>(burst->gap));
            // Levels LIRC adds up (a pulse after a pulse) may pass the limit.
            if (auto bad = check_durations(signal, code.line))
                return *bad;
            signals.push_back(std::move(signal));
        }
    }
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

}  // namespace lumivex

namespace lumivex {

namespace {

// The bits of a frame in the order they are sent. LIRC's code is the same
// bits read with the first one sent as the most significant.
class SentBits {
  public:
    // The low `count` bits of `value`, least significant first; a value wider
    // than `count` bits does not fit the frame.
    SentBits& lsb(std::uint64_t value, int count) {
        // Any bit of `value` above `count` marks the whole frame as not fitting, while put still
        // adds the low bits.
        fits_ = fits_ && (value & ~gen_mask(count)) == 0;
        return put(value, count);
    }
    // The same, most significant first.
    SentBits& msb(std::uint64_t value, int count) {
        fits_ = fits_ && (value & ~gen_mask(count)) == 0;
        return put(reverse_bits(value, count), count);
    }
    // The low `count` bits of `value` inverted, least significant first (a check).
    SentBits& inverse(std::uint64_t value, int count) { return put(~value, count); }
    // A field that must fit, given or not.
    SentBits& require(bool given) {
        // Marks the frame as not fitting when a required field is missing or out of range, such as
        // a command outside the allowed span.
        fits_ = fits_ && given;
        return *this;
    }

    std::uint64_t sent() const { return sent_; }  // bit i: the i-th bit sent
    int count() const { return count_; }
    bool fits() const { return fits_; }
    // With first sent as most significant: lsb(0b01, 2) sends 1 then 0, and code() returns 0b10.
    std::uint64_t code() const { return reverse_bits(sent_, count_); }

  private:
    SentBits& put(std::uint64_t value, int count) {
        // The bits go in just above those already sent.
        sent_ |= (value & gen_mask(count)) << count_;
        count_ += count;
        return *this;
    }

    std::uint64_t sent_ = 0;
    int count_ = 0;
    bool fits_ = true;
};

// What a key sends: one code, or a frame and its twin sent while the key is held.
using KeyCodes = std::vector<std::uint64_t>;

KeyCodes code_of(const SentBits& bits) {
    // An empty KeyCodes makes write_parametric give up on the whole remote.
    return bits.fits() ? KeyCodes{bits.code()} : KeyCodes{};
}

// RC6 as LIRC writes it: a one is sent space first, so the code holds the
// frame's bits inverted.
KeyCodes rc6_code_of(const SentBits& bits) {
    // The code is inverted within the frame's width only; with 3 bits, 0b101 becomes 0b010.
    return bits.fits() ? KeyCodes{~bits.code() & gen_mask(bits.count())} : KeyCodes{};
}

struct LevelPair {
    std::int64_t pulse = 0, space = 0;
};

// The timings a group of protocols is written with.
struct LircTiming {
    // Written verbatim as the remote's flags line.
    const char* flags;
    double carrier_hz;  // when no signal knows its own
    LevelPair header, one, zero;
    std::int64_t plead = 0, ptrail = 0;
    LevelPair pre;  // a pair after pre_data: the frame's sync (needs one pre_data for all keys)
    std::int64_t gap = 0;
    // Written as min_repeat only when above 0.
    int min_repeat = 0;
};

// Members in order: flags, carrier, header, one, zero, plead, ptrail, pre, gap, min_repeat.
// Members left out are 0.
constexpr LircTiming kNecTiming{
    "SPACE_ENC|CONST_LENGTH", 38000, {9000, 4500}, {563, 1687}, {563, 562}, 0, 563, {}, 108000};
constexpr LircTiming kSamsungTiming{
    "SPACE_ENC|CONST_LENGTH", 38000, {4500, 4500}, {560, 1690}, {560, 560}, 0, 560, {}, 108000};
// A pre pair is written only after pre_data, so remotes of this timing need a shared leading part.
constexpr LircTiming kSamsung36Timing{"SPACE_ENC", 38000, {4500, 4500}, {500, 1500}, {500, 500},
                                      0,           500,   {500, 4500},  59000};
constexpr LircTiming kJvcTiming{
    "SPACE_ENC|NO_HEAD_REP", 38000, {8400, 4200}, {525, 1575}, {525, 525}, 0, 525, {}, 23625};
constexpr LircTiming kProtonTiming{"SPACE_ENC|CONST_LENGTH",
                                   38000,
                                   {8000, 4000},
                                   {500, 1500},
                                   {500, 500},
                                   0,
                                   500,
                                   {500, 4000},
                                   63000};
constexpr LircTiming kKaseikyoTiming{"SPACE_ENC", 36700, {3456, 1728}, {432, 1296}, {432, 432},
                                     0,           432,   {},           74736};
constexpr LircTiming kRcaTiming{"SPACE_ENC", 56000, {4000, 4000}, {500, 2000}, {500, 1000},
                                0,           500,   {},           8000};
// An empty header pair means no header line is written.
constexpr LircTiming kDenonTiming{"SPACE_ENC", 38000, {}, {264, 1848}, {264, 792},
                                  0,           264,   {}, 43560};
constexpr LircTiming kSircTiming{
    "SPACE_ENC|CONST_LENGTH", 40000, {2400, 600}, {1200, 600}, {600, 600}, 0, 0, {}, 45000, 2};
constexpr LircTiming kRc5Timing{
    "RC5|CONST_LENGTH", 36000, {}, {889, 889}, {889, 889}, 889, 0, {}, 113792};
constexpr LircTiming kRc6Timing{
    "RC6|CONST_LENGTH", 36000, {2667, 889}, {444, 444}, {444, 444}, 0, 0, {}, 107000};
constexpr LircTiming kPanasonicOldTiming{"SPACE_ENC", 57600, {3332, 3332}, {833, 2499}, {833, 833},
                                         0,           833,   {},           44000};
constexpr LircTiming kThomsonTiming{
    "SPACE_ENC|CONST_LENGTH", 33000, {}, {500, 4500}, {500, 2000}, 0, 500, {}, 80000};
constexpr LircTiming kRecs80Timing{"SPACE_ENC", 38000, {}, {158, 7432}, {158, 4902},
                                   0,           158,   {}, 45000};

using Fields = ProtocolFields;

// A protocol written as a parametric remote. Keys of protocols with the same
// timing and bit count may share one remote (NEC and NECext, RC5 and RC5X).
struct LircProtocol {
    std::string_view name;
    const LircTiming* timing;
    int bits;       // of the whole frame
    int pre_bits;   // first bits written as pre_data when every key shares them
    int post_bits;  // last bits written as post_data when every key shares them
    std::uint64_t toggle_bit_mask, rc6_mask;  // over the whole frame
    KeyCodes (*codes)(const Fields&);         // nothing when the fields do not fit
};

// The Denon frame and its twin (command and the two last bits inverted),
// which Sharp and Denon remotes send in turn while a key is held.
KeyCodes denon_codes(const Fields& f, std::uint64_t kind) {
    // The twin has the command inverted and the last two bits XORed with 3: kind 1 becomes 2. Only
    // the frame is checked for fit, since the twin is built from the same fields.
    SentBits frame, twin;
    frame.lsb(f.address, 5).lsb(f.command, 8).lsb(kind, 2);
    twin.lsb(f.address, 5).inverse(f.command, 8).lsb(kind ^ 3, 2);
    if (!frame.fits())
        return {};
    return {frame.code(), twin.code()};
}

KeyCodes sirc_codes(const Fields& f, int address_bits) {
    // 7 command bits, then the address, both least significant first.
    return code_of(SentBits().lsb(f.command, 7).lsb(f.address, address_bits));
}

// RC5 and RC5X: the second start bit is the inverted seventh command bit.
KeyCodes rc5_codes(const Fields& f, std::uint64_t first, std::uint64_t last) {
    SentBits bits;
    // The first sent bit is bit 6 of the command, inverted. Command 5 (bit 6 clear) sends 1 first.
    // Command 70 (bit 6 set) sends 0, then 70's low six bits, 6, at the end.
    bits.require(f.command >= first && f.command <= last);
    bits.msb((~f.command >> 6) & 1, 1).msb(0, 1).msb(f.address, 5).msb(f.command & 0x3F, 6);
    return code_of(bits);
}

// RC6 mode 6, 32 bits (MCE): the OEM code (vendor << 8 | sub-device) comes
// in the signal's extra field.
KeyCodes rc6_mode6_codes(const Fields& f, bool mce) {
    // The extra field must be present. The MCE form requires the vendor byte oem >> 8 to equal
    // 0x80, and the other form requires it to differ.
    const std::uint64_t oem = f.extra.value_or(0);
    SentBits bits;
    bits.require(f.extra.has_value() && (!mce || oem >> 8 == 0x80) && (mce || oem >> 8 != 0x80));
    // 1 + 3 + 1 + 16 + 1 + 7 + 8 bits, 37 in all, with the mode 6 in the three bits after the
    // leader.
    bits.msb(1, 1).msb(6, 3).msb(0, 1).msb(oem, 16).msb(0, 1).msb(f.address, 7).msb(f.command, 8);
    return rc6_code_of(bits);
}

// The frames most pulse-distance protocols send, fields least significant
// bit first: address then command; each followed by its inverse; or both,
// then both inverted.
KeyCodes plain_codes(const Fields& f, int address_bits, int command_bits) {
    return code_of(SentBits().lsb(f.address, address_bits).lsb(f.command, command_bits));
}

// Address, its inverse, command, its inverse. With 8 and 8 bits that is a 32-bit frame. The
// inverses cannot make the frame fail to fit.
KeyCodes each_inverted_codes(const Fields& f, int address_bits, int command_bits) {
    SentBits bits;
    bits.lsb(f.address, address_bits).inverse(f.address, address_bits);
    return code_of(bits.lsb(f.command, command_bits).inverse(f.command, command_bits));
}

KeyCodes both_inverted_codes(const Fields& f, int address_bits, int command_bits) {
    SentBits bits;
    bits.lsb(f.address, address_bits).lsb(f.command, command_bits);
    return code_of(bits.inverse(f.address, address_bits).inverse(f.command, command_bits));
}

// Kaseikyo's address: id << 24 | vendor << 8 | genre1 << 4 | genre2.
KeyCodes kaseikyo_codes(const Fields& f) {
    // The vendor is bits 8 to 23 of the address. Its parity nibble is the XOR of its two bytes
    // folded again into four bits.
    const std::uint64_t vendor = (f.address >> 8) & 0xFFFF;
    const std::uint64_t folded = (vendor ^ (vendor >> 8)) & 0xFF;
    SentBits bits;
    bits.lsb(vendor, 16).lsb((folded ^ (folded >> 4)) & 0xF, 4);
    // Both genres are masked to four bits and always fit. The command (10 bits) and the id
    // (address >> 24, 2 bits) must fit.
    bits.lsb((f.address >> 4) & 0xF, 4).lsb(f.address & 0xF, 4).lsb(f.command, 10);
    bits.lsb(f.address >> 24, 2);
    const std::uint64_t s = bits.sent();
    // The check byte is the XOR of sent bytes 2, 3 and 4, taken from `sent()` before it is
    // appended, making 48 bits.
    return code_of(bits.lsb(((s >> 16) ^ (s >> 24) ^ (s >> 32)) & 0xFF, 8));
}

// Each entry gives name, timing, frame bits, bits that may go to pre_data and post_data,
// toggle_bit_mask, rc6_mask and the code builder. Keys may share one remote only when their
// entries point to the same timing and have the same frame bits.
const LircProtocol kLircProtocols[] = {
    {"NEC", &kNecTiming, 32, 16, 0, 0, 0,
     [](const Fields& f) { return each_inverted_codes(f, 8, 8); }},
    {"NECext", &kNecTiming, 32, 16, 0, 0, 0,
     [](const Fields& f) { return plain_codes(f, 16, 16); }},
    {"NEC42", &kNecTiming, 42, 26, 0, 0, 0,
     [](const Fields& f) { return each_inverted_codes(f, 13, 8); }},
    {"NEC42ext", &kNecTiming, 42, 26, 0, 0, 0,
     [](const Fields& f) { return plain_codes(f, 26, 16); }},
    {"Samsung32", &kSamsungTiming, 32, 16, 0, 0, 0,
     [](const Fields& f) {
         // The address is sent twice, then the command and its inverse.
         return code_of(SentBits()
                            .lsb(f.address, 8)
                            .lsb(f.address, 8)
                            .lsb(f.command, 8)
                            .inverse(f.command, 8));
     }},
    // The sub-device comes in the signal's extra field.
    {"Samsung36", &kSamsung36Timing, 36, 16, 0, 0, 0,
     [](const Fields& f) {
         // The extra field must be present; without it the key is not written parametrically.
         return code_of(SentBits()
                            .require(f.extra.has_value())
                            .lsb(f.address, 16)
                            .lsb(f.extra.value_or(0), 4)
                            .lsb(f.command, 8)
                            .inverse(f.command, 8));
     }},
    {"JVC", &kJvcTiming, 16, 8, 0, 0, 0, [](const Fields& f) { return plain_codes(f, 8, 8); }},
    {"Proton", &kProtonTiming, 16, 8, 0, 0, 0,
     [](const Fields& f) { return plain_codes(f, 8, 8); }},
    {"Kaseikyo", &kKaseikyoTiming, 48, 24, 0, 0, 0, kaseikyo_codes},
    {"RCA", &kRcaTiming, 24, 0, 0, 0, 0,
     [](const Fields& f) { return both_inverted_codes(f, 4, 8); }},
    {"Denon", &kDenonTiming, 15, 5, 0, 0, 0, [](const Fields& f) { return denon_codes(f, 0); }},
    {"Sharp", &kDenonTiming, 15, 5, 0, 0, 0, [](const Fields& f) { return denon_codes(f, 1); }},
    {"SIRC", &kSircTiming, 12, 0, 5, 0, 0, [](const Fields& f) { return sirc_codes(f, 5); }},
    {"SIRC15", &kSircTiming, 15, 0, 8, 0, 0, [](const Fields& f) { return sirc_codes(f, 8); }},
    {"SIRC20", &kSircTiming, 20, 0, 13, 0, 0, [](const Fields& f) { return sirc_codes(f, 13); }},
    {"Panasonic_Old", &kPanasonicOldTiming, 22, 0, 0, 0, 0,
     [](const Fields& f) { return both_inverted_codes(f, 5, 6); }},
    // Toggle bits as LIRC flips them.
    {"Thomson", &kThomsonTiming, 12, 5, 0, 0x80, 0,
     [](const Fields& f) {
         // The toggle mask 0x80 in 12 bits is bit 7, the fifth bit sent (12 - 1 - 7 = 4), which is
         // the msb(0, 1) slot.
         return code_of(SentBits().msb(f.address, 4).msb(0, 1).msb(f.command, 7));
     }},
    {"RECS80", &kRecs80Timing, 11, 5, 0, 0x200, 0,
     [](const Fields& f) {
         // The toggle mask 0x200 in 11 bits is bit 9, the second bit sent, again the fixed 0 slot.
         return code_of(SentBits().msb(1, 1).msb(0, 1).msb(f.address, 3).msb(f.command, 6));
     }},
    {"RC5", &kRc5Timing, 13, 7, 0, 0x800, 0, [](const Fields& f) { return rc5_codes(f, 0, 63); }},
    {"RC5X", &kRc5Timing, 13, 7, 0, 0x800, 0,
     [](const Fields& f) { return rc5_codes(f, 64, 127); }},
    {"RC6", &kRc6Timing, 21, 13, 0, 0x10000, 0x10000,
     [](const Fields& f) {
         // The toggle mask 0x10000 in 21 bits is sent bit 4, the single 0 after the three mode
         // bits.
         return rc6_code_of(
             SentBits().msb(1, 1).msb(0, 3).msb(0, 1).msb(f.address, 8).msb(f.command, 8));
     }},
    {"RC6-6-32", &kRc6Timing, 37, 21, 0, 0x8000, std::uint64_t{1} << 32,
     [](const Fields& f) { return rc6_mode6_codes(f, false); }},
    {"MCE", &kRc6Timing, 37, 21, 0, 0x8000, std::uint64_t{1} << 32,
     [](const Fields& f) { return rc6_mode6_codes(f, true); }},
};

// An exact, case-sensitive name match; null when no entry has that name.
const LircProtocol* lirc_protocol(std::string_view name) {
    for (const LircProtocol& p : kLircProtocols) {
        if (name == p.name)
            return &p;
    }
    return nullptr;
}

// A key name as one word of one line: blanks, control characters and '#'
// become '_', and a name LIRC reads as a directive gets a '_' after it.
std::string key_name(const Signal& signal, std::size_t index) {
    std::string name = one_line_name(signal.name);
    // A signal with no name is named by its 1-based position, as in KEY_3.
    if (name.empty())
        name = "KEY_" + std::to_string(index);
    for (char& c : name) {
        if (c == ' ' || c == '#')
            c = '_';
    }
    // Parser::line refuses any line whose first word is "include", case ignored. "Include" is
    // therefore written as "Include_" so it reads back as a key.
    if (same(name, "include"))
        name += '_';
    return name;
}

std::string hex_code(std::uint64_t value, int bits) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text;
    // One hex digit per started nibble, upper case: value 0x2F with 10 bits gives "0x02F". Bits 0
    // gives "0x" alone.
    for (int i = (bits + 3) / 4 - 1; i >= 0; --i)
        text += kDigits[(value >> (4 * i)) & 0xF];
    return "0x" + text;
}

// The start of a remote; the carrier of the first signal that knows it, else
// `fallback` (none: the default, said in a comment).
std::string remote_header(const LircdWriteOptions& options, const SignalList& signals,
                          std::optional<double> fallback = std::nullopt,
                          const std::string& remote_name = {}) {
    std::string out = "# written by Lumivex\n";
    std::optional<double> carrier;
    for (const Signal& s : signals) {
        // The first signal with a positive carrier decides for the whole remote. Otherwise
        // `fallback` applies, and failing that kDefaultCarrierHz, with a comment line saying so.
        if (s.carrier_hz && *s.carrier_hz > 0) {
            carrier = s.carrier_hz;
            break;
        }
    }
    if (!carrier && !fallback)
        out += "# carrier not known: 38 kHz written\n";
    out += "\nbegin remote\n\n  name  " +
           (remote_name.empty() ? options.remote_name : remote_name) + "\n";
    out += "  frequency    " +
           std::to_string(std::llround(carrier.value_or(fallback.value_or(kDefaultCarrierHz)))) +
           "\n";
    return out;
}

// "  key          value": values in one column where the key leaves room.
std::string value_line(const char* key, const std::string& value) {
    std::string out(2, ' ');
    out += key;
    // Values start in column 15. "  bits" is padded to 15 characters, while "  pre_data_bits" is
    // already 15 and gets one space.
    out.resize(std::max<std::size_t>(15, out.size() + 1), ' ');
    out += value;
    out += '\n';
    return out;
}

std::string pair_line(const char* key, LevelPair pair) {
    return value_line(key, std::to_string(pair.pulse) + " " + std::to_string(pair.space));
}

// The number of leading (`pre`) or trailing bits every code shares, or 0.
int shared_bits(const std::vector<KeyCodes>& codes, int bits, int part, bool leading) {
    // All or nothing: `part` is returned only if every value of every key has the same top
    // (leading) or bottom bits; otherwise 0. codes and codes[0] must not be empty.
    if (part <= 0)
        return 0;
    const int shift = leading ? bits - part : 0;
    const std::uint64_t first = (codes[0][0] >> shift) & gen_mask(part);
    for (const KeyCodes& key : codes) {
        for (const std::uint64_t c : key) {
            if (((c >> shift) & gen_mask(part)) != first)
                return 0;
        }
    }
    return part;
}

// Every key expands, and names the protocol and fields it was written from.
bool sends_the_same(const std::string& text, const std::vector<Fields>& fields,
                    const ProtocolIdentifier& identify) {
    // The written text is read back: it must parse, and its signal count must match. With no
    // identifier, that is enough. Otherwise each signal must identify as the same protocol,
    // address and command; the extra field is not compared.
    auto read = read_lircd(text);
    if (!read || read->size() != fields.size())
        return false;
    if (!identify)
        return true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto found = identify((*read)[i]);
        if (!found || found->protocol != fields[i].protocol ||
            found->address != fields[i].address || found->command != fields[i].command)
            return false;
    }
    return true;
}

// Every signal needs protocol fields, its own or found by options.identify. All protocols must be
// in the table with the first one's timing and frame width, and each key's fields must fit. On any
// failure nullopt is returned and write_lircd falls back to raw codes.
std::optional<std::string> write_parametric(const SignalList& signals,
                                            const LircdWriteOptions& options) {
    std::vector<Fields> fields;
    for (const Signal& signal : signals) {
        auto found = signal.protocol    ? signal.protocol
                     : options.identify ? options.identify(signal)
                                        : std::nullopt;
        if (!found)
            return std::nullopt;
        fields.push_back(*found);
    }
    // `fields` is not empty, because write_lircd refuses an empty list before calling.
    const LircProtocol* first = lirc_protocol(fields[0].protocol);
    if (!first)
        return std::nullopt;
    std::vector<KeyCodes> codes;
    for (const Fields& f : fields) {
        const LircProtocol* p = lirc_protocol(f.protocol);
        if (!p || p->timing != first->timing || p->bits != first->bits)
            return std::nullopt;
        codes.push_back(p->codes(f));
        if (codes.back().empty())
            return std::nullopt;
    }
    const LircTiming& t = *first->timing;
    const int all = first->bits;
    const int pre = shared_bits(codes, all, first->pre_bits, true);
    const int post = shared_bits(codes, all, first->post_bits, false);
    // A timing with a pre pair needs pre_data, so unshared leading bits make it unwritable.
    if (t.pre.pulse > 0 && pre == 0)
        return std::nullopt;  // the sync pair follows pre_data
    // A 32-bit frame with 16 shared leading bits leaves 16 bits per key.
    const int bits = all - pre - post;

    std::string out = remote_header(options, signals, t.carrier_hz);
    out += value_line("bits", std::to_string(bits));
    out += value_line("flags", t.flags);
    out += value_line("eps", "30") + value_line("aeps", "100") + "\n";
    if (t.header.pulse > 0)
        out += pair_line("header", t.header);
    out += pair_line("one", t.one) + pair_line("zero", t.zero);
    if (t.plead > 0)
        out += value_line("plead", std::to_string(t.plead));
    if (t.ptrail > 0)
        out += value_line("ptrail", std::to_string(t.ptrail));
    if (pre > 0) {
        out += value_line("pre_data_bits", std::to_string(pre));
        out += value_line("pre_data", hex_code(codes[0][0] >> (all - pre), pre));
    }
    if (t.pre.pulse > 0)
        out += pair_line("pre", t.pre);
    if (post > 0) {
        out += value_line("post_data_bits", std::to_string(post));
        out += value_line("post_data", hex_code(codes[0][0] & gen_mask(post), post));
    }
    out += value_line("gap", std::to_string(t.gap));
    if (t.min_repeat > 0)
        out += value_line("min_repeat", std::to_string(t.min_repeat));
    if (first->toggle_bit_mask)
        out += value_line("toggle_bit_mask",
                          hex_code(first->toggle_bit_mask, std::bit_width(first->toggle_bit_mask)));
    if (first->rc6_mask)
        out += value_line("rc6_mask", hex_code(first->rc6_mask, std::bit_width(first->rc6_mask)));
    out += "\n  begin codes\n";
    for (std::size_t i = 0; i < signals.size(); ++i) {
        out += "    " + key_name(signals[i], i + 1);
        for (const std::uint64_t c : codes[i]) {
            out += ' ';
            // Each value drops its post_data bits and keeps `bits`. With 32 frame bits and 16 pre
            // bits, 0x20DF10EF becomes 0x10EF.
            out += hex_code((c >> post) & gen_mask(bits), bits);
        }
        out += "\n";
    }
    out += "  end codes\n\nend remote\n";
    // The text is kept only if it reads back as the same keys.
    if (!sends_the_same(out, fields, options.identify))
        return std::nullopt;
    return out;
}

}  // namespace

bool lircd_writes_parametric(std::string_view protocol) {
    return lirc_protocol(protocol) != nullptr;
}

FormatResult<std::string> write_lircd(const SignalList& signals, const LircdWriteOptions& options) {
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    // The parametric form is tried first; raw codes are written only when it fails.
    if (auto text = write_parametric(signals, options))
        return *text;
    if (auto missing = require_durations(signals))
        return *missing;
    // A raw code ends high; the low after it is the gap, which LIRC keeps
    // per remote. Keys in a row with the same gap share a remote; a key with
    // another gap starts the next one (lumivex, lumivex_2, ...), so every key
    // reads back with its own. A key ending high joins the remote before it.
    struct Run {
        // Signals [first, end) form one remote; `gap` is their shared gap once one is known.
        std::size_t first = 0, end = 0;
        std::optional<long long> gap;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const Signal& signal = signals[i];
        if (auto bad = check_durations(signal))
            return *bad;
        std::optional<long long> gap;
        // An even count ends with a space, which is taken as the gap.
        if (signal.durations_us.size() % 2 == 0)
            gap = whole_us(signal.durations_us.back());
        // A run breaks only when both gaps are known and differ; a run with no gap takes the first
        // one it meets. Gaps none, 40000, 40000, 50000 give two remotes: the first three keys at
        // 40000, then the last at 50000.
        if (runs.empty() || (gap && runs.back().gap && *gap != *runs.back().gap)) {
            runs.push_back(Run{i, i, gap});
        } else if (gap && !runs.back().gap) {
            runs.back().gap = gap;
        }
        runs.back().end = i + 1;
    }
    std::string out;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const SignalList run_signals(signals.begin() + static_cast<std::ptrdiff_t>(run.first),
                                     signals.begin() + static_cast<std::ptrdiff_t>(run.end));
        if (r > 0)
            out += "\n";
        out += remote_header(
            options, run_signals, std::nullopt,
            r == 0 ? options.remote_name : options.remote_name + "_" + std::to_string(r + 1));
        out += "  flags RAW_CODES\n  eps          30\n  aeps         100\n";
        // A run where no key had a gap uses kLircdDefaultGapUs.
        out += "  gap          " + std::to_string(run.gap.value_or(whole_us(kLircdDefaultGapUs))) +
               "\n\n  begin raw_codes\n";
        for (std::size_t i = run.first; i < run.end; ++i) {
            const auto& d = signals[i].durations_us;
            // The trailing gap is left out, so each raw code has the odd count close_raw requires
            // when it is read back.
            const std::size_t count = d.size() % 2 == 0 ? d.size() - 1 : d.size();
            out += "\n    name " + key_name(signals[i], i + 1);
            for (std::size_t k = 0; k < count; ++k)
                out += (k % 6 == 0 ? "\n      " : " ") + std::to_string(whole_us(d[k]));
            out += "\n";
        }
        out += "\n  end raw_codes\n\nend remote\n";
    }
    return out;
}

}  // namespace lumivex
