// lumivex-cli generate: a protocol's signal from its fields, read back by
// the identifier and by the exchange formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/identify.h"
#include "tests/cli/cli_run.h"

namespace lumivex {
namespace {

std::vector<double> levels_of(const std::string& line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const auto read = parse_level_items(text);
    EXPECT_TRUE(read.ok()) << line;
    return read.ok() ? read.value() : std::vector<double>{};
}

TEST(CliGenerate, SignalsIdentifyAsTheFieldsTheyWereMadeFrom) {
    struct Case {
        std::vector<std::string> args;
        std::string protocol;
        std::uint32_t address, command;
        std::size_t frames;  // the key's and its repeats
    };
    const Case kCases[] = {
        {{"NEC", "--address", "4", "--command", "8"}, "NEC", 4, 8, 1},
        {{"NEC", "--address", "0x04", "--command", "0x08", "--repeat", "2"}, "NEC", 4, 8, 3},
        {{"SIRC", "--address", "1", "--command", "21", "--repeat", "2"}, "SIRC", 1, 21, 3},
        {{"RC5", "--address", "5", "--command", "53", "--toggle", "1"}, "RC5", 5, 53, 1},
        {{"Coolix", "--address", "0xB2", "--command", "0x1FC8"}, "Coolix", 0xB2, 0x1FC8, 1},
        {{"Samsung36", "--address", "0x400", "--subdevice", "14", "--command", "0x9C"},
         "Samsung36",
         0x400,
         0x9C,
         1},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = test::run(args);
        ASSERT_EQ(run.status, 0) << c.protocol << ": " << run.err;
        const auto found = protocols::identify(levels_of(run.out));
        ASSERT_EQ(found.frames.size(), c.frames) << c.protocol;
        for (const auto& frame : found.frames) {
            EXPECT_EQ(frame.protocol, c.protocol);
            EXPECT_EQ(frame.address(), c.address) << c.protocol;
            EXPECT_EQ(frame.command(), c.command) << c.protocol;
        }
        for (std::size_t k = 1; k < found.frames.size(); ++k)
            EXPECT_TRUE(found.frames[k].repeat) << c.protocol;
    }
}

TEST(CliGenerate, WritesEveryExchangeFormatThatReadsBackTheSameSignal) {
    const auto line = test::run(
        {"generate", "NECext", "--address", "0x7984", "--command", "0xED12", "--repeat", "1"});
    ASSERT_EQ(line.status, 0) << line.err;
    const std::vector<double> levels = levels_of(line.out);
    for (const FormatEntry& format : format_entries()) {
        if (!format.write)
            continue;  // read only (vcd, wav)
        const auto run =
            test::run({"generate", "NECext", "--address", "0x7984", "--command", "0xED12",
                       "--repeat", "1", "--to", std::string(format.name), "--name", "POWER"});
        ASSERT_EQ(run.status, 0) << format.name << ": " << run.err;
        if (!format.read)
            continue;  // written only (c, arduino)
        const auto read = format.read(run.out, protocols::format_hooks());
        ASSERT_TRUE(read.ok()) << format.name;
        ASSERT_EQ(read.value().size(), 1u) << format.name;
        const auto found = protocols::identify(read.value()[0].durations_us);
        const auto* key = found.key_frame();
        ASSERT_NE(key, nullptr) << format.name;
        EXPECT_EQ(key->protocol, "NECext") << format.name;
        EXPECT_EQ(key->address(), 0x7984u) << format.name;
        EXPECT_EQ(key->command(), 0xED12u) << format.name;
    }
    EXPECT_EQ(protocols::identify(levels).frames.size(), 2u);
}

TEST(CliGenerate, RefusesWhatNoFrameCanCarry) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case kCases[] = {
        {{"generate", "Morse", "--command", "1"}, 1, "no protocol is called \"Morse\""},
        {{"generate", "NEC", "--address", "1"}, 1, "NEC needs the field command"},
        {{"generate", "SIRC", "--address", "32", "--command", "1"},
         1,
         "the field address does not fit SIRC"},
        {{"generate", "Coolix", "--address", "0x32", "--command", "1"},
         1,
         "the field address does not fit Coolix"},
        {{"generate", "NEC", "--address", "1", "--command", "2", "--to", "morse"},
         2,
         "unknown format \"morse\""},
        {{"generate", "NEC", "--address", "1", "--command", "2", "--repeat", "101"}, 2, ""},
        {{"generate", "NEC", "--address", "x1", "--command", "2"}, 2, ""},
    };
    for (const Case& c : kCases) {
        const auto run = test::run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace lumivex
