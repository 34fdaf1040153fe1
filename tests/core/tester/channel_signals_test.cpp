// Signals to and from channels and the key table, and reading a file whose
// format is found from its suffix and content.
#include "core/tester/channel_signals.h"

#include <gtest/gtest.h>

#include "core/formats/flipper.h"
#include "core/formats/pronto.h"
#include "core/protocols/format_hooks.h"
#include "tests/ir_signals.h"

namespace lumivex {
namespace {

TEST(ChannelLevels, RoundsClosesAndCuts) {
    struct Case {
        const char* what;
        std::vector<double> durations;
        std::vector<double> first;  // the first levels expected
        std::size_t count;
        bool cut;
    };
    std::vector<double> long_burst(421, 500.0);
    const Case cases[] = {
        {"pairs stay", {9000, 4500, 560, 40000}, {9000, 4500, 560, 40000}, 4, false},
        {"tenths", {9000.26, 4499.94, 560.05, 1690}, {9000.3, 4499.9, 560.1, 1690}, 4, false},
        {"a burst ending high is closed",
         {9000, 4500, 560},
         {9000, 4500, 560, kClosingLowUs},
         4,
         false},
        {"longer than a channel", long_burst, {500, 500}, kChannelLevelRoom, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelLevels out = channel_levels(c.durations);
        ASSERT_EQ(out.levels.size(), c.count);
        EXPECT_EQ(std::vector<double>(out.levels.begin(), out.levels.begin() + c.first.size()),
                  c.first);
        EXPECT_EQ(out.cut, c.cut);
        EXPECT_EQ(out.signal_levels, c.durations.size());
        EXPECT_EQ(out.pair_count, static_cast<int>(c.count / 2) + 1);
        EXPECT_EQ(out.level_line, level_line(out.levels));
    }
}

TEST(ChannelSignal, OnlyReadyChannelsGiveASignal) {
    ChannelStore store;
    EXPECT_FALSE(channel_signal(store, 2));
    EXPECT_FALSE(channel_signal(store, 5));
    const std::vector<double> levels = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    test::load_channel(store, 2, levels);
    const std::optional<Signal> signal = channel_signal(store, 2);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->name, "CH2");
    EXPECT_EQ(signal->durations_us, levels);
    EXPECT_FALSE(signal->carrier_hz);
}

const char kFlipperFile[] =
    "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NEC\n"
    "address: 04 00 00 00\ncommand: 08 00 00 00\n#\nname: Raw\ntype: raw\nfrequency: 36000\n"
    "duty_cycle: 0.330000\ndata: 900 450 560 560 560\n";

TEST(ReadSignalFile, FindsTheFormatFromSuffixAndContent) {
    struct Case {
        const char* file;
        std::string text;
        std::string_view format;
        std::size_t signals;
    };
    const Case cases[] = {
        {"code.txt", "0000 006D 0001 0000 0156 00AB", "pronto", 1},
        {"code.TXT", "pulse 9000\nspace 4500\npulse 560\n", "mode2", 1},
        {"code.txt", "+9000 -4500 +560\n", "irctl", 1},
        {"remote.ir", kFlipperFile, "flipper", 2},
        {"remote", kFlipperFile, "flipper", 2},  // no suffix: every reader is tried
    };
    const FormatHooks hooks = protocols::format_hooks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FormatResult<ReadFile> read = read_signal_file(c.text, c.file, hooks);
        ASSERT_TRUE(read) << describe(read.failure());
        EXPECT_EQ(read->format->name, c.format);
        EXPECT_EQ(read->signals.size(), c.signals);
    }
}

TEST(ReadSignalFile, RefusalNamesTheLineOfTheFormatThatReadFurthest) {
    const FormatHooks hooks = protocols::format_hooks();
    const FormatResult<ReadFile> read =
        read_signal_file("pulse 9000\nspace 4500\npulse 0\n", "bad.txt", hooks);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().line, 3);
    EXPECT_EQ(read.failure().code, FormatError::Code::BadDuration);
    // A suffix no format has: still refused, not crashed on.
    EXPECT_FALSE(read_signal_file("hello", "notes.md", hooks));
}

