// lircd.conf reading: the parser of remote definitions, and the expansion of
// a key into the durations LIRC sends for one press.
#include "core/formats/lircd.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/formats/lircd_bits.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;
namespace flag = lirc_flag;
using lircd::gen_mask;
using lircd::reverse_bits;
using lircd::same;

// --- numbers as LIRC reads them (C notation: 0x.., 0.., decimal)

std::optional<std::uint64_t> c_number(std::string_view text) {
    // Signs are refused before strtoull sees the text, because strtoull would accept a leading
    // minus and wrap it to a huge unsigned value; so "-1" fails instead of becoming 2^64-1.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    // strtoull needs a NUL-terminated string, and a string_view need not end in one, so the word
    // is copied first.
    const std::string copy(text);
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen below can only come from this call.
    errno = 0;
    // Base 0 reads C notation: "0x1F" is 31, "017" is 15, "17" is 17.
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 0);
    // Trailing characters refuse the word ("12ab" fails), and a value past 64 bits gives ERANGE
    // and fails rather than being saturated.
    if (errno == ERANGE || *end != '\0')
        return std::nullopt;
    return value;
}

// One spelling of a flag word and the bit it sets; two spellings may share a bit, as RC5 and
// SHIFT_ENC do.
struct FlagName {
    const char* name;
    std::uint32_t bit;
};

// Searched word by word, ignoring case, by remote_field when it reads a flags line.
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

// Counts the set bits, so that data() can tell a single toggle bit from a wider toggle_bit_mask;
// 0x8000 gives 1, 0x3 gives 2.
int bits_set(std::uint64_t data) {
    int n = 0;
    for (; data; data >>= 1)
        n += static_cast<int>(data & 1);
    return n;
}

// The remote parameters one key sets: which field, and whether it takes a pair.
struct Field {
    // Only the member pointers that match `kind` are set: kind 0 uses `integer`, 1 uses
    // `duration`, 2 uses `code`, 4 uses `duration` and `second`.
    const char* name;
    int kind;  // 0: int, 1: duration, 2: code, 3: u32, 4: pair of durations
    std::int64_t LircRemote::*duration = nullptr;
    std::int64_t LircRemote::*second = nullptr;
    int LircRemote::*integer = nullptr;
    std::uint64_t LircRemote::*code = nullptr;
};

// Looked up by remote_field after name, driver, serial_mode, flags, gap, frequency, duty_cycle and
// baud; repeat_bit writes the same member as toggle_bit.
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

// A line-by-line state machine over the text; line_ counts lines from 1, and key_ holds the last
// field or key seen, so that error() names where a failure happened.
class Parser {
  public:
    FormatResult<std::vector<LircRemote>> run(std::string_view text);

  private:
    // None is outside any remote, Remote is between begin remote and a codes section, Codes is
    // inside begin codes, RawCodes is inside begin raw_codes before any key name, and RawName is
    // while a raw key's durations are collected.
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
    // Allows one codes or raw_codes section per remote, and end_remote requires it for a
    // parametric remote.
    bool codes_begun_ = false;
    int line_ = 0;
    std::string key_;
};

