/*
 * Reads a sigrok session archive into one demodulated signal. read_zip walks the zip central
 * directory, found through the end record, and checks each entry's local header. It copies stored
 * entries, inflates deflated ones through inflate_into, and caps the total uncompressed size.
 * read_session then takes the sample rate, unit size, probe names and capture file name from the
 * first device section of the metadata entry, and orders the sample chunks by their number. It
 * turns one bit of every unit into level runs, carrying a unit split across two chunks over to the
 * next, and hands the runs to demodulate, naming the result after the probe.
 */
#include "core/formats/sigrok_session.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

#ifdef LUMIVEX_HAVE_ZLIB
#include <zlib.h>
#endif

#include "core/formats/demodulate.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

// --- zip layout (little-endian)
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kMostCommentBytes = 0xFFFF;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Reads two bytes at i as a little-endian value; the caller must keep i + 1 inside b. The result
// is 32 bits wide so at32 can shift it left by 16 without losing bits.
std::uint32_t at16(std::string_view b, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8;
}
std::uint32_t at32(std::string_view b, std::size_t i) {
    return at16(b, i) | at16(b, i + 2) << 16;
}

// The entry inflated into `out`; the reason when it cannot be.
std::optional<std::string> inflate_into(std::string_view packed, std::size_t size,
                                        std::string& out) {
#ifdef LUMIVEX_HAVE_ZLIB
    // Sizes out to the directory's stated uncompressed size; inflate must fill it exactly, so a
    // stream yielding fewer or more bytes is reported as damaged rather than returned short.
    out.assign(size, '\0');
    z_stream z{};
    // A negative window size makes zlib read raw deflate data with no zlib header or checksum,
    // which is how zip entries hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::string("zlib cannot start");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // With the whole input and output handed over at once, Z_FINISH inflates in one call; any
    // status other than Z_STREAM_END is reported as damage.
    const int status = inflate(&z, Z_FINISH);
    const std::size_t made = z.total_out;
    // inflateEnd runs before the check so the stream's memory is released on the failing path too.
    inflateEnd(&z);
    if (status != Z_STREAM_END || made != size)
        return std::string("a deflated entry is damaged");
    return std::nullopt;
#else
    (void)packed;
    (void)size;
    (void)out;
    return std::string("this build reads stored entries only, not deflated ones");
#endif
}

}  // namespace

