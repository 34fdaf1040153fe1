// The rows of the decoded view and the learned key's summary, in both
// languages.
#include "core/decoding/decoded_rows.h"

#include <gtest/gtest.h>

#include "core/capture/frame_decoder.h"
#include "core/protocols/aircon.h"
#include "core/protocols/encode.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

// NEC address 0x04 command 0x08, then a repeat frame.
std::vector<double> nec_with_repeat() {
    // The last level becomes a 40000 us gap closing the key frame. The NEC repeat follows: a
    // 9000/2250 lead, a 560 mark and a long gap.
    std::vector<double> levels = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    levels.back() = 40000;
    for (double d : {9000.0, 2250.0, 560.0, 96000.0})
        levels.push_back(d);
    return levels;
}

std::vector<double> rc5(std::uint32_t address, std::uint32_t command, std::uint32_t toggle) {
    protocols::FieldValues fields;
    fields.set(protocols::kAddress, address);
    fields.set(protocols::kCommand, command);
    fields.set(protocols::kToggle, toggle);
    auto levels = protocols::encode_protocol("RC5", fields);
    EXPECT_TRUE(levels);
    std::vector<double> out = *levels;
    // An odd level count gets a closing 90000 gap, so the levels stay in mark/space pairs.
    if (out.size() % 2 == 1)
        out.push_back(90000);
    return out;
}

TEST(DecodedRows, OneRowPerFrameAndAnUnknownRowPerChannel) {
    ChannelStore store;
    test::load_channel(store, 1, nec_with_repeat());
    // These six levels fit no protocol and give one "unknown" row for channel 3.
    test::load_channel(store, 3, {1000, 1000, 3000, 500, 700, 20000});
    const std::vector<DecodedRow> rows = decoded_rows(store, Language::English);
    ASSERT_EQ(rows.size(), 3U);

    using Cells = std::array<std::string, kDecodedColumns>;
    // The deviation cell is copied from the row itself so that the array compares, and it is
    // checked on its own below. Levels "1-67" are one-based and inclusive, matching first_level 0
    // and level_count 67.
    EXPECT_EQ(rows[0].cells, (Cells{"1", "1/2", "NEC", "0x04 (4)", "0x08 (8)", "", "key", "1-67",
                                    rows[0].cells[kColDeviation], "38 kHz (nominal)", ""}));
    EXPECT_EQ(rows[0].first_level, 0);
    EXPECT_EQ(rows[0].level_count, 67);
    EXPECT_EQ(rows[1].cells[kColFrame], "2/2");
    EXPECT_EQ(rows[1].cells[kColKind], "repeat");
    EXPECT_EQ(rows[1].first_level, 68);
    // The repeat starts at index 68, shown as 69; index 67, the 40000 us gap, belongs to neither
    // frame.
    EXPECT_EQ(rows[1].cells[kColLevels], "69-71");
    EXPECT_EQ(rows[0].cells[kColDeviation], "0.0 %");

    EXPECT_EQ(rows[2].channel, 3);
    EXPECT_EQ(rows[2].cells[kColProtocol], "unknown");
    // The unknown row covers no levels and shows no carrier.
    EXPECT_EQ(rows[2].level_count, 0);
    EXPECT_EQ(rows[2].cells[kColCarrier], "");

    const std::vector<DecodedRow> chinese = decoded_rows(store, Language::Chinese);
    EXPECT_EQ(chinese[0].cells[kColKind], "按键");
    EXPECT_EQ(chinese[1].cells[kColKind], "重复");
    EXPECT_EQ(chinese[2].cells[kColProtocol], "未知");
}

