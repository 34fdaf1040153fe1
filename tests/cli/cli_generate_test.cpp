// lumivex-cli generate: a protocol's signal from its fields, read back by
// the identifier and by the exchange formats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/protocols/aircon.h"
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

// The state identify --jsonl reads from a frame of the row's usual bytes.
nlohmann::json usual_state(std::string_view protocol) {
    const auto run = test::run({"generate", std::string(protocol)});
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json line = {{"durations_us", levels_of(run.out)}};
    const auto found = test::run({"identify", "--jsonl"}, line.dump() + "\n");
    return nlohmann::json::parse(found.out).value("state", nlohmann::json::object());
}

TEST(CliGenerate, AirConditionerStatesComeBackFromIdentify) {
    struct Case {
        std::string protocol;
        std::string state;
        nlohmann::json expected;  // the keys given; every other key keeps its usual value
    };
    const Case kCases[] = {
        {"Gree",
         "power=on,mode=cool,temperature=24,fan=auto",
         {{"power", true}, {"mode", "cool"}, {"temperature_c", 24}, {"fan", "auto"}}},
        {"Gree",
         "mode=heat, temperature_c=30, turbo=true, swing=1",
         {{"mode", "heat"}, {"temperature_c", 30}, {"turbo", true}, {"swing", true}}},
        {"Gree", "power=off,power=on", {{"power", true}}},  // the last value of a key counts
        {"Midea",
         "power=false,mode=dry,temperature=17,fan=high,sleep=0",
         {{"power", false},
          {"mode", "dry"},
          {"temperature_c", 17},
          {"fan", "high"},
          {"sleep", false}}},
        // (a TCL112 frame is Mitsubishi112's as well: only the values both
        // read alike come back; TCL112's half degrees: aircon_test.cpp)
        {"TCL112", "temperature=23,swing=on", {{"temperature_c", 23}, {"swing", true}}},
        {"Fujitsu", "", nlohmann::json::object()},
    };
    for (const Case& c : kCases) {
        const auto generated =
            test::run({"generate", c.protocol, "--state", c.state, "--repeat", "1"});
        ASSERT_EQ(generated.status, 0) << c.protocol << " " << c.state << ": " << generated.err;
        const std::vector<double> levels = levels_of(generated.out);
        const nlohmann::json line = {{"id", c.state}, {"durations_us", levels}};
        const auto found = test::run({"identify", "--jsonl"}, line.dump() + "\n");
        ASSERT_EQ(found.status, 0) << found.err;
        const auto answer = nlohmann::json::parse(found.out);
        EXPECT_EQ(answer["protocol"], c.protocol) << c.state;
        ASSERT_EQ(answer["frames"].size(), 2u) << c.protocol << " " << c.state;
        EXPECT_EQ(answer["frames"][1]["repeat"], true) << c.state;
        nlohmann::json expected = usual_state(c.protocol);
        ASSERT_FALSE(expected.empty()) << c.protocol;
        expected.update(c.expected);
        EXPECT_EQ(answer["state"], expected) << c.protocol << " " << c.state;
    }
}

TEST(CliGenerate, AirConditionerStatesGoToEveryWrittenFormat) {
    const auto line = test::run({"generate", "Gree", "--state", "mode=dry,temperature=19"});
    ASSERT_EQ(line.status, 0) << line.err;
    const auto run =
        test::run({"generate", "Gree", "--state", "mode=dry,temperature=19", "--to", "pronto"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto read = find_format("pronto")->read(run.out, protocols::format_hooks());
    ASSERT_TRUE(read.ok());
    const auto found = protocols::identify(read.value()[0].durations_us);
    ASSERT_NE(found.key_frame(), nullptr);
    EXPECT_EQ(found.key_frame()->protocol, "Gree");
    EXPECT_EQ(found.key_frame()->bytes, protocols::identify(levels_of(line.out)).frames[0].bytes);
}

TEST(CliGenerate, RefusesStatesNamingTheKeyOrValueAtFault) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case kCases[] = {
        {{"Gree", "--state", "temp=24"}, 2, "Gree has no state key \"temp\""},
        {{"Gree", "--state", "power"}, 2, "\"\" is no value of power"},
        {{"Gree", "--state", "power=maybe"}, 2, "\"maybe\" is no value of power"},
        {{"Gree", "--state", "mode=cold"}, 2, "\"cold\" is no value of mode"},
        {{"Gree", "--state", "temperature=twenty"}, 2, "\"twenty\" is no value of temperature"},
        {{"Gree", "--state", "temperature=24x"}, 2, "\"24x\" is no value of temperature"},
        {{"Gree", "--state", "temperature=15"}, 1, "temperature=15 does not fit Gree"},
        {{"Gree", "--state", "temperature=32"}, 1, "temperature=32 does not fit Gree"},
        {{"Gree", "--state", "temperature=24.5"}, 1, "temperature=24.5 does not fit Gree"},
        {{"Midea", "--state", "temperature_f=70"}, 1, "temperature_f=70 does not fit Midea"},
        {{"Gree", "--address", "1"}, 2, "Gree carries a state (--state), not --address"},
        {{"NEC", "--address", "1", "--command", "2", "--state", "power=on"},
         2,
         "NEC carries no state"},
        {{"Morse", "--state", "power=on"}, 1, "no protocol is called \"Morse\""},
    };
    for (const Case& c : kCases) {
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = test::run(args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(run.err, "lumivex-cli: " + c.message + "\n") << c.args.back();
    }
}

}  // namespace
}  // namespace lumivex
