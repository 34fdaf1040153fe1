// Recordings of a logic line (VCD, WAV) made here from a known NEC frame:
// modulated as an LED's drive or a photodiode sees it, or as a demodulating
// receiver's active-low output; read back, the carrier, the duty cycle and
// the envelope must be the frame's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/demodulate.h"
#include "core/formats/format_table.h"
#include "core/formats/vcd_format.h"
#include "core/formats/wav_format.h"
#include "core/protocols/encode.h"
#include "core/tester/channel_signals.h"
#include "core/text/text_file.h"
#include "tests/core/formats/recordings_support.h"

namespace lumivex {
namespace {

using Code = FormatError::Code;

using namespace recordings;

// Checking the sizes first stops the loop from indexing past the shorter vector. The tolerance is
// absolute in microseconds, and the message numbers levels from 1.
void expect_levels_near(const std::vector<double>& got, const std::vector<double>& want,
                        double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "level " << i + 1;
}

// A carrier frequency and the fraction of each period the LED is on; for example, {38000, 1/3}
// means 38 kHz pulses lit for a third of each 26.3 µs period.
struct Carrier {
    double hz;
    double duty;
};
constexpr Carrier kCarriers[] = {{36000, 0.25}, {36000, 0.5}, {38000, 1.0 / 3.0}, {38000, 0.5},
                                 {40000, 0.25}, {40000, 0.4}, {56000, 0.25},      {56000, 0.5}};

// The levels within `periods` carrier periods of the frame's.
void expect_carrier(const Signal& got, const Carrier& c, const std::vector<double>& frame,
                    double periods) {
    // The carrier must be within 1% (380 Hz at 38 kHz) and the duty cycle within 0.05 absolute.
    // The levels must be within the given number of periods; at 36 kHz, half a period is about
    // 13.9 µs.
    ASSERT_TRUE(got.carrier_hz.has_value());
    ASSERT_TRUE(got.duty_cycle.has_value());
    EXPECT_NEAR(*got.carrier_hz, c.hz, 0.01 * c.hz);
    EXPECT_NEAR(*got.duty_cycle, c.duty, 0.05);
    expect_levels_near(got.durations_us, frame, periods * 1e6 / c.hz);
}

// The seed is incremented before each use, so every carrier gets its own jitter sequence, starting
// from seed 2.
TEST(Recordings, ModulatedVcdGivesCarrierDutyAndEnvelope) {
    const std::vector<double> frame = nec_frame();
    unsigned seed = 1;
    for (const Carrier& c : kCarriers) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, duty " + std::to_string(c.duty));
        const auto read =
            read_vcd(vcd_of(modulated_line(frame, c.hz, c.duty), false, 150.0, ++seed));
        ASSERT_TRUE(read) << describe(read.failure());
        ASSERT_EQ(read->size(), 1U);
        EXPECT_EQ(read->front().name, "IR");
        // Edges to 150 ns: each mark's end within half a period.
        expect_carrier(read->front(), c, frame, 0.5);
    }
}

// A photodiode on a sound card at 192 kHz: 3.4 samples a period at 56 kHz.
TEST(Recordings, PhotodiodeWavGivesCarrierDutyAndEnvelope) {
    const std::vector<double> frame = nec_frame();
    unsigned seed = 100;
    for (const Carrier& c : kCarriers) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, duty " + std::to_string(c.duty));
        // The recording uses 192 kHz, an on-level of 12000 and Gaussian noise with a standard
        // deviation of 1500. One period of tolerance is about 17.9 µs at 56 kHz.
        const std::string wav =
            wav_of(modulated_line(frame, c.hz, c.duty), 192000, 12000, 1500.0, ++seed);
        // The reader is looked up by name in the format table and called with empty options.
        const auto read = find_format("wav")->read(wav, {});
        ASSERT_TRUE(read) << describe(read.failure());
        expect_carrier(read->front(), c, frame, 1.0);
    }
}

