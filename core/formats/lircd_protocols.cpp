// LIRC's parameters and codes of the protocols a parametric remote is
// written for.
#include "core/formats/lircd_protocols.h"

#include "core/formats/lircd_bits.h"

namespace lumivex::lircd {

namespace {

// The bits of a frame in the order they are sent. LIRC's code is the same
// bits read with the first one sent as the most significant.
class SentBits {
  public:
    // The low `count` bits of `value`, least significant first; a value wider
    // than `count` bits does not fit the frame.
    SentBits& lsb(std::uint64_t value, int count) {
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
        fits_ = fits_ && given;
        return *this;
    }

    std::uint64_t sent() const { return sent_; }  // bit i: the i-th bit sent
    int count() const { return count_; }
    bool fits() const { return fits_; }
    std::uint64_t code() const { return reverse_bits(sent_, count_); }

  private:
    SentBits& put(std::uint64_t value, int count) {
        sent_ |= (value & gen_mask(count)) << count_;
        count_ += count;
        return *this;
    }

    std::uint64_t sent_ = 0;
    int count_ = 0;
    bool fits_ = true;
};

KeyCodes code_of(const SentBits& bits) {
    return bits.fits() ? KeyCodes{bits.code()} : KeyCodes{};
}

// RC6 as LIRC writes it: a one is sent space first, so the code holds the
// frame's bits inverted.
KeyCodes rc6_code_of(const SentBits& bits) {
    return bits.fits() ? KeyCodes{~bits.code() & gen_mask(bits.count())} : KeyCodes{};
}

constexpr LircTiming kNecTiming{
    "SPACE_ENC|CONST_LENGTH", 38000, {9000, 4500}, {563, 1687}, {563, 562}, 0, 563, {}, 108000};
constexpr LircTiming kSamsungTiming{
    "SPACE_ENC|CONST_LENGTH", 38000, {4500, 4500}, {560, 1690}, {560, 560}, 0, 560, {}, 108000};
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

// The Denon frame and its twin (command and the two last bits inverted),
// which Sharp and Denon remotes send in turn while a key is held.
KeyCodes denon_codes(const Fields& f, std::uint64_t kind) {
    SentBits frame, twin;
    frame.lsb(f.address, 5).lsb(f.command, 8).lsb(kind, 2);
    twin.lsb(f.address, 5).inverse(f.command, 8).lsb(kind ^ 3, 2);
    if (!frame.fits())
        return {};
    return {frame.code(), twin.code()};
}

KeyCodes sirc_codes(const Fields& f, int address_bits) {
    return code_of(SentBits().lsb(f.command, 7).lsb(f.address, address_bits));
}

// RC5 and RC5X: the second start bit is the inverted seventh command bit.
KeyCodes rc5_codes(const Fields& f, std::uint64_t first, std::uint64_t last) {
    SentBits bits;
    bits.require(f.command >= first && f.command <= last);
    bits.msb((~f.command >> 6) & 1, 1).msb(0, 1).msb(f.address, 5).msb(f.command & 0x3F, 6);
    return code_of(bits);
}

// RC6 mode 6, 32 bits (MCE): the OEM code (vendor << 8 | sub-device) comes
// in the signal's extra field.
KeyCodes rc6_mode6_codes(const Fields& f, bool mce) {
    const std::uint64_t oem = f.extra.value_or(0);
    SentBits bits;
    bits.require(f.extra.has_value() && (!mce || oem >> 8 == 0x80) && (mce || oem >> 8 != 0x80));
    bits.msb(1, 1).msb(6, 3).msb(0, 1).msb(oem, 16).msb(0, 1).msb(f.address, 7).msb(f.command, 8);
    return rc6_code_of(bits);
}

// The frames most pulse-distance protocols send, fields least significant
// bit first: address then command; each followed by its inverse; or both,
// then both inverted.
KeyCodes plain_codes(const Fields& f, int address_bits, int command_bits) {
    return code_of(SentBits().lsb(f.address, address_bits).lsb(f.command, command_bits));
}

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
    const std::uint64_t vendor = (f.address >> 8) & 0xFFFF;
    const std::uint64_t folded = (vendor ^ (vendor >> 8)) & 0xFF;
    SentBits bits;
    bits.lsb(vendor, 16).lsb((folded ^ (folded >> 4)) & 0xF, 4);
    bits.lsb((f.address >> 4) & 0xF, 4).lsb(f.address & 0xF, 4).lsb(f.command, 10);
    bits.lsb(f.address >> 24, 2);
    const std::uint64_t s = bits.sent();
    return code_of(bits.lsb(((s >> 16) ^ (s >> 24) ^ (s >> 32)) & 0xFF, 8));
}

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
         return code_of(SentBits()
                            .lsb(f.address, 8)
                            .lsb(f.address, 8)
                            .lsb(f.command, 8)
                            .inverse(f.command, 8));
     }},
    // The sub-device comes in the signal's extra field.
    {"Samsung36", &kSamsung36Timing, 36, 16, 0, 0, 0,
     [](const Fields& f) {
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
         return code_of(SentBits().msb(f.address, 4).msb(0, 1).msb(f.command, 7));
     }},
    {"RECS80", &kRecs80Timing, 11, 5, 0, 0x200, 0,
     [](const Fields& f) {
         return code_of(SentBits().msb(1, 1).msb(0, 1).msb(f.address, 3).msb(f.command, 6));
     }},
    {"RC5", &kRc5Timing, 13, 7, 0, 0x800, 0, [](const Fields& f) { return rc5_codes(f, 0, 63); }},
    {"RC5X", &kRc5Timing, 13, 7, 0, 0x800, 0,
     [](const Fields& f) { return rc5_codes(f, 64, 127); }},
    {"RC6", &kRc6Timing, 21, 13, 0, 0x10000, 0x10000,
     [](const Fields& f) {
         return rc6_code_of(
             SentBits().msb(1, 1).msb(0, 3).msb(0, 1).msb(f.address, 8).msb(f.command, 8));
     }},
    {"RC6-6-32", &kRc6Timing, 37, 21, 0, 0x8000, std::uint64_t{1} << 32,
     [](const Fields& f) { return rc6_mode6_codes(f, false); }},
    {"MCE", &kRc6Timing, 37, 21, 0, 0x8000, std::uint64_t{1} << 32,
     [](const Fields& f) { return rc6_mode6_codes(f, true); }},
};

}  // namespace

std::span<const LircProtocol> lircd_protocols() {
    return kLircProtocols;
}

const LircProtocol* lircd_protocol(std::string_view name) {
    for (const LircProtocol& p : kLircProtocols) {
        if (name == p.name)
            return &p;
    }
    return nullptr;
}

}  // namespace lumivex::lircd