// Sizes and method come from the central directory; the local header only gives where the data
// starts, through its own name and extra lengths, which can differ from the directory's.
Result<std::vector<ZipEntry>, std::string> read_zip(std::string_view bytes) {
    using R = Result<std::vector<ZipEntry>, std::string>;
    if (bytes.size() < kEndRecordBytes)
        return R(std::string("not a zip archive"));
    // The end record, searched from the end past a comment.
    std::size_t end = std::string_view::npos;
    // The end record lies within its 22 bytes plus an archive comment of at most 0xFFFF bytes from
    // the end, so the search stops there; for a 100-byte file lowest is 0.
    const std::size_t lowest = bytes.size() > kEndRecordBytes + kMostCommentBytes
                                   ? bytes.size() - kEndRecordBytes - kMostCommentBytes
                                   : 0;
    // Counts down from size - 22, the last offset where a whole record fits, to lowest inclusive;
    // the i-- > lowest form also handles lowest = 0 without unsigned wrap. The first match from
    // the end wins.
    for (std::size_t i = bytes.size() - kEndRecordBytes + 1; i-- > lowest;) {
        if (at32(bytes, i) == kEndOfDirectory) {
            end = i;
            break;
        }
    }
    if (end == std::string_view::npos)
        return R(std::string("not a zip archive"));
    // In the end record, offset 10 holds the total number of directory entries and offset 16 the
    // offset where the directory starts.
    const std::size_t count = at16(bytes, end + 10);
    std::size_t at = at32(bytes, end + 16);
    std::vector<ZipEntry> entries;
    std::size_t total = 0;
    for (std::size_t n = 0; n < count; ++n) {
        // Each directory entry has 46 fixed bytes before its name, extra field and comment.
        if (at + 46 > bytes.size() || at32(bytes, at) != kDirectoryEntry)
            return R(std::string("the zip directory is damaged"));
        // Fixed-part fields: method at 10, compressed size at 20, uncompressed size at 24, the
        // three variable lengths at 28 to 32 and the local header offset at 42.
        const std::uint16_t method = static_cast<std::uint16_t>(at16(bytes, at + 10));
        const std::size_t packed = at32(bytes, at + 20);
        const std::size_t size = at32(bytes, at + 24);
        const std::size_t name_bytes = at16(bytes, at + 28);
        const std::size_t extra_bytes = at16(bytes, at + 30);
        const std::size_t comment_bytes = at16(bytes, at + 32);
        const std::size_t local = at32(bytes, at + 42);
        if (at + 46 + name_bytes > bytes.size())
            return R(std::string("the zip directory is damaged"));
        ZipEntry entry;
        entry.name = std::string(bytes.substr(at + 46, name_bytes));
        // Steps to the next directory entry before reading this one's data, so the directory walk
        // does not depend on where the data lies.
        at += 46 + name_bytes + extra_bytes + comment_bytes;
        if (local + 30 > bytes.size() || at32(bytes, local) != kLocalHeader)
            return R("entry " + entry.name + " is damaged");
        // Data starts after the 30-byte local header and the name and extra lengths stored at its
        // offsets 26 and 28.
        const std::size_t data = local + 30 + at16(bytes, local + 26) + at16(bytes, local + 28);
        // Written as packed > size - data so that data + packed cannot overflow.
        if (data > bytes.size() || packed > bytes.size() - data)
            return R("entry " + entry.name + " is cut short");
        // The limit adds the uncompressed sizes the directory states, before any inflating, so an
        // archive over kMostSessionBytes is refused before its entries are allocated.
        total += size;
        if (total > kMostSessionBytes)
            return R(std::string("the archive holds more than 1 GiB"));
        const std::string_view stored = bytes.substr(data, packed);
        // A stored entry must have equal compressed and uncompressed sizes.
        if (method == kStored) {
            if (packed != size)
                return R("entry " + entry.name + " is damaged");
            entry.data = std::string(stored);
        } else if (method == kDeflated) {
            if (std::optional<std::string> why = inflate_into(stored, size, entry.data))
                return R(entry.name + ": " + *why);
        } else {
            return R("entry " + entry.name + " is compressed by method " + std::to_string(method) +
                     ", which is not read");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<double> parse_sample_rate(std::string_view text) {
    // Leading spaces are skipped because from_chars does not skip them; spaces and a carriage
    // return around the unit are dropped too. Example: " 1 MHz\r" reads 1 with unit MHz, giving
    // 1e6. Zero, negative values or other units, including differently cased ones, give none.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value <= 0)
        return std::nullopt;
    std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
    while (!unit.empty() && unit.front() == ' ')
        unit.remove_prefix(1);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r'))
        unit.remove_suffix(1);
    // A bare number is taken as Hz, as in "24000000".
    if (unit.empty() || unit == "Hz")
        return value;
    if (unit == "kHz")
        return value * 1e3;
    if (unit == "MHz")
        return value * 1e6;
    if (unit == "GHz")
        return value * 1e9;
    return std::nullopt;
}

namespace {

FormatError bad(Code code, std::string detail) {
    return FormatError{code, 0, {}, std::move(detail)};
}

// The keys of the metadata's first device section.
std::map<std::string, std::string, std::less<>> device_section(std::string_view text) {
    // Only the first section whose header begins "[device " is kept: sections before it are passed
    // over and the next header after it ends the scan. For a repeated key emplace keeps the first
    // value; lines without '=' are ignored.
    std::map<std::string, std::string, std::less<>> keys;
    bool in_device = false;
    bool seen_device = false;
    for (std::string_view line : text_lines(text)) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            if (seen_device)
                break;
            in_device = line.starts_with("[device ");
            seen_device = in_device;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (in_device && eq != std::string_view::npos)
            keys.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return keys;
}

// "logic-1-12" -> 12; "logic-1" -> 0; others none.
std::optional<int> chunk_number(std::string_view name, std::string_view capture) {
    // The name must begin with the capture name; nothing after it gives 0, otherwise it needs a
    // dash and digits to the end. With capture "logic-1", "logic-1-3" gives 3, while "logic-1x"
    // and "logic-1-3a" give none.
    if (!name.starts_with(capture))
        return std::nullopt;
    name.remove_prefix(capture.size());
    if (name.empty())
        return 0;
    if (name.front() != '-')
        return std::nullopt;
    name.remove_prefix(1);
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return n;
}

FormatResult<SignalList> read_session(std::string_view bytes,
                                      std::optional<std::string_view> wanted) {
    auto zip = read_zip(bytes);
    if (!zip)
        return bad(Code::UnknownFormat, zip.failure());
    // The entry named exactly metadata is used; if several share the name, the first one is taken.
    const auto metadata = std::ranges::find(*zip, std::string("metadata"), &ZipEntry::name);
    if (metadata == zip->end())
        return bad(Code::UnknownFormat, "no metadata in the archive");
    const auto keys = device_section(metadata->data);
    const auto find = [&keys](std::string_view key) -> std::optional<std::string> {
        const auto it = keys.find(key);
        return it == keys.end() ? std::nullopt : std::optional(it->second);
    };
    const std::optional<std::string> rate_text = find("samplerate");
    const std::optional<double> rate = rate_text ? parse_sample_rate(*rate_text) : std::nullopt;
    if (!rate)
        return bad(Code::MissingField, "samplerate");
    // Without a unitsize key one byte per sample is assumed, which holds probes 1 to 8.
    int unit_bytes = 1;
    if (const auto unit = find("unitsize")) {
        const auto [end, error] =
            std::from_chars(unit->data(), unit->data() + unit->size(), unit_bytes);
        if (error != std::errc() || unit_bytes < 1 || unit_bytes > 8)
            return bad(Code::BadNumber, *unit);
    }
    // The channel: probe<n>=<name>, bit n-1.
    int bit = -1;
    std::string name;
    // Probes are searched only up to the bits one unit holds, and a missing probe number is passed
    // over. With no wanted name the lowest-numbered probe present is chosen; otherwise the first
    // probe of that name is.
    for (int n = 1; n <= 8 * unit_bytes; ++n) {
        const std::optional<std::string> probe = find("probe" + std::to_string(n));
        if (!probe)
            continue;
        if (!wanted || *probe == *wanted) {
            bit = n - 1;
            name = *probe;
            break;
        }
    }
    if (bit < 0)
        return bad(Code::MissingField, wanted ? std::string(*wanted) : std::string("probe1"));
    // Without a capturefile key the chunk prefix defaults to logic-1.
    const std::string capture = find("capturefile").value_or("logic-1");
    std::vector<std::pair<int, const ZipEntry*>> chunks;
    for (const ZipEntry& entry : *zip) {
        if (const std::optional<int> n = chunk_number(entry.name, capture))
            chunks.emplace_back(*n, &entry);
    }
    // Sorting the pairs orders chunks by number, so logic-1-10 follows logic-1-9 rather than
    // logic-1-1 as a name sort would; a lone logic-1 counts as 0 and comes first.
    std::ranges::sort(chunks);
    // The channel's runs, chunk after chunk (a unit may span two chunks).
    LogicRuns runs;
    const std::size_t unit = static_cast<std::size_t>(unit_bytes);
    // Probe n sits at bit n-1 of the unit, counted from its first byte: probe 10 with unitsize 2
    // is bit 9, so byte 1 with mask 0x02.
    const std::size_t byte = static_cast<std::size_t>(bit / 8);
    const auto mask = static_cast<unsigned char>(1U << (bit % 8));
    // Each sample lasts 1e6 / rate µs: at 1 MHz, 1 µs.
    const double us_per_sample = 1e6 / *rate;
    bool started = false;
    bool level = false;
    std::uint64_t run = 0;
    std::string carry;
    // Counts consecutive equal levels and, when the level changes, emits the finished run's length
    // in µs. The first sample fixes first_level, so durations begin with the run at that level.
    const auto sample = [&](bool now) {
        if (!started) {
            started = true;
            runs.first_level = now;
            level = now;
        }
        if (now != level) {
            runs.durations_us.push_back(static_cast<double>(run) * us_per_sample);
            level = now;
            run = 0;
        }
        ++run;
    };
    for (const auto& [n, entry] : chunks) {
        std::string_view data = entry->data;
        // A partial unit left from the previous chunk is completed from this chunk's start first;
        // if this chunk is too short, the carry grows and waits for the next one.
        if (!carry.empty()) {
            const std::size_t take = std::min(unit - carry.size(), data.size());
            carry.append(data.substr(0, take));
            data.remove_prefix(take);
            if (carry.size() == unit) {
                sample((static_cast<unsigned char>(carry[byte]) & mask) != 0);
                carry.clear();
            }
        }
        std::size_t at = 0;
        for (; at + unit <= data.size(); at += unit)
            sample((static_cast<unsigned char>(data[at + byte]) & mask) != 0);
        // The 0 to unit-1 leftover bytes wait for the next chunk; whatever remains after the last
        // chunk is dropped.
        carry.assign(data.substr(at));
    }
    if (!started)
        return bad(Code::Empty, {});
    // The last run is still open when the samples end, so it is closed here.
    runs.durations_us.push_back(static_cast<double>(run) * us_per_sample);
    FormatResult<Demodulated> demodulated = demodulate(runs);
    if (!demodulated)
        return demodulated.failure();
    return SignalList{demodulated_signal(std::move(*demodulated), name)};
}

}  // namespace

FormatResult<SignalList> read_sigrok_session(std::string_view bytes) {
    return read_session(bytes, std::nullopt);
}

FormatResult<SignalList> read_sigrok_session(std::string_view bytes,
                                             std::string_view channel_name) {
    return read_session(bytes, channel_name);
}

}  // namespace lumivex