TEST(FormatErrorWords, BothLanguagesNameLineAndKey) {
    const FormatError error{FormatError::Code::BadHex, 12, "POWER", "0x1G"};
    EXPECT_EQ(describe(error), "line 12 (key POWER): \"0x1G\" is not a hexadecimal word");
    EXPECT_EQ(describe(error, Language::English), describe(error));
    EXPECT_EQ(describe(error, Language::Chinese), "第 12 行 (按键 POWER): \"0x1G\" 不是十六进制字");
    EXPECT_EQ(describe(FormatError{FormatError::Code::Empty, 0, {}, {}}, Language::Chinese),
              "没有找到信号");
}

class KeyTableSignals : public testing::Test {
  protected:
    void SetUp() override {
        learn_key(table.key(1), power, static_cast<int>(power.size()));
        table.key(1).name = "POWER";
        learn_key(table.key(7), volume, static_cast<int>(volume.size()));
        table.key(7).name = "VOL UP";
    }
    KeyTable table;
    std::vector<double> power = test::nec_like({0x04, 0xFB, 0x08, 0xF7});
    std::vector<double> volume = test::nec_like({0x04, 0xFB, 0x02, 0xFD});
};

TEST_F(KeyTableSignals, LearnedKeysBecomeNamedSignalsInKeyOrder) {
    const SignalList signals = key_table_signals(table);
    ASSERT_EQ(signals.size(), 2U);
    EXPECT_EQ(signals[0].name, "POWER");
    EXPECT_EQ(signals[0].durations_us, power);
    EXPECT_EQ(signals[1].name, "VOL UP");
    EXPECT_EQ(signals[1].durations_us, volume);
    table.key(7).name.clear();
    EXPECT_EQ(key_table_signals(table)[1].name, "KEY_7");
}

TEST_F(KeyTableSignals, FlipperFileRoundTripLoadsTheSameKeys) {
    const FormatResult<std::string> text = write_flipper(key_table_signals(table));
    ASSERT_TRUE(text) << describe(text.failure());
    const FormatResult<SignalList> read = read_flipper(*text, {});
    ASSERT_TRUE(read);
    const FormatResult<TestFileContent> content = key_table_content(*read);
    ASSERT_TRUE(content);
    KeyTable loaded;
    load_test_file(loaded, *content);
    EXPECT_EQ(loaded.key(1).name, "POWER");
    EXPECT_EQ(loaded.key(2).name, "VOL UP");
    EXPECT_EQ(std::vector<double>(loaded.key(1).levels().begin(), loaded.key(1).levels().end()),
              power);
    EXPECT_EQ(loaded.key(2).key_level_count, 68);
    // Every level is compared but the closing low, which depends on the press.
    EXPECT_EQ(loaded.key(2).key_level_limit, 67);
    EXPECT_EQ(loaded.key(3).key_learned, 0);
}

TEST(KeyTableContent, TakesTheFirst80AndRefusesSignalsWithoutDurations) {
    SignalList many(95);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].name = "K\t" + std::to_string(i);
        many[i].durations_us = {9000, 4500, 560};
    }
    const FormatResult<TestFileContent> content = key_table_content(many);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->records.size(), static_cast<std::size_t>(kKeyCount));
    EXPECT_EQ(content->records[79].key, 80);
    EXPECT_EQ(content->records[79].name, "K79");  // cleaned as a typed name
    EXPECT_EQ(content->records[0].levels.back(), kClosingLowUs);

    many[3].durations_us.clear();
    many[3].protocol = ProtocolFields{"Bogus", 1, 2, {}};
    const FormatResult<TestFileContent> refused = key_table_content(many);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().code, FormatError::Code::NeedsEncoder);
    EXPECT_EQ(refused.failure().key, "K\t3");
}

}  // namespace
}  // namespace lumivex
