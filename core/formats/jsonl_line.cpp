/*
 * Reads one JSON object line through a small Scanner, a cursor over the text that matches
 * punctuation, strings, numbers and literals, and steps over nested values with a depth bound.
 * read_durations_line walks the top-level members. It collects durations_us, carrier_hz,
 * duty_cycle and the raw text of id, and passes over every other member. It returns false for
 * anything outside this narrow grammar, so the caller can reread the line with the general parser.
 * All Scanner methods share one position: each success leaves it just past what was read, and each
 * failure leaves it wherever the scan stopped.
 */
#include "core/formats/jsonl_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/formats/jsonl_format.h"

namespace lumivex {

namespace {

// Integers of more digits are converted by the general parser through
// strtod; below this, as a 64-bit integer, exactly as here.
constexpr int kMostIntegerDigits = 18;

// Holds only two pointers into the caller's text and never copies it, so the text must outlive the
// Scanner and every string_view it hands out.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Only JSON's four whitespace characters count as blanks; any other byte ends the run.
    void skip_blanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n'))
            ++p_;
    }
    bool at_end() const { return p_ == end_; }
    const char* where() const { return p_; }

    // Blanks are skipped first, so callers need not do it. On a mismatch nothing further is
    // consumed, but the skipped blanks stay skipped.
    bool take(char c) {
        skip_blanks();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }

    // A string of printable ASCII; simple escapes only where allowed.
    bool string(std::string_view& content, bool escapes) {
        // Unlike take, no blanks are skipped here, so the cursor must already sit on the opening
        // quote; callers call skip_blanks first.
        if (p_ == end_ || *p_ != '"')
            return false;
        // `content` is the raw text between the quotes. Escapes are checked but not decoded, so
        // with escapes allowed it may still hold backslashes.
        const char* start = ++p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                content = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            // Control characters and every byte of 0x80 and above are refused, so the raw text is
            // plain ASCII. A key read without escapes therefore equals its decoded form when it is
            // compared with "durations_us".
            if (c < 0x20 || c >= 0x80)
                return false;
            if (c == '\\') {
                // A backslash as the last byte, or any backslash where escapes are off, fails.
                // Otherwise the cursor moves onto the escape letter, and the step at the end of
                // the loop passes it.
                if (!escapes || ++p_ == end_)
                    return false;
                switch (*p_) {
                    case '"':
                    case '\\':
                    case '/':
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        break;
                    default:
                        return false;  // \u and anything else
                }
            }
            ++p_;
        }
        // Text ran out before a closing quote.
        return false;
    }

    // A number in JSON's grammar, converted as the general parser converts
    // it: an integer of up to 18 digits exactly, others correctly rounded.
    bool number(double& value) {
        // `start` keeps the minus sign so that from_chars below reads the whole number, sign
        // included.
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative)
            ++p_;
        const char* digits = p_;
        // At least one digit is required, so "-" alone or "-x" fails.
        if (p_ == end_ || *p_ < '0' || *p_ > '9')
            return false;
        // Only a single leading '0' is taken. In "01" the '1' is left over, and the caller's next
        // take(',') or take(']') refuses it.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        // Only integer-part digits are counted, for the 18-digit limit. "123456789012345678" (18
        // digits) is built here, while a 19-digit integer makes the method fail and the line goes
        // to the general parser.
        const auto integer_digits = p_ - digits;
        bool is_float = false;
        if (p_ != end_ && *p_ == '.') {
            is_float = true;
            // A dot must be followed by a digit, so "1." and "1.e5" fail.
            if (++p_ == end_ || *p_ < '0' || *p_ > '9')
                return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            is_float = true;
            if (++p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9')
                return false;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (!is_float) {
            // At 18 digits or fewer, n stays below 10^18, which is within int64_t, so the signed
            // cast below cannot overflow.
            if (integer_digits > kMostIntegerDigits)
                return false;
            std::uint64_t n = 0;
            for (const char* d = digits; d != p_; ++d)
                n = n * 10 + static_cast<std::uint64_t>(*d - '0');
            // "-0" is the integer 0, as the general parser reads it.
            value = negative ? -static_cast<double>(static_cast<std::int64_t>(n))
                             : static_cast<double>(n);
            // Negating the cast of 0 gives -0.0. Setting the value back to +0 lets "-0" pass the
            // signbit test in read_durations.
            if (negative && n == 0)
                value = 0;
            return true;
        }
        // from_chars must stop exactly where the grammar scan stopped. An out-of-range value such
        // as 1e999 sets ec and fails, and isfinite also guards the stored value.
        const auto [ptr, ec] = std::from_chars(start, p_, value);
        return ec == std::errc{} && ptr == p_ && std::isfinite(value);
    }

    // Bytes are compared exactly, with no check of what follows. In "truex" the "true" matches,
    // and the stray 'x' is refused by the next punctuation check.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // Any value, checked and passed over; `depth` counts the brackets open.
    bool skip_value(int depth) {
        skip_blanks();
        if (p_ == end_)
            return false;
        // The first character picks the kind of value. Anything not matched by a case is tried as
        // a number and fails on bytes no number can start with.
        switch (*p_) {
            case '"': {
                std::string_view ignored;
                return string(ignored, true);
            }
            case '{':
            case '[':
                // Only an opening bracket adds a level. Top-level members are skipped with depth
                // 1, so a member's array is level 2.
                return skip_nested(depth + 1);
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default: {
                double ignored = 0;
                return number(ignored);
            }
        }
    }

  private:
    bool skip_nested(int depth) {
        // Depths run from 2 for a member's own array up to kMaxJsonDepth. With a top-level member
        // at 1, an array nested 31 deep inside that member reaches 32 and is read, while 32 deep
        // reaches 33 and fails.
        if (depth > kMaxJsonDepth)
            return false;
        // The cursor is on '{' or '[' here, because skip_value only calls this on those two
        // characters.
        const char close = *p_ == '{' ? '}' : ']';
        const bool object = close == '}';
        ++p_;
        // An empty container ("[]" or "{}", blanks allowed inside) ends at once.
        if (take(close))
            return true;
        for (;;) {
            if (object) {
                skip_blanks();
                std::string_view key;
                // Nested keys may hold escapes and are not checked for repeats; only the top-level
                // members are read for meaning.
                if (!string(key, true) || !take(':'))
                    return false;
            }
            // The same depth is passed down, because skip_value adds one only when it meets
            // another bracket.
            if (!skip_value(depth))
                return false;
            if (take(close))
                return true;
            // After a comma the loop needs another value, so a trailing comma as in "[1,]" fails
            // when ']' is tried as a number.
            if (!take(','))
                return false;
        }
    }

    const char* p_;
    const char* end_;
};

