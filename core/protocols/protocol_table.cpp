#include "core/protocols/protocol_table.h"

#include <iterator>

namespace lumivex::protocols {

namespace {

// The fields every row has.
constexpr ProtocolRow row_of(std::string_view name, Symbol lead, int bits,
                             std::string_view layout) {
    ProtocolRow row;
    row.name = name;
    row.lead = lead;
    row.bits = bits;
    row.layout = layout;
    return row;
}

// Pulse distance: one mark, two spaces.
constexpr ProtocolRow distance(std::string_view name, Symbol lead, double mark, double zero,
                               double one, int bits, std::string_view layout) {
    ProtocolRow row = row_of(name, lead, bits, layout);
    row.symbols[0] = {mark, zero};
    row.symbols[1] = {mark, one};
    row.stop_mark = mark;
    return row;
}

// Pulse width: two marks, one space; no stop mark.
constexpr ProtocolRow width(std::string_view name, Symbol lead, double zero, double one,
                            double space, int bits, std::string_view layout) {
    ProtocolRow row = row_of(name, lead, bits, layout);
    row.symbols[0] = {zero, space};
    row.symbols[1] = {one, space};
    return row;
}

// A row read in units of `unit`: bi-phase, and the own codings.
constexpr ProtocolRow biphase(std::string_view name, Coding coding, double unit, Symbol lead,
                              int bits, std::string_view layout) {
    ProtocolRow row = row_of(name, lead, bits, layout);
    row.coding = coding;
    row.unit = unit;
    row.msb_first = true;
    return row;
}

// Mark and space both change with the bit.
constexpr ProtocolRow mixed(std::string_view name, Symbol lead, Symbol zero, Symbol one,
                            double stop, int bits, std::string_view layout) {
    ProtocolRow row = width(name, lead, zero.mark, one.mark, zero.space, bits, layout);
    row.symbols[1].space = one.space;
    row.stop_mark = stop;
    return row;
}

// One member of a row set to a value.
template <class T>
constexpr ProtocolRow with(ProtocolRow row, T ProtocolRow::*member, T value) {
    row.*member = value;
    return row;
}
constexpr ProtocolRow msb(ProtocolRow row) {
    return with(row, &ProtocolRow::msb_first, true);
}
constexpr ProtocolRow lsb(ProtocolRow row) {
    return with(row, &ProtocolRow::msb_first, false);
}
constexpr ProtocolRow special(ProtocolRow row, Special s) {
    return with(row, &ProtocolRow::special, s);
}
constexpr ProtocolRow with_sync(ProtocolRow row, Symbol sync) {
    return with(row, &ProtocolRow::sync, sync);
}
constexpr ProtocolRow long_bit(ProtocolRow row, int bit) {
    return with(row, &ProtocolRow::long_bit, bit);
}
constexpr ProtocolRow follows(ProtocolRow row) {
    return with(row, &ProtocolRow::follows_only, true);
}
constexpr ProtocolRow preamble(ProtocolRow row) {
    return with(row, &ProtocolRow::preamble, true);
}
constexpr ProtocolRow family(ProtocolRow row, std::string_view f) {
    return with(row, &ProtocolRow::family, f);
}
constexpr ProtocolRow carrier(ProtocolRow row, double hz) {
    return with(row, &ProtocolRow::carrier_hz, hz);
}

// Four bits per pair: one mark, sixteen spaces 136 us apart (XMP).
constexpr ProtocolRow nibbles(std::string_view name, double mark, double space0, double step,
                              int bits, std::string_view layout) {
    ProtocolRow row = row_of(name, {}, bits, layout);
    for (int k = 0; k < 16; ++k)
        row.symbols[k] = {mark, space0 + k * step};
    row.symbol_bits = 4;
    row.stop_mark = mark;
    row.msb_first = true;
    return row;
}

// Two bits per pair: mark and space each short or long (DirecTV), or one
// mark and four spaces (RC-MM).
constexpr ProtocolRow quad(std::string_view name, Symbol lead, Symbol s0, Symbol s1, Symbol s2,
                           Symbol s3, double stop, int bits, std::string_view layout) {
    ProtocolRow row = row_of(name, lead, bits, layout);
    row.symbols[0] = s0;
    row.symbols[1] = s1;
    row.symbols[2] = s2;
    row.symbols[3] = s3;
    row.symbol_bits = 2;
    row.stop_mark = stop;
    row.msb_first = true;
    return row;
}

// One unit per bit after the lead, a mark for 1 and a space for 0, then a
// stop mark (PCTV).
constexpr ProtocolRow serial(std::string_view name, double unit, Symbol lead, double stop, int bits,
                             std::string_view layout) {
    ProtocolRow row = row_of(name, lead, bits, layout);
    row.coding = Coding::Serial;
    row.unit = unit;
    row.stop_mark = stop;
    return row;
}
constexpr ProtocolRow min_gap(ProtocolRow row, double gap) {
    return with(row, &ProtocolRow::min_gap, gap);
}
constexpr ProtocolRow weak(ProtocolRow row) {
    return with(row, &ProtocolRow::weak, true);
}

constexpr Symbol kNecLead{9000, 4500};
constexpr Symbol kSamsungLead{4500, 4500};
constexpr Symbol kNoLead{};

// RC-MM (Nokia) 4-PPM timing.
constexpr double kRcmmMark = 166.7;
constexpr Symbol kRcmmLead{416.7, 277.8};
constexpr Symbol kRcmm0{kRcmmMark, 277.8}, kRcmm1{kRcmmMark, 444.4}, kRcmm2{kRcmmMark, 611.1},
    kRcmm3{kRcmmMark, 777.8};
// Kathrein: 210 us marks; spaces of 1400 (0), 3000 (1), 4600 (bit 6 or 8) and
// 6218 us (lead and trailer).
constexpr double kKathreinMark = 210;
constexpr Symbol kKathreinLead{kKathreinMark, 6218};
constexpr Symbol kKathrein0{kKathreinMark, 1400}, kKathrein1{kKathreinMark, 3000},
    kKathreinSync{kKathreinMark, 4600};
// Matsushita's timing (Emerson): 872 us unit, 4 + 4 units lead.
constexpr Symbol kMatsushitaLead{3488, 3488};
// LG's TV remotes: NEC's timing a little shorter, 28 bits.
constexpr Symbol kLgLead{8500, 4250};
// Xiaomi (Mi Box): one 580 us mark, four spaces 290 us apart, two bits each.
constexpr double kXiaomiMark = 580;
constexpr Symbol kXiaomi0{kXiaomiMark, 580}, kXiaomi1{kXiaomiMark, 870},
    kXiaomi2{kXiaomiMark, 1160}, kXiaomi3{kXiaomiMark, 1450};
// DirecTV: 600 us unit, mark and space short or long.
constexpr Symbol kTv0{600, 600}, kTv1{600, 1200}, kTv2{1200, 600}, kTv3{1200, 1200};

constexpr ProtocolRow kRows[] = {
    // NEC family: 560 us bits, 9 ms + 4.5 ms lead.
    distance("NEC", kNecLead, 560, 560, 1690, 32, "A:8 ~A:8 C:8 ~C:8"),
    distance("NECext", kNecLead, 560, 560, 1690, 32, "A:16 C:16"),
    special(family(distance("NEC", {9000, 2250}, 560, 560, 1690, 0, ""), "NEC"),
            Special::NecRepeat),
    distance("NEC42", kNecLead, 560, 560, 1690, 42, "A:13 ~A:13 C:8 ~C:8"),
    distance("NEC42ext", kNecLead, 560, 560, 1690, 42, "A:26 C:16"),
    distance("Samsung32", kSamsungLead, 560, 560, 1690, 32, "A:8 =A:8 C:8 ~C:8"),
    with_sync(distance("Samsung36", kSamsungLead, 500, 500, 1500, 36, "A:16 | S:4 C:8 ~C:8"),
              {500, 4500}),
    // NEC's extended frame behind Samsung's lead (DecodeIR's NECx).
    distance("NECext", kSamsungLead, 560, 560, 1690, 32, "A:16 C:16"),
    // Coolix air conditioners (Midea and its many brands): Samsung48's timing,
    // every byte followed by its inverse, the first byte's high nibble 0xB
    // (read here least significant bit first: low nibble 0xD).
    special(distance("Coolix", kSamsungLead, 560, 560, 1690, 48, "A:8 ~A:8 C:8 ~C:8 E:8 ~E:8"),
            Special::Coolix),
    distance("Samsung48", kSamsungLead, 560, 560, 1690, 48, "A:16 C:8 ~C:8 E:8 ~E:8"),
    distance("JVC", {8400, 4200}, 526, 526, 1574, 16, "A:8 C:8"),
    // LG TV remotes (LG2: the same frame behind another lead): address,
    // command, then the sum of the command's nibbles.
    special(msb(distance("LG", kLgLead, 550, 550, 1600, 28, "A:8 C:16 X:4")), Special::LgSum),
    special(msb(distance("LG2", {3200, 9900}, 480, 550, 1600, 28, "A:8 C:16 X:4")), Special::LgSum),
    // Midea's 24-bit code (fans, heaters): NEC's timing, each byte sent
    // again inverted, most significant bit first.
    msb(distance("Midea24", {8960, 4480}, 560, 560, 1680, 48, "A:8 ~A:8 C:8 ~C:8 E:8 ~E:8")),
    // Pulse width behind NEC's lead: device and function, both sent again
    // inverted.
    msb(width("Sunfire", {8960, 4480}, 560, 1680, 560, 24, "A:4 C:8 ~A:4 ~C:8")),
    // G.I. Cable: function, device and a check nibble; repeats with NEC's
    // repeat frame.
    special(distance("GICable", {8820, 4410}, 490, 2205, 4410, 16, "C:8 A:4 X:4"),
            Special::GiCable),
    distance("Logitech", {3937, 4572}, 381, 508, 1016, 24, "A:4 ~A:4 C:8 ~C:8"),
    // Doshisha LED lights (RCZ01 remote): 32 fixed bits, command, channel.
    msb(distance("Doshisha", {3412, 1722}, 420, 452, 1310, 40, "#32779:16 #12360:16 C:7 A:1")),
    distance("InterVideo RC-201", {3000, 1500}, 300, 300, 900, 17, "#0:1 C:6 #768:10"),
    // Whynter air conditioners send a 0 bit before the lead.
    msb(with_sync(distance("Whynter", {750, 750}, 750, 750, 2150, 32, "| C:32"), {2850, 2850})),
    // Metz: toggle, device and function, each sent again inverted.
    msb(distance("Metz", {880, 2336}, 473, 940, 1640, 19, "T:1 A:3 ~A:3 C:6 ~C:6")),
    // Zepeal fans: pulse width behind a lead, the first byte 0x6C.
    msb(mixed("Zepeal", {2330, 3380}, {420, 1300}, {1300, 420}, 420, 16, "#108:8 C:8")),
    // LEGO Power Functions: toggle, escape, channel, 8 bits, check nibble.
    special(msb(distance("LEGO", {158, 1026}, 158, 263, 553, 16, "T:1 E:1 A:2 C:8 X:4")),
            Special::LegoLrc),
    // Dish Network: a 400 us lead mark, the function most significant bit
    // first, then subdevice and device.
    carrier(
        special(distance("Dish", {400, 6100}, 400, 2800, 1700, 16, "C:6 S:5 A:5"), Special::Dish),
        57600),
    // Dishplayer: Dish's timing at 38 kHz (535 us unit), 13 bits.
    msb(distance("Dishplayer", {535, 5885}, 535, 2675, 1605, 13, "C:6 S:5 A:2")),
    // Toto washlets: 15 fixed bits, then two bytes and the byte that makes
    // the three xor to 0.
    special(distance("Toto", {6197, 2754}, 600, 516, 1634, 39, "#2050:15 C:16 X:8"),
            Special::TotoXor),
    // G.I. 4DTV: function, device and a Hamming code over both.
    carrier(special(distance("GI4DTV", {4960, 1984}, 992, 992, 2976, 12, "C:6 A:2 X:4"),
                    Special::Gi4dtv),
            37300),
    // X10 (home automation remotes): 0 a short mark and a long space, 1 both
    // 3955 us; the function, then inverted; a 11.9 ms closing mark.
    carrier(min_gap(mixed("X10", {3955, 3955}, {1130, 6780}, {3955, 3955}, 11865, 10, "C:5 ~C:5"),
                    3000),
            40800),
    // Somfy blinds: pulse width behind a 2 ms + 0.5 ms lead; function,
    // device and a check nibble.
    carrier(special(mixed("Somfy", {2072, 484}, {308, 881}, {669, 520}, 0, 9, "C:2 A:3 X:4"),
                    Special::Somfy),
            35700),
    // MagiQuest wands: no lead, eight 0 bits, the wand's id and the
    // magnitude of the swish; pulse width, the pair always about 1150 us.
    msb(mixed("MagiQuest", kNoLead, {280, 850}, {580, 600}, 0, 56, "#0:8 A:32 C:16")),
    // RECS80 with a lead pair and a 4-bit device.
    msb(distance("RECS80EXT", {158, 3637}, 158, 4902, 7432, 12, "-:1 T:1 A:4 C:6")),
    follows(distance("JVC", kNoLead, 526, 526, 1574, 16, "A:8 C:8")),
    with_sync(distance("Proton", {8000, 4000}, 500, 500, 1500, 16, "A:8 | C:8"), {500, 4000}),
    carrier(special(distance("Kaseikyo", {3456, 1728}, 432, 432, 1296, 48,
                             "V:16 X:4 G:4 H:4 C:10 I:2 Y:8"),
                    Special::Kaseikyo),
            36700),
    distance("Panasonic_Old", {3332, 3332}, 833, 833, 2499, 22, "A:5 C:6 ~A:5 ~C:6"),
    // RCA fields least significant bit first, as Flipper reads them.
    carrier(distance("RCA", {4000, 4000}, 500, 1000, 2000, 24, "A:4 C:8 ~A:4 ~C:8"), 56000),
    distance("Bose", {1000, 1500}, 500, 500, 1500, 16, "C:8 ~C:8"),
    // Emerson's frame carries its fields twice, the second time inverted;
    // other frames of that timing are Matsushita's 12-bit command and address.
    distance("Emerson", kMatsushitaLead, 872, 872, 2616, 24, "A:6 C:6 ~A:6 ~C:6"),
    distance("Matsushita", kMatsushitaLead, 872, 872, 2616, 24, "C:12 A:12"),
    msb(distance("Vincent", {2500, 4600}, 550, 550, 1540, 32, "A:16 C:8 =C:8")),
    special(distance("RCCAR", {2000, 2000}, 600, 900, 450, 13, "X:2 A:2 C:8 Y:1"), Special::RcCar),
    msb(distance("Pentax", {13000, 3000}, 1000, 1000, 3000, 6, "C:6")),
    msb(distance("Nikon", {2200, 27100}, 500, 1500, 3500, 2, "C:2")),
    // No lead and no check: only frames with a gap of their own, and only
    // in captures where no other row finds a frame.
    weak(min_gap(distance("Akai", kNoLead, 289, 751, 1821, 10, "A:3 C:7"), 6000)),
    special(distance("Denon", kNoLead, 264, 792, 1848, 15, "A:5 C:8 X:2"), Special::DenonSharp),
    msb(distance("Thomson", kNoLead, 500, 2000, 4500, 12, "A:4 T:1 C:7")),
    msb(distance("RECS80", kNoLead, 158, 4902, 7432, 11, "#1:1 T:1 A:3 C:6")),
    msb(with_sync(distance("Pace MSS", {630, 3150}, 630, 4410, 6930, 10, "| T:1 A:1 C:8"),
                  {630, 3150})),
    distance("FDC", {2085, 966}, 300, 220, 715, 40, "A:8 -:16 C:8 ~C:8"),
    msb(distance("Telefunken", {600, 1500}, 600, 450, 1500, 15, "C:15")),
    // Sony SIRC: pulse width, 600 us unit.
    // MilesTag2 laser tag: SIRC's timing most significant bit first; a shot
    // (first bit 0: player, team and damage) or a message (first bit 1, id,
    // data, the closing byte 0xE8).
    msb(width("MilesTag2", {2400, 600}, 600, 1200, 600, 14, "#0:1 A:7 C:6")),
    msb(width("MilesTag2", {2400, 600}, 600, 1200, 600, 24, "#1:1 A:7 C:8 #232:8")),
    carrier(width("SIRC", {2400, 600}, 600, 1200, 600, 12, "C:7 A:5"), 40000),
    carrier(width("SIRC15", {2400, 600}, 600, 1200, 600, 15, "C:7 A:8"), 40000),
    carrier(special(width("SIRC20", {2400, 600}, 600, 1200, 600, 20, "C:7 A:13"), Special::Sirc20),
            40000),
    // GXB: short or long mark, the pair always 2080 us.
    msb(mixed("GXB", {520, 520}, {520, 1560}, {1560, 520}, 520, 13, "A:4 C:8 -:1")),
    mixed("F12", kNoLead, {422, 1266}, {1266, 422}, 0, 12, "A:3 S:1 C:8"),
    // Two bits per pair.
    special(quad("DirecTV", {6000, 1200}, kTv0, kTv1, kTv2, kTv3, 600, 16, "A:4 C:8 X:4"),
            Special::DirecTv),
    special(family(quad("DirecTV", {3000, 1200}, kTv0, kTv1, kTv2, kTv3, 600, 16, "A:4 C:8 X:4"),
                   "DirecTV"),
            Special::DirecTv),
    special(nibbles("XMP", 210, 760, 136.7, 32, "S:4 X:4 E:16 A:8"), Special::Xmp),
    carrier(special(quad("Xiaomi", {1000, kXiaomiMark}, kXiaomi0, kXiaomi1, kXiaomi2, kXiaomi3,
                         kXiaomiMark, 20, "A:8 C:8 X:4"),
                    Special::XiaomiXor),
            36000),
    quad("Nokia32", kRcmmLead, kRcmm0, kRcmm1, kRcmm2, kRcmm3, kRcmmMark, 32,
         "A:8 S:8 T:1 -:7 C:8"),
    quad("RC-MM", kRcmmLead, kRcmm0, kRcmm1, kRcmm2, kRcmm3, kRcmmMark, 24, "A:8 S:8 C:8"),
    quad("RC-MM", kRcmmLead, kRcmm0, kRcmm1, kRcmm2, kRcmm3, kRcmmMark, 12, "A:4 C:8"),
    // Two bits a space, the trailer space (symbol 3) like the lead's.
    special(quad("Kathrein", kKathreinLead, kKathrein0, kKathrein1, kKathreinSync, kKathreinLead,
                 kKathreinMark, 26, "#0:2 A:8 C:14 #3:2"),
            Special::Kathrein),
    // Bi-phase.
    carrier(biphase("RC5", Coding::BiPhase, 889, kNoLead, 14, "#1:1 #1:1 T:1 A:5 C:6"), 36000),
    carrier(special(biphase("RC5X", Coding::BiPhase, 889, kNoLead, 14, "#1:1 #0:1 T:1 A:5 C:6"),
                    Special::Rc5x),
            36000),
    biphase("S100", Coding::BiPhase, 889, kNoLead, 15, "#1:1 #1:1 T:1 A:5 C:7"),
    biphase("Siemens", Coding::BiPhaseInverted, 275, kNoLead, 23, "#1:1 A:11 C:10 ~C:1"),
    carrier(special(long_bit(biphase("RC6", Coding::BiPhaseInverted, 444, {2666, 889}, 21,
                                     "#1:1 #0:3 T:1 A:8 C:8"),
                             4),
                    Special::Rc6),
            36000),
    special(long_bit(biphase("RC6-6-20", Coding::BiPhaseInverted, 444, {2666, 889}, 25,
                             "#1:1 #6:3 T:1 A:8 C:12"),
                     4),
            Special::Rc6),
    // RC6 mode 6 with 24 bits (DecodeIR's Replay) and 28 bits (Sky Q).
    carrier(special(long_bit(biphase("RC6-6-24", Coding::BiPhaseInverted, 444, {2666, 889}, 29,
                                     "#1:1 #6:3 T:1 A:8 S:8 C:8"),
                             4),
                    Special::Rc6),
            36000),
    carrier(special(long_bit(biphase("RC6-6-28", Coding::BiPhaseInverted, 444, {2666, 889}, 33,
                                     "#1:1 #6:3 T:1 A:8 S:12 C:8"),
                             4),
                    Special::Rc6),
            36000),
    // MCE remotes send this frame: the row's carrier is theirs.
    carrier(special(long_bit(biphase("RC6-6-32", Coding::BiPhaseInverted, 444, {2666, 889}, 37,
                                     "#1:1 #6:3 -:1 V:8 S:8 T:1 A:7 C:8"),
                             4),
                    Special::Rc6Mode6),
            36000),
    preamble(biphase("Blaupunkt", Coding::BiPhaseInverted, 528, {528, 2640}, 10, "#1023:10")),
    lsb(biphase("Blaupunkt", Coding::BiPhaseInverted, 528, {528, 2640}, 10, "#1:1 C:7 A:2")),
    special(lsb(biphase("NRC17", Coding::BiPhaseInverted, 500, {500, 2500}, 17, "#1:1 C:8 A:8")),
            Special::NrcStart),
    special(lsb(biphase("NRC16", Coding::BiPhaseInverted, 500, {500, 2500}, 16, "#1:1 C:8 A:7")),
            Special::NrcStart),
    special(lsb(biphase("IR60", Coding::BiPhaseInverted, 500, {500, 2500}, 7, "C:7")),
            Special::Ir60Start),
    // RCII: after the lead a start bit 0 at twice the unit (its space in the
    // lead's), then nine bits.
    long_bit(biphase("RCII", Coding::BiPhaseInverted, 512, {512, 1536}, 10, "#0:1 C:9"), 0),
    // Two start bits 1 0 and no lead; A1 TV boxes send 250 us marks and
    // 150 us spaces.
    with(biphase("A1TVBox", Coding::BiPhaseInverted, 200, kNoLead, 18, "#1:1 #0:1 A:8 C:8"),
         &ProtocolRow::mark_bias, 50.0),
    biphase("Merlin", Coding::BiPhaseInverted, 210, kNoLead, 19, "#1:1 A:8 C:9 ~C:1"),
    // Ortek (Hama): a 0 whose space lengthens the lead's, address, frame type
    // (3 first, 1 and 2 after it), command, parity, one unknown bit, then 1 0.
    special(biphase("Ortek", Coding::BiPhaseInverted, 500, {2000, 500}, 17,
                    "#0:1 A:4 T:2 C:6 X:1 -:1 #1:1 #0:1"),
            Special::Ortek),
    // Own codings.
    biphase("Grundig16-30", Coding::Grundig16, 578, {806, 2960}, 16, "T:1 C:8 A:7"),
    biphase("Bang Olu", Coding::BangOlufsen, 3125, {200, 3125}, 17, "-:1 C:16"),
    serial("PCTV", 832, {1664, 6656}, 1664, 17, "#1:1 A:8 C:8"),
};

static_assert(std::size(kRows) <= kMaxProtocolRows, "identify() reads at most this many rows");

}  // namespace

std::span<const ProtocolRow> protocol_rows() {
    return kRows;
}

}  // namespace lumivex::protocols
