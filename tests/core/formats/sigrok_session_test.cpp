// sigrok session files and the live stream of a logic analyzer, made from a
// known NEC frame modulated at the usual carriers, with the edges moved by a
// sample either way and the analyzer's other channels toggling at random.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifdef LUMIVEX_HAVE_ZLIB
#include <zlib.h>
#endif

#include "core/formats/format_table.h"
#include "core/formats/logic_bursts.h"
#include "core/formats/sigrok_session.h"
#include "core/tester/channel_signals.h"
#include "tests/core/formats/recordings_support.h"

namespace lumivex {
namespace {

using Code = FormatError::Code;
using namespace recordings;

// Samples of the line on bit `bit` of units of `unit` bytes; each edge moved
// by up to one sample, every other bit random.
std::string samples_of(const Line& line, double rate, unsigned bit, std::size_t unit,
                       unsigned seed) {
    // One generator feeds both the edge shifts and the filler bytes, so a given seed always yields
    // the same bytes; each test picks its own seed.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> shift(-1, 1);
    // Each edge moves by -1, 0 or +1 sample period, independently of the others. At 4 MHz a period
    // is 1e6 / 4e6 = 0.25 µs, so a reader must tolerate jitter of that size.
    std::vector<double> edges = line.edges;
    for (double& e : edges)
        e += shift(random) * 1e6 / rate;
    Line moved{edges, line.end_us};
    // The sample count truncates. A line ending at 100000 µs sampled at 4e6 gives 400000 samples,
    // which is 800000 bytes for a two-byte unit.
    const auto count = static_cast<std::size_t>(line.end_us * rate / 1e6);
    std::string out;
    out.reserve(count * unit);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * 1e6 / rate;
        for (std::size_t b = 0; b < unit; ++b) {
            // A random byte is drawn for every byte of the unit, including the one that carries
            // the line. Only the chosen bit is set from the line; the other bits of that byte stay
            // random.
            auto v = static_cast<unsigned>(byte(random));
            // Bytes within a unit are counted from the first. Bit 10 lands in byte 10 / 8 = 1 with
            // mask 1 << (10 % 8) = 4.
            if (b == bit / 8) {
                const unsigned mask = 1U << (bit % 8);
                v = moved.on(t) ? (v | mask) : (v & ~mask);
            }
            out += static_cast<char>(v);
        }
    }
    return out;
}

// A zip archive of `entries`, stored or deflated.
std::string zip_of(const std::vector<ZipEntry>& entries, bool deflate) {
    // Entries are written in order, each as a local header followed by its data. The matching
    // central-directory headers collect in directory and are appended after the last entry.
    std::string out;
    std::string directory;
    for (const ZipEntry& e : entries) {
        std::string data = e.data;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
#ifdef LUMIVEX_HAVE_ZLIB
        crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                               static_cast<uInt>(e.data.size())));
        if (deflate) {
            z_stream z{};
            // A negative window-bits value makes zlib emit raw deflate data without its own header
            // and checksum, which is the form ZIP method 8 stores.
            deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives an output size large enough for the whole input, so one Z_FINISH
            // call completes the stream.
            std::string packed(deflateBound(&z, static_cast<uLong>(e.data.size())), '\0');
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
            z.avail_in = static_cast<uInt>(e.data.size());
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = static_cast<uInt>(packed.size());
            EXPECT_EQ(::deflate(&z, Z_FINISH), Z_STREAM_END);  // the buffer holds it all
            packed.resize(z.total_out);
            deflateEnd(&z);
            data = packed;
            method = 8;
        }
#else
        (void)deflate;
#endif
        // This is the offset of the entry's local header, taken before the header is written. The
        // central header records it so a reader can find the entry.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The local and central headers share the fields from version needed through extra-field
        // length. The central one adds a version-made-by field before them, and comment length,
        // disk number, attributes and the local offset after them. Both end with the name.
        const auto header = [&](std::string& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 20);
            put16(to, 20);
            put16(to, 0);
            put16(to, method);
            put32(to, 0);  // time and date
            put32(to, crc);
            // Compressed size is the bytes written and uncompressed size is the original entry's
            // length; for a stored entry the two are equal.
            put32(to, static_cast<std::uint32_t>(data.size()));
            put32(to, static_cast<std::uint32_t>(e.data.size()));
            put16(to, static_cast<std::uint16_t>(e.name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to += e.name;
        };
        header(out, false);
        out += data;
        header(directory, true);
    }
    // The central directory starts at this offset, which the end record that follows must give.
    const auto at = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    // These are two 16-bit disk numbers, both zero for a single-file archive.
    put32(out, 0);
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

// Probe names run D0, D1 and so on, except probe 11, which is named IR. Only units of two or more
// bytes reach probe 11; with unit 1 there are just probes 1 to 8.
std::string metadata(const std::string& rate, std::size_t unit) {
    // The capturefile value matches the prefix of the chunk names session_of writes: logic-1-1,
    // logic-1-2 and so on.
    std::string text = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n";
    text += "total probes=";
    text += std::to_string(unit * 8);
    text += "\nsamplerate=";
    text += rate;
    text += '\n';
    for (std::size_t n = 1; n <= unit * 8; ++n) {
        text += "probe";
        text += std::to_string(n);
        text += '=';
        if (n == 11) {
            text += "IR";
        } else {
            text += 'D';
            text += std::to_string(n - 1);
        }
        text += '\n';
    }
    text += "unitsize=";
    text += std::to_string(unit);
    text += '\n';
    return text;
}

// A session of `samples` cut into chunks of `chunk` bytes (odd, so that units
// span two chunks).
std::string session_of(const std::string& samples, const std::string& rate, std::size_t unit,
                       std::size_t chunk, bool deflate) {
    // With chunk 100001 and two-byte units, the first chunk ends after 50000 units and one byte.
    // The next unit therefore starts in one chunk and ends in the next.
    std::vector<ZipEntry> entries{{"version", "2"}, {"metadata", metadata(rate, unit)}};
    for (std::size_t at = 0, n = 1; at < samples.size(); at += chunk, ++n)
        entries.push_back({"logic-1-" + std::to_string(n), samples.substr(at, chunk)});
    return zip_of(entries, deflate);
}

struct Carrier {
    double hz;
    double duty;
};
// Eight carrier and duty pairs cover 36 to 56 kHz; both the session and stream tests run through
// all of them.
constexpr Carrier kCarriers[] = {{36000, 0.25}, {36000, 0.5}, {38000, 1.0 / 3.0}, {38000, 0.5},
                                 {40000, 0.25}, {40000, 0.4}, {56000, 0.25},      {56000, 0.5}};

// The carrier must lie within 1 % of the expected value (380 Hz at 38 kHz) and the duty within
// 0.05 absolute. Every demodulated duration must lie within one carrier period, about 26.3 µs at
// 38 kHz.
void expect_burst(const std::vector<double>& got, std::optional<double> carrier,
                  std::optional<double> duty, const Carrier& c, const std::vector<double>& frame) {
    ASSERT_TRUE(carrier.has_value());
    ASSERT_TRUE(duty.has_value());
    EXPECT_NEAR(*carrier, c.hz, 0.01 * c.hz);
    EXPECT_NEAR(*duty, c.duty, 0.05);
    ASSERT_EQ(got.size(), frame.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], frame[i], 1e6 / c.hz) << "level " << i + 1;
}

