/*
 * Reads a PCM wave file into one demodulated signal. read_wav walks the RIFF chunks after the
 * 12-byte header, taking the format from the fmt chunk and the samples from the first data chunk
 * after it. It reads the first channel's sample of each frame, turns the samples into a two-level
 * line with hysteresis, and passes that line with the sample rate to demodulate.
 */
#include "core/formats/wav_format.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/formats/demodulate.h"

namespace lumivex {

namespace {

using Code = FormatError::Code;

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kExtensible = 0xFFFE;
// A recording whose loudest and quietest samples differ by less than this
// share of the full scale holds no signal, only noise.
constexpr double kMinSwing = 1.0 / 64.0;

std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// Up to four bytes as they may be shown: printable ASCII kept, others '?'.
std::string shown(std::string_view bytes) {
    // Keeps at most four bytes, so a bad header names what it found without copying the file.
    std::string out(bytes.substr(0, 4));
    for (char& c : out) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return out;
}

FormatError error(Code code, std::string detail) {
    return FormatError{code, 0, {}, std::move(detail)};
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
    std::uint16_t block_align = 0;
};

}  // namespace

FormatResult<SignalList> read_wav(std::string_view bytes) {
    // The error shows the form type when the file starts with RIFF, otherwise its first four
    // bytes.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return error(Code::BadHeader, shown(bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF"
                                                ? bytes.substr(8, 4)
                                                : bytes.substr(0, 4)));
    std::optional<Format> format;
    std::string_view data;
    bool have_data = false;
    for (std::size_t at = 12; at + 8 <= bytes.size() && !have_data;) {
        const std::string_view id = bytes.substr(at, 4);
        const std::size_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A chunk claiming more bytes than remain is read only as far as the file goes.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return error(Code::BadHeader, "fmt");
            Format f;
            std::uint16_t tag = le16(bytes, body);
            f.channels = le16(bytes, body + 2);
            f.sample_rate = le32(bytes, body + 4);
            f.block_align = le16(bytes, body + 12);
            f.bits = le16(bytes, body + 14);
            // For the extensible tag the real format is the first word of the sub-format GUID at
            // offset 24, read only when the chunk is long enough to hold it.
            if (tag == kExtensible && available >= 26)
                tag = le16(bytes, body + 24);  // the sub-format's first word
            if (tag != kPcm)
                return error(Code::UnknownFormat, "format " + std::to_string(tag));
            if (f.bits != 8 && f.bits != 16)
                return error(Code::UnknownFormat, std::to_string(f.bits) + "-bit");
            // block_align must hold one sample of every channel: 2 channels of 16 bits need at
            // least 4.
            if (f.channels == 0 || f.sample_rate == 0 || f.block_align < f.channels * (f.bits / 8))
                return error(Code::BadHeader, "fmt");
            format = f;
        } else if (id == "data") {
            if (!format)
                return error(Code::BadStructure, "data");
            // A recording cut short keeps the samples it has.
            data = bytes.substr(body, available);
            have_data = true;
        }
        // Chunks are padded to an even size, so an odd size skips one byte more; the loop ends at
        // the first data chunk.
        at = body + size + (size % 2);
    }
    if (!format)
        return error(Code::MissingField, "fmt");
    if (!have_data)
        return error(Code::MissingField, "data");

    // A trailing partial frame is dropped; one frame or fewer holds no edge to find.
    const std::size_t count = data.size() / format->block_align;
    if (count < 2)
        return error(Code::Empty, {});
    std::vector<int> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * format->block_align;
        // 8-bit samples are unsigned around 128 and 16-bit ones signed, so both end up centred on
        // 0.
        samples[i] = format->bits == 8
                         ? static_cast<int>(static_cast<unsigned char>(data[at])) - 128
                         : static_cast<int>(static_cast<std::int16_t>(le16(data, at)));
    }
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    const double swing = *high - *low;
    const double full_scale = format->bits == 8 ? 256.0 : 65536.0;
    // For 16 bits the swing must reach 65536 / 64 = 1024.
    if (swing < kMinSwing * full_scale)
        return error(Code::Empty, {});
    // Example: low -1000 and high 2000 give thresholds 0 and 1000; the line falls only below 0 and
    // rises only above 1000.
    const double lower = *low + swing / 3.0;
    const double upper = *low + 2.0 * swing / 3.0;

    std::vector<std::uint8_t> line(count);
    // The starting level compares the first sample with the midpoint, since there is no previous
    // level to hold.
    bool level = samples[0] > (*low + swing / 2.0);
    for (std::size_t i = 0; i < count; ++i) {
        if (level && samples[i] < lower)
            level = false;
        else if (!level && samples[i] > upper)
            level = true;
        line[i] = level ? 1 : 0;
    }
    auto demodulated = demodulate(runs_from_samples(line, format->sample_rate));
    if (!demodulated)
        return demodulated.failure();
    // A wave file carries no channel name, so an empty name is passed.
    return SignalList{demodulated_signal(std::move(*demodulated), {})};
}

}  // namespace lumivex
