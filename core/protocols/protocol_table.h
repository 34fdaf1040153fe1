// Infrared protocols as rows of a table. Most remote-control codes are one of
// a few codings with different numbers: pulse distance, pulse width, pairs
// carrying two bits, bi-phase of either polarity, each with an optional lead,
// stop mark and sync pair. A row gives those numbers, its carrier and a field
// layout; the engines in identify.cpp read every row the same way, encode.cpp
// writes them.
//
// Field layouts are short texts, read in transmission order:
//   A:8     the next 8 bits are field A (bits read later go above earlier ones)
//   ~A:8    the next 8 bits are the inverse of the low 8 bits of A (a check)
//   =A:8    the next 8 bits repeat the low 8 bits of A (a check)
//   #5:3    the next 3 bits hold the constant 5 (a check)
//   -:4     4 bits that carry nothing we report
//   |       a sync pair (the row's sync mark and space) stands here
// Bits of a field arrive least significant first unless the row is msb_first.
// Field letters: A address, C command, T toggle, S sub-device, E extension,
// V vendor, G genre 1, H genre 2, I id, X and Y check values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumivex::protocols {

enum class Coding : std::uint8_t {
    Pairs,            // each mark/space pair is one symbol of the row's symbol table
    BiPhase,          // Manchester, 1 = space then mark (RC5)
    BiPhaseInverted,  // Manchester, 1 = mark then space (RC6, Blaupunkt, NRC17)
    Grundig16,        // two bits in six units: where the mark stands (Grundig16-30)
    BangOlufsen,      // spaces of 1, 2 or 3 units: 0, same again, 1 (B&O)
    Serial,           // one unit per bit after the lead: mark 1, space 0 (PCTV)
};

// What a row's special step does after the layout is read (checks and names
// that a layout alone cannot say). Both sides of each, identify and encode,
// are one entry of specials.cpp.
enum class Special : std::uint8_t {
    None,
    Kaseikyo,    // vendor parity nibble and data parity byte
    DenonSharp,  // last two bits tell Denon / Sharp and the inverted twin frame
    DirecTv,     // 4-bit checksum over the command
    Rc6,         // the mode field from the three mode bits
    Rc6Mode6,    // 32-bit mode 6: MCE when the OEM code is 0x800F
    Rc5x,        // command bit 6 is the inverted second start bit
    Sirc20,      // address = device + 32 x extension
    NecRepeat,   // repeat frame: fields of the frame before
    NrcStart,    // command 254 with all-ones address is the start frame
    Ir60Start,   // command 0x7C is the start frame
    Xmp,         // the device frame, then the command frame (second nibble 8 or more)
    Kathrein,    // two bits a space: 0, 1 or the long space that stands for bit 6 or 8
    RcCar,       // command bits 8, 9 and 10 come before and after the address
    Ortek,       // parity over address, frame type and command; frame types 1 and 2 repeat
    Coolix,      // three bytes, each sent again inverted, most significant bit first; prefix 0xB
    LgSum,       // 4-bit sum of the command's nibbles (LG, LG2)
    GiCable,     // 4-bit check: minus the sum of the device and the command's nibbles
    LegoLrc,     // 4-bit check: 15 xor the three nibbles before it
    XiaomiXor,   // 4-bit check: xor of the device's and the command's nibbles
    Dish,        // function most significant bit first, subdevice and device least
    TotoXor,     // the check byte makes the three bytes xor to 0
    Gi4dtv,      // a 4-bit Hamming code over function and device
    Somfy,       // 4-bit check: 4 x function + device + 3
};

struct Symbol {
    double mark = 0;
    double space = 0;
};

// Field slots of a frame.
enum Field : std::uint8_t {
    kAddress,
    kCommand,
    kToggle,
    kSubdevice,
    kExtension,
    kVendor,
    kGenre1,
    kGenre2,
    kId,
    kMode,
    kCheckX,
    kCheckY,
    kFieldCount
};

struct ProtocolRow {
    std::string_view name;
    Coding coding = Coding::Pairs;
    Symbol lead;           // mark 0: no lead
    Symbol symbols[16];    // Pairs: 2, 4 or 16 symbols (1, 2 or 4 bits, msb first)
    int symbol_bits = 1;   // bits per symbol of a Pairs row
    double unit = 0;       // half-bit time of a bi-phase row, bit time of a serial row
    int long_bit = -1;     // bi-phase bit sent at twice the unit (RC6 trailer, RCII start)
    double mark_bias = 0;  // bi-phase: marks sent this much longer, spaces this much shorter
    double stop_mark = 0;  // 0: the last symbol's space is the gap (serial: stop after the bits)
    Symbol sync;           // the pair a '|' in the layout stands for
    int bits = 0;          // bits of the frame (sync pairs not counted)
    bool msb_first = false;
    std::string_view layout;
    Special special = Special::None;
    double min_gap = 0;         // after the frame; 0: derived from the symbols
    bool follows_only = false;  // a frame without lead that only counts after its own protocol
    bool preamble = false;      // a start frame before the real ones (fields not reported)
    bool weak = false;          // no lead and no check: names a capture only when no other row does
    std::string_view family;    // rows of one protocol share it for repeats ("" = name)
    double carrier_hz = 38000;  // the carrier the protocol is sent on
};

// The most rows the table may have (identify() keeps one reading per row).
inline constexpr std::size_t kMaxProtocolRows = 128;

std::span<const ProtocolRow> protocol_rows();

}  // namespace lumivex::protocols