// Without a carrier the edges are those of the envelope, and the reader must report no carrier or
// duty cycle.
TEST(Recordings, ReceiverOutputIsReadActiveLowWithoutCarrier) {
    const std::vector<double> frame = nec_frame();
    const Line line = envelope_line(frame);

    // The VCD is active-low with 500 ns of jitter, so the 2 µs tolerance below leaves room for
    // jitter plus rounding to whole nanoseconds.
    const std::string text = vcd_of(line, true, 500.0, 7);
    const auto vcd = read_vcd(text, "IR");
    ASSERT_TRUE(vcd) << describe(vcd.failure());
    expect_levels_near(vcd->front().durations_us, frame, 2.0);
    EXPECT_FALSE(vcd->front().carrier_hz.has_value());
    // Another wire by its name.
    const auto clock = read_vcd(text, "CLK");
    ASSERT_TRUE(clock) << describe(clock.failure());
    EXPECT_EQ(clock->front().name, "CLK");
    // The clock wire toggles only at every seventh IR edge, so its level count cannot equal the
    // frame's.
    EXPECT_NE(clock->front().durations_us.size(), frame.size());

    // A sound card at 44.1 kHz: the edges within two samples.
    const auto wav = read_wav(wav_of(line, 44100, -9000, 1200.0, 8));
    ASSERT_TRUE(wav) << describe(wav.failure());
    expect_levels_near(wav->front().durations_us, frame, 2e6 / 44100);
    EXPECT_FALSE(wav->front().carrier_hz.has_value());
    EXPECT_FALSE(wav->front().duty_cycle.has_value());

    // The polarity is found: low while IR is on here, high in a photodiode's line.
    std::vector<std::uint8_t> samples;
    // The line is sampled every 10 µs, which matches the 1e5 samples per second given to
    // runs_from_samples. The sample is 0 while IR is on, and the tolerance of 10 µs is one sample.
    for (double t = 0; t < line.end_us; t += 10.0)
        samples.push_back(line.on(t) ? 0 : 1);
    const auto low = demodulate(runs_from_samples(samples, 1e5));
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->active_low);
    EXPECT_FALSE(low->modulated);
    expect_levels_near(low->durations_us, frame, 10.0);
    // Inverting every sample turns the same envelope into an active-high line, which must be found
    // as such with the same levels.
    for (std::uint8_t& s : samples)
        s = s == 0 ? 1 : 0;
    const auto high = demodulate(runs_from_samples(samples, 1e5));
    ASSERT_TRUE(high);
    EXPECT_FALSE(high->active_low);
    expect_levels_near(high->durations_us, frame, 10.0);
}

TEST(Recordings, EdgesAtOneTimeCancel) {
    const std::vector<double> edges = {0.0, 10.0, 30.0, 30.0, 50.0};
    // Starting low at time 0 and ending at 80, the edge at 0 makes a zero-length low run that is
    // dropped, so the first level is high. The two edges at 30 cancel, merging 10 to 50 into one
    // 40 µs low run; 50 to 80 gives the final high 30.
    const LogicRuns runs = runs_from_edges(false, 0.0, edges, 80.0);
    // Low for no time, high 10, low 20, (high for no time), low 20 more, high 30.
    EXPECT_TRUE(runs.first_level);
    EXPECT_EQ(runs.durations_us, (std::vector<double>{10.0, 40.0, 30.0}));
}

// The ".vcd" suffix chooses the reader; the recording has zero jitter and a 0.33 duty cycle, and
// the carrier must be within 1%.
TEST(Recordings, FileOfVcdSuffixIsReadAsVcd) {
    const std::vector<double> frame = nec_frame();
    const auto read =
        read_signal_file(vcd_of(modulated_line(frame, 38000, 0.33), false, 0.0, 3), "ir.vcd", {});
    ASSERT_TRUE(read) << describe(read.failure());
    EXPECT_EQ(read->format->name, "vcd");
    EXPECT_NEAR(*read->signals.front().carrier_hz, 38000, 380);
}

// Decoded as text (UTF-8, else GBK) a WAV file's bytes are no longer the
// recording: the import reads it as the bytes it is.
TEST(Recordings, WavIsReadAsItsBytes) {
    const std::vector<double> frame = nec_frame();
    const std::string wav = wav_of(modulated_line(frame, 38000, 0.33), 192000, 12000, 900.0, 9);
    // Text decoding changes the WAV's bytes, so binary recordings must be detected first and read
    // from the raw bytes.
    EXPECT_NE(text_from_bytes(wav), wav);
    EXPECT_TRUE(is_binary_recording(wav));
    EXPECT_FALSE(is_binary_recording("pulse 9000\nspace 4500\n"));
    const auto read = read_binary_recording(wav, {});
    ASSERT_TRUE(read) << describe(read.failure());
    EXPECT_EQ(read->format->name, "wav");
    expect_carrier(read->signals.front(), {38000, 0.33}, frame, 1.0);
}