TEST(SigrokSession, ModulatedChannelGivesCarrierDutyAndEnvelope) {
    const std::vector<double> frame = nec_frame();
    // The seed is incremented per case, so each of the up to sixteen carrier and storage
    // combinations gets different noise.
    unsigned seed = 1;
    for (const Carrier& c : kCarriers) {
        for (const bool deflate : {false, true}) {
#ifndef LUMIVEX_HAVE_ZLIB
            // Deflated cases are skipped without zlib, because zip_of can then only store.
            if (deflate)
                continue;
#endif
            SCOPED_TRACE(testing::Message() << c.hz << " Hz, duty " << c.duty
                                            << (deflate ? ", deflated" : ", stored"));
            // Channel "IR" is probe 11: bit 2 of the second byte.
            const std::string samples =
                samples_of(modulated_line(frame, c.hz, c.duty), 4e6, 10, 2, seed++);
            const std::string file = session_of(samples, "4 MHz", 2, 100001, deflate);
            // Reading through the format table without naming a channel yields exactly one signal.
            const auto read = find_format("sigrok")->read(file, {});
            ASSERT_TRUE(read) << describe(read.failure());
            ASSERT_EQ(read->size(), 1u);
            const Signal& got = read->front();
            EXPECT_EQ(got.name, "D0");  // the first channel unless one is named
            // Naming IR selects probe 11 by the name the metadata gives it.
            const auto ir = read_sigrok_session(file, "IR");
            ASSERT_TRUE(ir) << describe(ir.failure());
            EXPECT_EQ(ir->front().name, "IR");
            expect_burst(ir->front().durations_us, ir->front().carrier_hz, ir->front().duty_cycle,
                         c, frame);
        }
    }
}