// Applies one key-value line inside a remote to the last remote begun; returns nothing on success,
// or the error that stops parsing.
std::optional<FormatError> Parser::remote_field(std::string_view key, std::string_view val,
                                                const std::string_view* val2) {
    LircRemote& rem = remotes_.back();
    if (same(key, "name")) {
        rem.name = std::string(val);
        return std::nullopt;
    }
    // Accepted and dropped: nothing later reads them.
    if (same(key, "driver") || same(key, "serial_mode"))
        return std::nullopt;
    // A flags value such as "SPACE_ENC|CONST_LENGTH" is split on '|' and each word is looked up,
    // giving 0x0010|0x4000 = 0x4010. Two protocol words on one line, such as "RC5|RC6", are
    // refused. An empty word, as after a trailing '|', matches nothing and is refused. The result
    // is ORed into what the remote already has.
    if (same(key, "flags")) {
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
    const std::string duration_range = "0 to " + std::to_string(kMaxDuration) + " µs";
    // gap takes one or two values. The second goes to gap2, which min_gap prefers when it is
    // nonzero and smaller.
    if (same(key, "gap")) {
        const auto a = number(val);
        if (!a)
            return error(Code::BadNumber, std::string(val));
        if (*a > kMaxDuration)
            return out_of_range(val, duration_range);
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
    // baud is parsed so that a bad number still fails, but it is not stored.
    if (same(key, "frequency") || same(key, "duty_cycle") || same(key, "baud")) {
        const auto a = number(val);
        if (!a)
            return error(Code::BadNumber, std::string(val));
        if (same(key, "frequency")) {
            // The carrier must pass valid_carrier, so an unusable frequency is refused here rather
            // than when the signal is built.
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
    // The first entry whose name matches, ignoring case, decides how the value is read.
    for (const Field& field : kFields) {
        if (!same(key, field.name))
            continue;
        // A pair such as "header 9000" without its second value is refused before either value is
        // stored.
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
                const std::uint64_t max = bit_field ? 64 : 0x7FFFFFFF;
                if (*a > max)
                    return out_of_range(val, "0 to " + std::to_string(max));
                // toggle_bit_line keeps this line so that run() can report a toggle_bit beyond the
                // frame once all bit counts are known.
                rem.*field.integer = static_cast<int>(*a);
                if (field.integer == &LircRemote::toggle_bit)
                    rem.toggle_bit_line = line_;
                // The total is checked after each bit field, so "bits 40" followed by
                // "pre_data_bits 32" fails on the second line: 72 > 64.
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
            // Codes are stored as written; end_remote cuts pre_data and post_data to their bit
            // counts.
            case 2:
                rem.*field.code = *a;
                break;
            // Both durations of a pair are checked before either is stored, so a refused pair
            // leaves the remote's earlier values in place.
            default: {
                const auto b = number(*val2);
                if (!b)
                    return error(Code::BadNumber, std::string(*val2));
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
    // An unknown key inside a remote stops parsing instead of being passed over.
    return error(Code::UnknownField, std::string(key));
}

// Reads one "name value value ..." line of a codes section into a new key of the last remote.
// Values after the first make a multi-value key, which expand_lirc_code sends as chained frames. A
// word starting with '#' ends the line as a comment, and a bad value is reported as BadHex.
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
    remotes_.back().codes.push_back(std::move(code));
    return std::nullopt;
}

// A raw duration must be 1 to 0x7FFFFFFF µs; 0 and larger values are refused. It is appended to
// the last key of the last remote, which exists because this is called only while a raw key is
// being collected.
std::optional<FormatError> Parser::raw_number(std::string_view item) {
    const auto value = c_number(item);
    if (!value)
        return error(Code::BadNumber, std::string(item));
    if (*value == 0 || *value > 0x7FFFFFFF)
        return error(Code::BadDuration, std::string(item));
    remotes_.back().codes.back().raw.push_back(static_cast<std::int64_t>(*value));
    return std::nullopt;
}

// Ends the raw key being collected and checks that its count is odd (pulse, space, ..., pulse): 3
// values pass, 4 fail. It then waits for the next name. Outside RawName there is no open key, so
// nothing is checked.
std::optional<FormatError> Parser::close_raw() {
    if (mode_ != Mode::RawName)
        return std::nullopt;
    const LircCode& code = remotes_.back().codes.back();
    if (code.raw.size() % 2 == 0) {
        return FormatError{
            Code::OddCount, line_, code.name,
            std::to_string(code.raw.size()) + " values: a raw code ends with a pulse"};
    }
    mode_ = Mode::RawCodes;
    return std::nullopt;
}

// Runs at "end remote". A name is required, and a raw remote needs nothing more. A parametric
// remote needs a codes section; then pre_data, post_data and every value are cut to their bit
// counts, so with bits 16 a code of 0x12345 keeps 0x2345.
std::optional<FormatError> Parser::end_remote() {
    LircRemote& rem = remotes_.back();
    if (rem.name.empty())
        return FormatError{Code::MissingField, rem.line, {}, "name"};
    if (rem.is_raw())
        return std::nullopt;
    if (!codes_begun_)
        return FormatError{Code::MissingField, rem.line, rem.name, "begin codes"};
    rem.pre_data &= gen_mask(rem.pre_data_bits);
    rem.post_data &= gen_mask(rem.post_data_bits);
    for (LircCode& code : rem.codes) {
        for (std::uint64_t& value : code.values)
            value &= gen_mask(rem.bits);
    }
    return std::nullopt;
}

// Order matters: lone words, include, begin/end lines, and only then the line as a field, key or
// duration, depending on mode_.
std::optional<FormatError> Parser::line(std::vector<std::string_view> items) {
    const std::string_view key = items[0];
    // A line with one word is a raw duration only while a raw key is being collected, for example
    // "560" after "name POWER".
    if (items.size() == 1) {
        if (mode_ == Mode::RawName)
            return raw_number(key);
        return error(Code::BadStructure, std::string(key));
    }
    const std::string_view val = items[1];
    // Only the one text given is read, so a file that includes another is refused.
    if (same(key, "include"))
        return error(Code::UnknownFormat, "include");
    if (same(key, "begin") || same(key, "end")) {
        const bool begin = same(key, "begin");
        if (same(val, "remote")) {
            if (begin) {
                if (mode_ != Mode::None)
                    return error(Code::BadStructure, "begin remote");
                remotes_.emplace_back();
                remotes_.back().line = line_;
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
                // begin raw_codes replaces the protocol bits with RAW_CODES and keeps the other
                // flags, so is_raw() holds even if the flags line named SPACE_ENC.
                if (raw) {
                    remotes_.back().flags =
                        (remotes_.back().flags & ~flag::kProtocolMask) | flag::kRawCodes;
                }
                mode_ = raw ? Mode::RawCodes : Mode::Codes;
                return std::nullopt;
            }
            // The last raw key is closed before the section ends, so an even count there is
            // caught.
            if (raw) {
                if (auto bad = close_raw())
                    return bad;
            }
            if (mode_ != (raw ? Mode::RawCodes : Mode::Codes))
                return error(Code::BadStructure, "end " + std::string(val));
            mode_ = Mode::Remote;
            return std::nullopt;
        }
        // Inside a codes section, a key may be named "begin" or "end" ("end 0x10"); any other
        // second word is read as that key's code line.
        if (mode_ == Mode::Codes)
            return code_line(items);
        return error(Code::BadStructure, std::string(key) + " " + std::string(val));
    }
    switch (mode_) {
        case Mode::None:
            return std::nullopt;  // LIRC passes over such lines outside remotes
        case Mode::Remote:
            key_ = std::string(key);
            // A third word, when present, is the second value of a pair or of gap; further words
            // are ignored.
            return remote_field(key, val, items.size() > 2 ? &items[2] : nullptr);
        case Mode::Codes:
            return code_line(items);
        case Mode::RawCodes:
        case Mode::RawName:
            // "name X" inside a raw section closes the previous key, checking its count, and
            // starts collecting durations for X.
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
            // Durations before the first name have no key to belong to.
            if (mode_ == Mode::RawCodes)
                return error(Code::BadStructure, "durations before a name");
            // Every word up to a '#' comment is a duration of the open key.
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

// After the last line no remote may be left open. LIRC's corrections are then applied to each
// remote in turn: REVERSE, the toggle_bit range check, rc6_mask, toggle_bit_mask, and the starting
// toggle state, which expansion relies on.
FormatResult<std::vector<LircRemote>> Parser::run(std::string_view text) {
    for (const std::string_view text_line : text_lines(text)) {
        ++line_;
        // A comment starts in the first column; "#" indented in a codes
        // section is a key of that name, as in LIRC.
        auto items = words(text_line);
        if (items.empty() || text_line[0] == '#' || (items[0][0] == '#' && mode_ != Mode::Codes))
            continue;
        if (auto bad = line(std::move(items)))
            return *bad;
    }
    if (mode_ != Mode::None)
        return FormatError{Code::BadStructure, line_, key_, "end of file inside a remote"};
    // LIRC's corrections once a file is read.
    for (LircRemote& rem : remotes_) {
        // REVERSE reverses pre_data, post_data and the first value of each key within their bit
        // counts, then the flag is cleared so expansion never sees it; with bits 8, code 0x01
        // becomes 0x80.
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
        // toggle_bit counts from 1 at the first bit sent and 0 means none, so it cannot exceed the
        // total bits.
        if (rem.toggle_bit > all_bits) {
            return FormatError{Code::OutOfRange, rem.toggle_bit_line, rem.name,
                               "toggle_bit " + std::to_string(rem.toggle_bit) + " (1 to " +
                                   std::to_string(all_bits) + ", the bits of a code)"};
        }
        // RC6 without an rc6_mask doubles the bit at the toggle position: with 21 bits in all and
        // toggle_bit 5, that is 1 << 16 = 0x10000.
        if ((rem.flags & flag::kRc6) && rem.rc6_mask == 0 && rem.toggle_bit > 0)
            rem.rc6_mask = std::uint64_t{1} << (all_bits - rem.toggle_bit);
        // toggle_bit becomes a mask unless one was given, and is then cleared, so sending reads
        // toggle_bit_mask only.
        if (rem.toggle_bit > 0) {
            if (rem.toggle_bit_mask == 0)
                rem.toggle_bit_mask = std::uint64_t{1} << (all_bits - rem.toggle_bit);
            rem.toggle_bit = 0;
        }
        // The starting state holds the first key's toggle bits, inverted if any are set: with mask
        // 0x3 and a first code ending in binary 01, the state is 0x1 ^ 0x3 = 0x2; with a one-bit
        // mask it is always 0.
        if (rem.toggle_bit_mask && !rem.is_raw() && !rem.codes.empty() &&
            !rem.codes[0].values.empty()) {
            rem.toggle_bit_mask_state = rem.codes[0].values[0] & rem.toggle_bit_mask;
            if (rem.toggle_bit_mask_state)
                rem.toggle_bit_mask_state ^= rem.toggle_bit_mask;
        }
    }
    return std::move(remotes_);
}

// --- sending, as LIRC builds its send buffer

constexpr std::size_t kSendBufferSize = 256;
// Between chained frames, a gap below 10000 µs is written as a space inside the burst; a longer
// one ends the burst and becomes its gap.
constexpr std::int64_t kExactGapThreshold = 10000;

// Builds a burst from levels and merges neighbours of one kind: pulse(500) then pulse(200) is one
// pulse of 700, so entries alternate pulse and space, starting with a pulse. Past 256 entries
// (kSendBufferSize), values are dropped and too_long is set. sum totals the entries written, for
// CONST_LENGTH gaps.
class SendBuffer {
  public:
    std::vector<std::int64_t> data;
    bool too_long = false;
    std::int64_t pending_pulse = 0, pending_space = 0, sum = 0;

    // Only this writes to data and sum, so the length limit covers every path except the first raw
    // frame, which expand_lirc_code copies in whole.
    void add(std::int64_t v) {
        if (data.size() < kSendBufferSize) {
            sum += v;
            data.push_back(v);
        } else {
            too_long = true;
        }
    }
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
    // Writes both pending levels, so a space between chained frames stays in the burst.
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
    // Ends a burst on a pulse: a pending pulse is written, a pending space is never written, and a
    // written trailing space is dropped; [9000, 4500] becomes [9000].
    void sync() {
        if (pending_pulse > 0) {
            add(pending_pulse);
            pending_pulse = 0;
        }
        if (!data.empty() && data.size() % 2 == 0)
            data.pop_back();
    }
};

// Builds frames into `buffer` from the remote's fields. toggle_state_ is the press's toggle bit
// state; toggle_mask_state counts frames for toggle_mask, whose bits flip on odd counts.
class Sender {
  public:
    Sender(const LircRemote& remote, std::uint64_t toggle_state)
        : r_(remote), toggle_state_(toggle_state) {}

    SendBuffer buffer;
    int toggle_mask_state = 0;

    bool protocol_is(std::uint32_t p) const { return (r_.flags & flag::kProtocolMask) == p; }
    bool biphase() const { return protocol_is(flag::kRc5) || rc6(); }
    // A nonzero rc6_mask makes a remote biphase even without the RC6 flag.
    bool rc6() const { return protocol_is(flag::kRc6) || r_.rc6_mask != 0; }
    // A header is sent only when both its pulse and space are nonzero; the same holds for foot.
    bool has_header() const { return r_.phead > 0 && r_.shead > 0; }

    void header() {
        if (has_header()) {
            buffer.pulse(r_.phead);
            buffer.space(r_.shead);
        }
    }
    // The foot is sent space first, then pulse.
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
    // A repeat frame is lead, the repeat pair and trail; the header is added by the caller only
    // with REPEAT_HEADER.
    void repeat_code() {
        lead();
        buffer.pulse(r_.prepeat);
        buffer.space(r_.srepeat);
        trail();
    }

    // Sends `bits` bits of `value`, most significant first; reversal puts the first bit sent in
    // bit 0, so the loops shift right. `done` counts the frame bits already sent, which places
    // each bit within toggle_bit_mask, toggle_mask and rc6_mask, all of which cover the whole
    // frame.
    void data(std::uint64_t value, int bits, int done) {
        const int all_bits = r_.bit_count();
        value = reverse_bits(value, bits);
        // RCMM sends two bits per pair. After reversal, bit 0 is the first bit sent, so the pairs
        // 00, 01, 10 and 11 send zero, one, two and three. An odd count or offset sends nothing.
        if (protocol_is(flag::kRcmm)) {
            if (bits % 2 || done % 2)
                return;
            for (int i = 0; i < bits; i += 2) {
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
        // XMP sends one pulse per nibble, and its space grows with the nibble's value: szero +
        // nibble * sone. reverse_bits restores the nibble's written order, so nibble 5 gives szero
        // + 5 * sone.
        if (protocol_is(flag::kXmp)) {
            if (bits % 4 || done % 4)
                return;
            for (int i = 0; i < bits; i += 4) {
                const auto nibble = static_cast<std::int64_t>(reverse_bits(value & 0xF, 4));
                buffer.pulse(r_.pzero);
                buffer.space(r_.szero + nibble * r_.sone);
                value >>= 4;
            }
            return;
        }
        // mask starts at this field's first bit within the whole frame: with 32 bits in all and
        // done 16, the shift is 15.
        const int shift = all_bits - 1 - done;
        std::uint64_t mask = shift >= 0 && shift < 64 ? std::uint64_t{1} << shift : 0;
        const int toggle_bits = bits_set(r_.toggle_bit_mask);
        for (int i = 0; i < bits; ++i, mask >>= 1) {
            // A one-bit toggle mask takes its bit from the press state; a wider mask flips each of
            // its bits that the state has set.
            if (r_.toggle_bit_mask && (mask & r_.toggle_bit_mask)) {
                if (toggle_bits == 1) {
                    value &= ~std::uint64_t{1};
                    if (toggle_state_ & mask)
                        value |= 1;
                } else if (toggle_state_ & mask) {
                    value ^= 1;
                }
            }
            if (r_.toggle_mask && (mask & r_.toggle_mask) && toggle_mask_state % 2)
                value ^= 1;
            if (value & 1) {
                // Biphase ones are space then pulse, and at rc6_mask positions both halves are
                // doubled, as is a zero there. SPACE_FIRST sends the space first, and every other
                // case sends pulse then space.
                if (biphase()) {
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

    // Sends header, lead, pre_data, the pre pair, the code, the post pair, post_data, trail and
    // foot. A repeat skips the header under NO_HEAD_REP and the foot under NO_FOOT_REP.
    void code(std::uint64_t value, bool repeat) {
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
        // On a first press with NO_HEAD_REP and CONST_LENGTH, the header is taken out of sum, so
        // the CONST_LENGTH gap is longer by phead + shead: a sum of 67500 with a 9000/4500 header
        // becomes 54000.
        if (!repeat && (r_.flags & flag::kNoHeadRep) && (r_.flags & flag::kConstLength))
            buffer.sum -= r_.phead + r_.shead;
    }

  private:
    const LircRemote& r_;
    std::uint64_t toggle_state_;
};

// The smaller of gap and a nonzero gap2: gap 108000 and gap2 40000 give 40000.
std::int64_t min_gap(const LircRemote& r) {
    return r.gap2 != 0 && r.gap2 < r.gap ? r.gap2 : r.gap;
}

}  // namespace

FormatResult<std::vector<LircRemote>> parse_lircd(std::string_view text) {
    return Parser{}.run(text);
}

// After the refusals, each pass of the loop sends one frame. A multi-value key goes on to its next
// value while the gap before it is short, and the result is the burst with the gap after its last
// frame.
FormatResult<LircBurst> expand_lirc_code(const LircRemote& remote, const LircCode& code,
                                         const LircPress& press) {
    auto refuse = [&](std::string why) {
        return FormatError{Code::NotEncodable, code.line, code.name, std::move(why)};
    };
    const std::uint32_t protocol = remote.flags & flag::kProtocolMask;
    if (protocol == flag::kGrundig || protocol == flag::kSerial || protocol == flag::kBo)
        return refuse("LIRC does not send Grundig, B&O or serial remotes");
    if (!remote.is_raw() && remote.pzero == 0 && remote.szero == 0)
        return refuse("the remote has no timings (zero is 0 0)");
    if (!remote.is_raw() && code.values.empty())
        return refuse("the key has no code");
    Sender sender(remote, press.toggle_bit_mask_state);
    SendBuffer& buf = sender.buffer;
    const bool has_repeat = remote.prepeat > 0 && remote.srepeat > 0;
    bool repeat = press.repeat;
    int repeat_countdown = 0;  // LIRC's simulated sending sends no minimum repeats
    std::size_t transmit = 0;  // 0: the first value; i: values[i]
    std::int64_t remaining = 0;
    for (;;) {
        // A held key with a repeat pair sends the repeat frame instead of its code, with the
        // header first only under REPEAT_HEADER.
        if (repeat && has_repeat) {
            if ((remote.flags & flag::kRepeatHeader) && sender.has_header())
                sender.header();
            sender.repeat_code();
        } else if (!remote.is_raw()) {
            std::uint64_t next = code.values[transmit];
            // repeat_mask flips those bits of the code in repeat frames.
            if (repeat && remote.repeat_mask)
                next ^= remote.repeat_mask;
            sender.code(next, repeat);
            if (remote.toggle_mask) {
                // The count runs 1, 2, 3, 2, 3, ..., so after the first frame the toggle_mask bits
                // alternate.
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
        // The frame ends on a pulse before its length is checked and its gap computed.
        buf.sync();
        if (buf.too_long)
            return refuse("the burst is longer than LIRC's send buffer");
        // A repeat frame waits repeat_gap when one is set. CONST_LENGTH waits the gap minus the
        // burst, so 108000 - 67500 leaves 40500; otherwise the minimum gap is used.
        if (remote.repeat_gap > 0 && repeat && has_repeat) {
            remaining = remote.repeat_gap;
        } else if (remote.flags & flag::kConstLength) {
            if (min_gap(remote) <= buf.sum)
                return refuse("the CONST_LENGTH gap is shorter than the burst");
            remaining = min_gap(remote) - buf.sum;
        } else {
            remaining = min_gap(remote);
        }
        // A key with several values moves to its next value, and after the last it wraps to the
        // first (the second for XMP); `more` is true while values are still due.
        const bool chained = code.values.size() > 1;
        if (chained) {
            ++transmit;
            if (transmit >= code.values.size())
                transmit = (remote.flags & flag::kProtocolMask) == flag::kXmp ? 1 : 0;
        }
        const bool more = chained && transmit != 0;
        // The gap becomes a space inside the burst, and sum is reset so that the next CONST_LENGTH
        // gap measures only the next frame. Frames after the first are sent as repeats.
        if ((repeat_countdown > 0 || more) && remaining < kExactGapThreshold) {
            if (!chained || !more)
                --repeat_countdown;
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
    // A level that is not above zero makes the key unsendable.
    for (const std::int64_t v : buf.data) {
        if (v <= 0)
            return refuse("a level of zero length");
    }
    return LircBurst{std::move(buf.data), remaining};
}

// Expands each key once, with its remote's carrier and duty cycle, and appends the gap as the
// final space.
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
            // A frequency of 0 leaves the signal's carrier unset.
            if (remote.frequency && *remote.frequency > 0)
                signal.carrier_hz = *remote.frequency;
            // A percentage becomes a fraction: 50 gives 0.5.
            if (remote.duty_cycle && *remote.duty_cycle > 0 && *remote.duty_cycle <= 100)
                signal.duty_cycle = *remote.duty_cycle / 100.0;
            for (const std::int64_t d : burst->durations)
                signal.durations_us.push_back(static_cast<double>(d));
            // A zero gap adds no trailing space.
            if (burst->gap > 0)
                signal.durations_us.push_back(static_cast<double>(burst->gap));
            // Levels LIRC adds up (a pulse after a pulse) may pass the limit.
            if (auto bad = check_durations(signal, code.line))
                return *bad;
            signals.push_back(std::move(signal));
        }
    }
    // A file whose remotes have no keys is refused as Empty.
    if (signals.empty())
        return FormatError{Code::Empty, 0, {}, {}};
    return signals;
}

}  // namespace lumivex