// The format name to look up, the input bytes, and the error code and exact describe() message
// expected.
struct Broken {
    std::string format;
    std::string bytes;
    Code code;
    std::string words;
};

TEST(Recordings, BrokenFilesAreRefusedWithAMessage) {
    // A valid 8 kHz mono 16-bit header followed by 200 zero bytes gives 100 silent samples with no
    // edge, which must be reported as empty.
    const std::string flat = [] {
        std::string wav = wav_header(1, 1, 8000, 16, 200);
        wav += std::string(200, '\0');
        return wav;
    }();
    // A WAVE_FORMAT_EXTENSIBLE header (tag 0xFFFE) with a 40-byte fmt chunk: the 16 standard
    // bytes, then an extension size of 22, 32 valid bits, a channel mask and a 16-byte sub-format
    // whose first two bytes are 3. The reader must report the sub-format rather than the tag.
    const std::string extensible_float = [] {
        std::string wav = "RIFF";
        put32(wav, 60);
        wav += "WAVEfmt ";
        put32(wav, 40);
        put16(wav, 0xFFFE);
        put16(wav, 1);
        put32(wav, 8000);
        put32(wav, 32000);
        put16(wav, 4);
        put16(wav, 32);
        put16(wav, 22);
        put16(wav, 32);
        put32(wav, 4);
        put16(wav, 3);  // IEEE float
        wav += std::string(14, '\0');
        return wav;
    }();
    const std::string head = "$timescale 1ns $end\n$var wire 1 ! IR $end\n$enddefinitions $end\n";
    // Among these, "#5" after "#10" is time going backwards, and cutting the header at 36 bytes
    // removes the "data" chunk header.
    const Broken cases[] = {
        {"wav", "pulse 9000\nspace 4500\n", Code::BadHeader, "unexpected header \"puls\""},
        {"wav", std::string("RIFF\x10\0\0\0AVI LIST", 16), Code::BadHeader,
         "unexpected header \"AVI \""},
        {"wav", std::string("RIFF\x04\0\0\0WAVE", 12), Code::MissingField,
         "the field \"fmt\" is missing"},
        {"wav", wav_header(1, 1, 8000, 24, 0), Code::UnknownFormat,
         "\"24-bit\" is not a form this program reads"},
        {"wav", wav_header(3, 1, 8000, 16, 0), Code::UnknownFormat,
         "\"format 3\" is not a form this program reads"},
        {"wav", extensible_float, Code::UnknownFormat,
         "\"format 3\" is not a form this program reads"},
        {"wav", wav_header(1, 0, 8000, 16, 0), Code::BadHeader, "unexpected header \"fmt\""},
        {"wav", wav_header(1, 1, 8000, 16, 0).substr(0, 36), Code::MissingField,
         "the field \"data\" is missing"},
        {"wav", flat, Code::Empty, "no signal found"},
        {"vcd", "pulse 9000\n", Code::BadHeader, "line 1: unexpected header \"pulse\""},
        {"vcd", "$timescale 3 ns $end\n", Code::BadHeader,
         "line 1: unexpected header \"$timescale 3ns\""},
        {"vcd", "$var wire 1 ! IR\n", Code::BadStructure, "line 1: unexpected \"$var\" here"},
        {"vcd", "$var wire 8 ! BUS $end\n$enddefinitions $end\n#0\nb0 !\n", Code::MissingField,
         "the field \"1-bit $var\" is missing"},
        {"vcd", head + "#10\n1!\n#5\n0!\n", Code::BadStructure, "line 6: unexpected \"#5\" here"},
        {"vcd", head + "#1x\n", Code::BadNumber, "line 4: \"#1x\" is not a number"},
        {"vcd", head + "#0\n0!\n#100\n", Code::Empty, "no signal found"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.format + ": " + c.bytes.substr(0, 40));
        const auto read = find_format(c.format)->read(c.bytes, {});
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().code, c.code);
        EXPECT_EQ(describe(read.failure()), c.words);
    }
    // Asking for a wire name the file never declares must fail with a missing-field message naming
    // it.
    const auto missing = read_vcd(head + "#0\n0!\n#10\n1!\n#20\n", "DATA");
    ASSERT_FALSE(missing);
    EXPECT_EQ(describe(missing.failure()), "the field \"DATA\" is missing");
}

}  // namespace
}  // namespace lumivex