// Durations must be a flat array of numbers. A nested array, a string or null inside it fails
// number() and sends the line to the general parser.
bool read_durations(Scanner& in, std::vector<double>& durations) {
    if (!in.take('['))
        return false;
    // An empty array is accepted and leaves the durations empty.
    if (in.take(']'))
        return true;
    for (;;) {
        in.skip_blanks();
        // value < 0 catches negatives, and signbit also catches "-0.0", which from_chars reads as
        // negative zero. The integer "-0" was already turned into +0 by number(), so only the
        // float spelling is refused.
        double value = 0;
        // A negative duration is an error the general path words.
        if (!in.number(value) || value < 0 || std::signbit(value))
            return false;
        durations.push_back(value);
        if (in.take(']'))
            return true;
        if (!in.take(','))
            return false;
    }
}

}  // namespace

bool read_durations_line(std::string_view line, DurationsLine& out) {
    // Every output member is reset first, so a DurationsLine reused across lines keeps nothing
    // from the previous one.
    out.id_json.reset();
    out.carrier_hz.reset();
    out.duty_cycle.reset();
    out.durations_us.clear();
    Scanner in(line);
    if (!in.take('{'))
        return false;
    // A second durations_us, carrier_hz or duty_cycle makes the reader answer false, which leaves
    // the general parser to decide how duplicates resolve.
    bool seen_durations = false;
    bool seen_carrier = false;
    bool seen_duty = false;
    if (!in.take('}')) {
        for (;;) {
            in.skip_blanks();
            std::string_view key;
            // Keys are read without escapes. A key holding a backslash sends the line to the
            // general path, so the raw key compared below always equals the decoded key.
            if (!in.string(key, false) || !in.take(':'))
                return false;
            in.skip_blanks();
            if (key == "durations_us") {
                if (seen_durations || !read_durations(in, out.durations_us))
                    return false;
                seen_durations = true;
            } else if (key == "carrier_hz") {
                if (seen_carrier)
                    return false;
                seen_carrier = true;
                // `start` lets the code tell a value that is not a number at all (number() fails
                // without moving) from a malformed number (number() moved, as in "12x" or "-").
                const char* start = in.where();
                double hz = 0;
                if (!in.number(hz)) {
                    // Not a number: passed over, as the general path ignores it.
                    if (in.where() != start || !in.skip_value(1))
                        return false;
                } else if (hz > 0) {
                    // Zero and negative carriers are read but not stored, so carrier_hz stays
                    // empty. A carrier given as null or a string is parsed by skip_value and
                    // likewise ignored: "carrier_hz": null leaves it empty.
                    out.carrier_hz = hz;
                }
            } else if (key == "duty_cycle") {
                if (seen_duty)
                    return false;
                seen_duty = true;
                const char* start = in.where();
                double duty = 0;
                if (!in.number(duty)) {
                    if (in.where() != start || !in.skip_value(1))
                        return false;
                } else if (duty > 0 && duty <= 1) {
                    // A duty of 0.33 is kept, while 33 or 0 is passed over and leaves duty_cycle
                    // empty.
                    out.duty_cycle = duty;
                }
            } else if (key == "id") {
                // A repeated id is caught through the optional already being set, which the reset
                // at the top makes reliable.
                if (out.id_json)
                    return false;
                const char* start = in.where();
                if (!in.skip_value(1))
                    return false;
                // id_json views the value's JSON text inside `line`, so it is valid only while the
                // caller's line storage lives.
                out.id_json = std::string_view(start, static_cast<std::size_t>(in.where() - start));
            } else if (!in.skip_value(1)) {
                return false;
            }
            if (in.take('}'))
                break;
            if (!in.take(','))
                return false;
        }
    }
    in.skip_blanks();
    // Blanks after the closing brace are allowed, but any other trailing byte refuses the line. A
    // line with no durations_us, such as "{}", is also refused.
    return in.at_end() && seen_durations;
}

}  // namespace lumivex