TEST(DecodedRows, DeviationAndExtraFieldsAreShown) {
    ChannelStore store;
    std::vector<double> stretched = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    // Every level but the last is 5 % longer, which gives a nonzero timing deviation while the
    // trailing gap stays as it was.
    for (std::size_t i = 0; i + 1 < stretched.size(); ++i)
        stretched[i] *= 1.05;  // a remote 5 % slow
    test::load_channel(store, 2, stretched);
    test::load_channel(store, 4, rc5(5, 12, 1));
    const std::vector<DecodedRow> rows = decoded_rows(store, Language::English);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].cells[kColProtocol], "NEC");
    EXPECT_NE(rows[0].cells[kColDeviation], "0.0 %");
    EXPECT_EQ(rows[1].cells[kColProtocol], "RC5");
    // The extra cell names RC5's toggle field in hex and in decimal.
    EXPECT_EQ(rows[1].cells[kColExtra], "toggle 0x01 (1)");
    EXPECT_EQ(decoded_rows(store, Language::Chinese)[1].cells[kColExtra], "翻转位 0x01 (1)");
    // The box measures the envelope only: the carrier is the protocol's, so marked.
    EXPECT_EQ(rows[1].cells[kColCarrier], "36 kHz (nominal)");
    EXPECT_EQ(decoded_rows(store, Language::Chinese)[1].cells[kColCarrier], "36 kHz（标称）");
}

