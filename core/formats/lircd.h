// lircd.conf remote definitions.
//
// Reading parses every remote of the file the way LIRC does (the same keys,
// numbers in C notation, flags, the same corrections: codes masked to their
// bit count, REVERSE, toggle_bit turned into toggle_bit_mask, the RC6 mask)
// and expands each key into the durations LIRC sends for one press, followed
// by the gap LIRC waits after it: raw_codes as they are, parametric codes
// through header, plead, pre_data, pre, the code, post, post_data, ptrail
// and foot, in SPACE_ENC / SPACE_FIRST, RC5 (SHIFT_ENC), RC6, RCMM and XMP
// encodings, with CONST_LENGTH gaps, repeat codes and multi-value keys.
//
// Writing makes one parametric remote when every signal follows one protocol
// LIRC describes by parameters (the signal's own protocol fields, or what the
// identifier names): NEC, NECext, NEC42, NEC42ext, Samsung32, Samsung36, JVC,
// Proton, Kaseikyo, Panasonic_Old, RCA, Denon, Sharp, Thomson, RECS80, SIRC,
// SIRC15, SIRC20, RC5, RC5X, RC6 (mode 0), RC6-6-32 and MCE. Keys of protocols written with the
// same parameters share a remote (NEC with NECext, RC5 with RC5X, Denon with Sharp). Anything else,
// a mix of protocols, fields that do not fit, or a remote that would not read back to the same
// protocol, address and command, is written as raw_codes.
//
// ProtocolFields::extra carries what a frame needs beyond address and
// command: Samsung36's sub-device, the OEM code (vendor << 8 | sub-device,
// 0x800F for most MCE remotes) of RC6-6-32 and MCE. Without it those stay raw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/signal.h"

namespace lumivex {

// LIRC's flag bits.
namespace lirc_flag {
inline constexpr std::uint32_t kRawCodes = 0x0001;
inline constexpr std::uint32_t kRc5 = 0x0002;  // also SHIFT_ENC
inline constexpr std::uint32_t kRc6 = 0x0004;
inline constexpr std::uint32_t kRcmm = 0x0008;
inline constexpr std::uint32_t kSpaceEnc = 0x0010;
inline constexpr std::uint32_t kSpaceFirst = 0x0020;
inline constexpr std::uint32_t kGoldstar = 0x0040;
inline constexpr std::uint32_t kGrundig = 0x0080;
inline constexpr std::uint32_t kBo = 0x0100;
inline constexpr std::uint32_t kSerial = 0x0200;
inline constexpr std::uint32_t kXmp = 0x0400;
inline constexpr std::uint32_t kReverse = 0x0800;
inline constexpr std::uint32_t kNoHeadRep = 0x1000;
inline constexpr std::uint32_t kNoFootRep = 0x2000;
inline constexpr std::uint32_t kConstLength = 0x4000;
inline constexpr std::uint32_t kRepeatHeader = 0x8000;
inline constexpr std::uint32_t kProtocolMask = 0x07FF;
}  // namespace lirc_flag

struct LircCode {
    std::string name;
    int line = 0;
    std::vector<std::uint64_t> values;  // parametric: the code, then further values
    std::vector<std::int64_t> raw;      // raw_codes: pulse, space, ..., pulse
};

struct LircRemote {
    std::string name;
    int line = 0;
    std::uint32_t flags = 0;
    int bits = 0, pre_data_bits = 0, post_data_bits = 0;
    std::uint64_t pre_data = 0, post_data = 0;
    int eps = 0, aeps = 0;
    std::int64_t phead = 0, shead = 0, pthree = 0, sthree = 0, ptwo = 0, stwo = 0;
    std::int64_t pone = 0, sone = 0, pzero = 0, szero = 0, plead = 0, ptrail = 0;
    std::int64_t pfoot = 0, sfoot = 0, prepeat = 0, srepeat = 0;
    std::int64_t pre_p = 0, pre_s = 0, post_p = 0, post_s = 0;
    std::int64_t gap = 0, gap2 = 0, repeat_gap = 0;
    int toggle_bit = 0;
    int toggle_bit_line = 0;  // where toggle_bit (or repeat_bit) was set
    std::uint64_t toggle_bit_mask = 0, toggle_mask = 0, rc6_mask = 0, ignore_mask = 0;
    std::uint64_t repeat_mask = 0;
    std::uint64_t toggle_bit_mask_state = 0;  // as LIRC starts it
    int min_repeat = 0, min_code_repeat = 0, suppress_repeat = 0, manual_sort = 0;
    std::optional<std::uint32_t> frequency;
    std::optional<std::uint32_t> duty_cycle;  // percent
    std::vector<LircCode> codes;

    bool is_raw() const { return (flags & lirc_flag::kProtocolMask) == lirc_flag::kRawCodes; }
    int bit_count() const { return pre_data_bits + bits + post_data_bits; }
};

FormatResult<std::vector<LircRemote>> parse_lircd(std::string_view text);

// How LIRC sends a key: the toggle bits' state, and whether the key is sent as
// the repeat of a held key.
struct LircPress {
    std::uint64_t toggle_bit_mask_state = 0;
    bool repeat = false;
};

// What LIRC sends for one key: pulse, space, ..., pulse, then the gap.
struct LircBurst {
    std::vector<std::int64_t> durations;
    std::int64_t gap = 0;
};

// NotEncodable (naming the key) where LIRC sends nothing: serial, Grundig
// and B&O remotes, remotes without timings, zero levels, bursts longer
// than LIRC's buffer, CONST_LENGTH gaps shorter than the burst.
FormatResult<LircBurst> expand_lirc_code(const LircRemote& remote, const LircCode& code,
                                         const LircPress& press);

// Every key of every remote, in file order, as one first press.
FormatResult<SignalList> read_lircd(std::string_view text);

struct LircdWriteOptions {
    std::string remote_name = "lumivex";
    // Names the protocol of signals that do not carry protocol fields, and
    // checks that each key of a parametric remote reads back as it was named.
    ProtocolIdentifier identify;
};

inline constexpr double kLircdDefaultGapUs = 100000.0;

FormatResult<std::string> write_lircd(const SignalList& signals,
                                      const LircdWriteOptions& options = {});

// Protocols a parametric remote can be written for.
bool lircd_writes_parametric(std::string_view protocol);

}  // namespace lumivex