TEST(SigrokSession, IsFoundByItsBytesAndSuffix) {
    // The capture is at 2 MHz on bit 0 of a one-byte unit, stored in chunks of 4096 bytes, and is
    // detected from its bytes alone.
    const std::string samples = samples_of(modulated_line(nec_frame(), 38000, 0.33), 2e6, 0, 1, 7);
    const std::string file = session_of(samples, "2 MHz", 1, 4096, false);
    ASSERT_TRUE(is_binary_recording(file));
    const auto read = read_binary_recording(file, {});
    ASSERT_TRUE(read) << describe(read.failure());
    EXPECT_EQ(read->format->name, "sigrok");
    // Only the carrier is checked here, to 1 % of 38 kHz; the duty is not compared.
    EXPECT_NEAR(*read->signals.front().carrier_hz, 38000, 380);
    EXPECT_EQ(find_format("sigrok")->file_suffix, ".sr");
}

TEST(SigrokSession, SampleRatesAsSigrokWritesThem) {
    // Rates may carry a unit or be a bare number of hertz. A zero rate, an unknown unit, or text
    // that is not a number gives no value.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1 MHz", 1e6},         {"500 kHz", 5e5},        {"24 MHz", 24e6},
        {"1 GHz", 1e9},         {"200 Hz", 200.0},       {"8000000", 8e6},
        {"fast", std::nullopt}, {"1 THz", std::nullopt}, {"0 Hz", std::nullopt}};
    for (const auto& [text, rate] : cases)
        EXPECT_EQ(parse_sample_rate(text), rate) << text;
}

TEST(SigrokSession, BrokenFilesAreRefusedWithAMessage) {
    const std::string samples(1000, '\0');
    // Read the whole file as bytes, so CRLF line ends are compared as written.
    std::string unknown_method = session_of(samples, "1 MHz", 1, 1000, false);
    // Method 12 (bzip2) in the first local and central headers.
    unknown_method[8] = 12;
    unknown_method[unknown_method.find(std::string("PK\x01\x02", 4)) + 10] = 12;
    std::string cut = session_of(samples, "1 MHz", 1, 1000, false);
    // Removing 500 bytes from the middle leaves the end record's directory offset pointing at the
    // wrong bytes.
    cut.erase(200, 500);
    struct Broken {
        const char* what;
        std::string bytes;
        Code code;
        std::string detail;
    };
    // Each case gives the expected code; an empty detail means only the code is checked. The
    // all-zero samples never change D0, so the flat line reads as Empty.
    const Broken cases[] = {
        {"no zip", "pulse 9000\n", Code::UnknownFormat, "not a zip archive"},
        {"no metadata", zip_of({{"logic-1-1", samples}}, false), Code::UnknownFormat,
         "no metadata in the archive"},
        {"no rate",
         zip_of({{"metadata", "[device 1]\nprobe1=D0\nunitsize=1\n"}, {"logic-1-1", samples}},
                false),
         Code::MissingField, "samplerate"},
        {"unknown method", unknown_method, Code::UnknownFormat,
         "entry version is compressed by method 12, which is not read"},
        {"cut short", cut, Code::UnknownFormat, "the zip directory is damaged"},
        {"flat line", session_of(samples, "1 MHz", 1, 1000, false), Code::Empty, ""},
    };
    for (const Broken& c : cases) {
        const auto read = read_sigrok_session(c.bytes);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.failure().code, c.code) << c.what;
        if (!c.detail.empty()) {
            EXPECT_EQ(read.failure().detail, c.detail) << c.what;
        }
    }
    // A one-byte unit lists only probes 1 to 8, none named IR, so asking for IR fails with the
    // channel name as the detail.
    EXPECT_EQ(
        read_sigrok_session(session_of(samples, "1 MHz", 1, 1000, false), "IR").failure().detail,
        "IR");
}