// A carrier the channel's source measured (or its file stated) is shown as
// such, with its duty cycle; the next box frame on the channel has none.
TEST(DecodedRows, TheCarrierOfTheChannelsSourceBeatsTheProtocols) {
    ChannelStore store;
    const std::vector<double> levels = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    struct Case {
        CaptureCarrier carrier;
        const char* english;
        const char* chinese;
    };
    // Each round stores the same NEC levels on channel 2 with another CaptureCarrier of hz,
    // optional duty and a flag that reads "measured" when true and "file" when false. An empty
    // carrier falls back to NEC's nominal 38 kHz. The values are rounded: 37950 shows as 38 kHz,
    // 36700 as 36.7 kHz and a duty of 0.33 as 33 %.
    for (const Case& c : {
             Case{{37'950.0, 0.33, true},
                  "38 kHz (measured), duty 33 %",
                  "38 kHz（实测），占空比 33 %"},
             Case{{36'700.0, std::nullopt, true}, "36.7 kHz (measured)", "36.7 kHz（实测）"},
             Case{{40'000.0, std::nullopt, false}, "40 kHz (file)", "40 kHz（文件）"},
             Case{{}, "38 kHz (nominal)", "38 kHz（标称）"},
         }) {
        store.current_channel = 2;
        // store_levels writes to store.current_channel, so each round replaces channel 2's capture
        // and row 0 is always that capture.
        store_levels(store, levels, static_cast<int>(levels.size() / 2) + 1, "", c.carrier);
        EXPECT_EQ(decoded_rows(store, Language::English).at(0).cells[kColCarrier], c.english);
        EXPECT_EQ(decoded_rows(store, Language::Chinese).at(0).cells[kColCarrier], c.chinese);
    }
    store_levels(store, levels, static_cast<int>(levels.size() / 2) + 1, "", {38'000.0, 0.5, true});
    // Storing a box frame on channel 2 clears the carrier that store_levels set just before.
    store_frame(store, DecodedFrame{});  // a box frame on the same channel
    EXPECT_FALSE(store.channel(2).carrier.hz);
}

TEST(DecodedRows, AFrameNoProtocolFitsShowsItsBytes) {
    std::vector<double> levels = {3500, 1750};
    // A 3500/1750 lead is followed by 64 bits, least significant first within each byte (a 430
    // mark, then a 1300 space for 1 or a 430 space for 0), and a 430/30000 close. No named
    // protocol fits, so the generic pulse-distance row lists the bytes in order.
    for (std::uint8_t b : {0x02, 0x20, 0xE0, 0x04, 0x00, 0x48, 0x3D, 0xF5})
        for (int bit = 0; bit < 8; ++bit)
            levels.insert(levels.end(), {430, (b >> bit) & 1 ? 1300.0 : 430.0});
    levels.insert(levels.end(), {430, 30000});
    ChannelStore store;
    test::load_channel(store, 1, levels);
    const std::vector<DecodedRow> rows = decoded_rows(store, Language::English);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].cells[kColProtocol], "PulseDistance");
    EXPECT_EQ(rows[0].cells[kColExtra], "bytes 02 20 E0 04 00 48 3D F5");
    EXPECT_EQ(decoded_rows(store, Language::Chinese)[0].cells[kColExtra],
              "字节 02 20 E0 04 00 48 3D F5");
}

// A Gree frame carrying `state`; `broken`: its checksum nibble off by one.
std::vector<double> gree(const protocols::AcState& state, bool broken = false) {
    const protocols::AcRow* row = protocols::aircon_row("Gree");
    auto bytes = protocols::encode_state(*row, state);
    EXPECT_TRUE(bytes);
    // XOR with 0x10 flips bit 4 of byte 7, which changes that byte's upper nibble by one.
    if (broken)
        bytes->at(7) = static_cast<std::uint8_t>(bytes->at(7) ^ 0x10);
    std::vector<double> levels = protocols::aircon_levels(*row, *bytes);
    levels.push_back(40000);
    return levels;
}

const protocols::AcState kCool24 = {
    {.key = "mode", .kind = protocols::AcKind::Choice, .number = 1, .choice = "cool"},
    {.key = "temperature_c", .kind = protocols::AcKind::Number, .number = 24},
    {.key = "fan", .kind = protocols::AcKind::Choice, .number = 0, .choice = "auto"},
    {.key = "power", .kind = protocols::AcKind::Flag, .number = 1},
};

TEST(DecodedRows, AirConditionersShowTheirStateAndAFailedChecksum) {
    ChannelStore store;
    test::load_channel(store, 1, gree(kCool24));
    test::load_channel(store, 2, gree(kCool24, true));
    const std::vector<DecodedRow> rows = decoded_rows(store, Language::English);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].cells[kColProtocol], "Gree");
    // The given values come first. The other settings the frame carries follow with their decoded
    // values.
    EXPECT_EQ(rows[0].cells[kColState],
              "cool, 24 °C, fan auto, power on, swing off, sleep off, turbo off, light on, "
              "X-fan off");
    EXPECT_EQ(rows[1].cells[kColProtocol], "Gree, checksum wrong");
    // With a wrong checksum the state cell stays empty and the protocol cell says why.
    EXPECT_EQ(rows[1].cells[kColState], "");
    const std::vector<DecodedRow> chinese = decoded_rows(store, Language::Chinese);
    EXPECT_EQ(chinese[0].cells[kColState],
              "制冷，24 °C，风速 自动，电源 开，上下摆风 关，睡眠 关，强力 关，灯光 开，干燥 关");
    EXPECT_EQ(chinese[1].cells[kColProtocol], "Gree，校验和错误");
}

// A frame two rows read alike names both in its protocol cell and in the
// key's summary; flagged, both are named before "checksum wrong".
TEST(DecodedRows, AFrameOfTwoProtocolsNamesBoth) {
    const protocols::AcRow* tcl = protocols::aircon_row("TCL112");
    ASSERT_NE(tcl, nullptr);
    auto bytes = protocols::encode_state(*tcl, kCool24);
    ASSERT_TRUE(bytes);
    auto broken = *bytes;
    // Flipping the low bit of byte 7 breaks this frame's checksum.
    broken[7] ^= 0x01;
    auto with_gap = [tcl](const std::vector<std::uint8_t>& b) {
        std::vector<double> levels = protocols::aircon_levels(*tcl, b);
        levels.push_back(40000);
        return levels;
    };
    ChannelStore store;
    test::load_channel(store, 1, with_gap(*bytes));
    test::load_channel(store, 2, with_gap(broken));
    const std::vector<DecodedRow> rows = decoded_rows(store, Language::English);
    ASSERT_EQ(rows.size(), 2U);
    // Both TCL112 and Mitsubishi112 read the frame, so their names are joined with " / ".
    EXPECT_EQ(rows[0].cells[kColProtocol], "TCL112 / Mitsubishi112");
    EXPECT_EQ(rows[1].cells[kColProtocol], "TCL112 / Mitsubishi112, checksum wrong");
    EXPECT_EQ(decoded_rows(store, Language::Chinese)[1].cells[kColProtocol],
              "TCL112 / Mitsubishi112，校验和错误");
    // 24 characters cover both names and the comma that comes before the state text.
    EXPECT_EQ(protocol_summary(with_gap(*bytes), Language::English).substr(0, 24),
              "TCL112 / Mitsubishi112, ");
}

TEST(StateText, OrdersTheUsualValuesFirstAndNamesUnknownOnesAsTheyAre) {
    using protocols::AcKind;
    const protocols::AcState state = {
        {.key = "turbo", .kind = AcKind::Flag, .number = 1},
        {.key = "fan", .kind = AcKind::Choice, .number = 4, .choice = "quiet"},
        {.key = "temperature_c", .kind = AcKind::Number, .number = 23.5},
        {.key = "mode", .kind = AcKind::Choice, .number = 4, .choice = "heat"},
        {.key = "vane", .kind = AcKind::Choice, .number = 2, .choice = "upper"},
        {.key = "timer_h", .kind = AcKind::Number, .number = 2},
    };
    // Mode, temperature and fan come first, then the rest in their given order. Unknown keys such
    // as vane and timer_h show their key and value as they are, untranslated even in Chinese.
    EXPECT_EQ(state_text(state, Language::English),
              "heat, 23.5 °C, fan quiet, turbo on, vane upper, timer_h 2");
    EXPECT_EQ(state_text(state, Language::Chinese),
              "制热，23.5 °C，风速 静音，强力 开，vane upper，timer_h 2");
    // An empty state gives empty text, and a temperature_f key is shown in °F.
    EXPECT_EQ(state_text({}, Language::English), "");
    const protocols::AcState fahrenheit = {
        {.key = "temperature_f", .kind = AcKind::Number, .number = 75}};
    EXPECT_EQ(state_text(fahrenheit, Language::English), "75 °F");
}

TEST(DecodedRows, HeadersInBothLanguages) {
    EXPECT_EQ(decoded_headers(Language::English)[kColAddress], "Address");
    EXPECT_EQ(decoded_headers(Language::Chinese)[kColAddress], "地址");
    EXPECT_EQ(decoded_headers(Language::Chinese)[kColDeviation], "时序偏差");
    EXPECT_EQ(decoded_headers(Language::English)[kColCarrier], "Carrier");
    EXPECT_EQ(decoded_headers(Language::English)[kColState], "State");
    EXPECT_EQ(decoded_headers(Language::Chinese)[kColState], "状态");
}

TEST(ProtocolSummary, NamesTheKeyFrame) {
    const std::vector<double> levels = nec_with_repeat();
    // Only the key frame is named; the repeat adds nothing to the summary.
    EXPECT_EQ(protocol_summary(levels, Language::English), "NEC address 0x04 (4) command 0x08 (8)");
    EXPECT_EQ(protocol_summary(levels, Language::Chinese), "NEC 地址 0x04 (4) 命令 0x08 (8)");
    EXPECT_EQ(protocol_summary(rc5(5, 12, 1), Language::English),
              "RC5 address 0x05 (5) command 0x0C (12), toggle 0x01 (1)");
    const std::vector<double> noise{1000, 1000, 3000, 500};
    // Levels that no protocol reads give "unknown protocol", or its Chinese form.
    EXPECT_EQ(protocol_summary(noise, Language::English), "unknown protocol");
    EXPECT_EQ(protocol_summary(noise, Language::Chinese), "未知协议");
}

TEST(ProtocolSummary, AnAirConditionersKeyIsItsState) {
    // An air conditioner's summary is the protocol name followed by the same state text the State
    // cell shows.
    EXPECT_EQ(protocol_summary(gree(kCool24), Language::English),
              "Gree, cool, 24 °C, fan auto, power on, swing off, sleep off, turbo off, light on, "
              "X-fan off");
    // A wrong checksum reduces the summary to the name and the flag.
    EXPECT_EQ(protocol_summary(gree(kCool24, true), Language::English), "Gree, checksum wrong");
    EXPECT_EQ(protocol_summary(gree(kCool24, true), Language::Chinese), "Gree，校验和错误");
}

}  // namespace
}  // namespace lumivex
