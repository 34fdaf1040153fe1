#include "core/capture/demo_captures.h"

#include <cstdint>
#include <initializer_list>

namespace lumivex {

namespace {

// --- timings in microseconds, one block per protocol
// NEC: 9 ms / 4.5 ms lead, 560 us marks, 560 us (0) or 1690 us (1) spaces;
// a held key repeats as 9 ms / 2.25 ms and a 560 us mark.
constexpr double kNecLeadHigh = 9000;
constexpr double kNecLeadLow = 4500;
constexpr double kNecRepeatLow = 2250;
constexpr double kNecMark = 560;
constexpr double kNecZero = 560;
constexpr double kNecOne = 1690;
constexpr double kNecGap = 40000;
constexpr double kNecRepeatGap = 96000;
// Samsung: 4.5 ms / 4.5 ms lead, NEC-like bits.
constexpr double kSamsungLead = 4500;
constexpr double kSamsungGap = 46000;
// Sony SIRC 12-bit: 2.4 ms start, 600 us spaces, 1200 us (1) or 600 us (0) marks.
constexpr double kSonyStart = 2400;
constexpr double kSonySpace = 600;
constexpr double kSonyOne = 1200;
constexpr double kSonyZero = 600;
constexpr double kSonyGap = 25200;
// RC5: Manchester code, 889 us half-bits; 1 is space then mark.
constexpr double kRc5Half = 889;
constexpr double kRc5Gap = 88900;
// Air conditioner (Panasonic-like): 3.5 ms / 1.75 ms header, 435 us marks,
// 435 us (0) or 1300 us (1) spaces, 16 bytes.
constexpr double kAcLeadHigh = 3500;
constexpr double kAcLeadLow = 1750;
constexpr double kAcMark = 435;
constexpr double kAcZero = 435;
constexpr double kAcOne = 1300;
constexpr double kAcGap = 10000;

// Mark and space of every bit of `bytes`, least significant bit first.
void append_pulse_distance(std::vector<double>& levels, std::initializer_list<std::uint8_t> bytes,
                           double mark, double zero, double one) {
    for (std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            levels.push_back(mark);
            levels.push_back((byte >> bit) & 1 ? one : zero);
        }
    }
}

std::vector<double> nec_key() {
    std::vector<double> l{kNecLeadHigh, kNecLeadLow};
    append_pulse_distance(l, {0x00, 0xFF, 0x45, 0xBA}, kNecMark, kNecZero, kNecOne);
    l.insert(l.end(), {kNecMark, kNecGap});
    return l;
}

std::vector<double> nec_repeat() {
    return {kNecLeadHigh, kNecRepeatLow, kNecMark, kNecRepeatGap};
}

std::vector<double> samsung_key() {
    std::vector<double> l{kSamsungLead, kSamsungLead};
    append_pulse_distance(l, {0x07, 0x07, 0x02, 0xFD}, kNecMark, kNecZero, kNecOne);
    l.insert(l.end(), {kNecMark, kSamsungGap});
    return l;
}

std::vector<double> sony_key() {
    // Command 21 (power), address 1: 7 + 5 bits, least significant first.
    const unsigned code = 21u | (1u << 7);
    std::vector<double> l{kSonyStart, kSonySpace};
    for (int bit = 0; bit < 12; ++bit) {
        l.push_back((code >> bit) & 1 ? kSonyOne : kSonyZero);
        l.push_back(kSonySpace);
    }
    l.back() = kSonyGap;
    return l;
}

std::vector<double> rc5_key() {
    // Start 1, field 1, toggle 0, address 0, command 12 (standby).
    const unsigned code = (1u << 13) | (1u << 12) | (0u << 11) | (0u << 6) | 12u;
    std::vector<bool> halves;  // true: mark
    for (int bit = 13; bit >= 0; --bit) {
        const bool one = (code >> bit) & 1;
        halves.push_back(!one);
        halves.push_back(one);
    }
    // The capture starts with the first mark; equal neighbours join.
    std::vector<double> l;
    bool level = true;
    double length = 0;
    std::size_t i = 0;
    while (!halves[i])
        ++i;
    for (; i < halves.size(); ++i) {
        if (halves[i] == level) {
            length += kRc5Half;
        } else {
            l.push_back(length);
            level = halves[i];
            length = kRc5Half;
        }
    }
    l.push_back(length);
    if (level) {
        l.push_back(kRc5Gap);
    } else {
        l.back() = kRc5Gap;
    }
    return l;
}

std::vector<double> air_conditioner() {
    std::vector<double> l{kAcLeadHigh, kAcLeadLow};
    append_pulse_distance(l,
                          {0x02, 0x20, 0xE0, 0x04, 0x00, 0x39, 0x34, 0x80, 0xAF, 0x0D, 0x00, 0x0E,
                           0xE0, 0x00, 0x00, 0x89},
                          kAcMark, kAcZero, kAcOne);
    l.insert(l.end(), {kAcMark, kAcGap});
    return l;
}

}  // namespace

const std::vector<DemoCapture>& demo_captures() {
    static const std::vector<DemoCapture> captures{
        {"NEC key", nec_key()},         {"NEC repeat", nec_repeat()},
        {"Samsung key", samsung_key()}, {"Sony 12-bit key", sony_key()},
        {"RC5 key", rc5_key()},         {"Air conditioner", air_conditioner()},
    };
    return captures;
}

}  // namespace lumivex