// The live stream: bursts apart by more than the gap come out one by one,
// whatever the chunks the stream arrives in.
TEST(LogicBursts, AStreamIsCutIntoDemodulatedBursts) {
    const std::vector<double> frame = nec_frame();
    for (const Carrier& c : kCarriers) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, duty " << c.duty);
        // The frame is sampled at 4 MHz on bit 10 of two-byte units, the same layout the cutter
        // below is built for.
        const std::string one = samples_of(modulated_line(frame, c.hz, c.duty), 4e6, 10, 2, 3);
        // Two frames and a receiver's rest of 30 ms between them.
        const std::string rest(2 * static_cast<std::size_t>(4e6 * 0.030), '\0');
        // The rest is 240000 zero bytes: 120000 units, or 30 ms at 4 MHz, during which bit 10
        // stays low.
        const std::string stream = one + rest + one;
        LogicBurstCutter cutter(4e6, 10, 2);
        std::vector<SourceCapture> got;
        // Feeding 7777 bytes at a time, an odd count, splits units across calls. The cutter must
        // therefore carry partial units and open bursts from one call to the next.
        for (std::size_t at = 0; at < stream.size(); at += 7777) {
            const std::string_view part = std::string_view(stream).substr(at, 7777);
            for (SourceCapture& s :
                 cutter.add({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()}))
                got.push_back(std::move(s));
        }
        // finish flushes the burst still open at the end of the stream; without it only the first
        // frame would come out.
        for (SourceCapture& s : cutter.finish())
            got.push_back(std::move(s));
        ASSERT_EQ(got.size(), 2u);
        for (const SourceCapture& s : got)
            expect_burst(s.durations_us, s.carrier_hz, s.duty_cycle, c, frame);
    }
}

TEST(LogicBursts, AReceiversOutputIsReadActiveLowWithoutCarrier) {
    const std::vector<double> frame = nec_frame();
    // This is the envelope alone, with no carrier, at 1 MHz on bit 0 of one-byte units.
    const std::string line = samples_of(envelope_line(frame), 1e6, 0, 1, 5);
    std::string inverted = line;
    // Flipping bit 0 makes the line low while the frame is on, as a receiver's output is.
    for (char& b : inverted)
        b = static_cast<char>(b ^ 1);
    LogicBurstCutter cutter(1e6, 0);
    std::vector<SourceCapture> got =
        cutter.add({reinterpret_cast<const std::uint8_t*>(inverted.data()), inverted.size()});
    EXPECT_TRUE(got.empty());  // the rest after it is shorter than the gap
    got = cutter.finish();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].carrier_hz.has_value());
    ASSERT_EQ(got[0].durations_us.size(), frame.size());
    // Two microseconds is two samples at 1 MHz, enough for both edges of a duration to move by one
    // sample.
    for (std::size_t i = 0; i < frame.size(); ++i)
        EXPECT_NEAR(got[0].durations_us[i], frame[i], 2.0) << i;
    // A second finish finds nothing left, so each burst is handed out only once.
    EXPECT_TRUE(cutter.finish().empty());
}

}  // namespace
}  // namespace lumivex
