#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/capture/level_line.h"
#include "core/protocols/aircon.h"
#include "core/protocols/encode.h"
#include "tests/cli/cli_run.h"

namespace lumivex {
namespace {

using test::CliRun;
using test::run;

std::vector<double> nec(std::uint32_t address, std::uint32_t command) {
    protocols::FieldValues f;
    f.set(protocols::kAddress, address);
    f.set(protocols::kCommand, command);
    return *protocols::encode_protocol("NEC", f);
}

std::string durations_json(const std::vector<double>& levels) {
    return nlohmann::json(levels).dump();
}

std::vector<nlohmann::json> json_lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(CliIdentify, JsonLinesAnswerEveryLineInOrder) {
    std::vector<double> with_repeat = nec(0x04, 0x08);
    with_repeat.insert(with_repeat.end(), {40000, 9000, 2250, 560});
    const std::string input = "{\"id\": 7, \"durations_us\": " + durations_json(with_repeat) +
                              "}\n" + "{\"durations_us\": [100, 200, 300]}\n" + "not json\n" +
                              "{\"id\": \"x\", \"durations_us\": [9000, -1]}\n" + "[1, 2]\n";
    const CliRun r = run({"identify", "--jsonl"}, input);
    EXPECT_EQ(r.status, 1);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 5u);

    EXPECT_EQ(lines[0]["id"], 7);
    EXPECT_EQ(lines[0]["protocol"], "NEC");
    EXPECT_EQ(lines[0]["address"], 4);
    EXPECT_EQ(lines[0]["command"], 8);
    ASSERT_EQ(lines[0]["frames"].size(), 2u);
    EXPECT_EQ(lines[0]["frames"][1]["repeat"], true);
    EXPECT_EQ(
        r.out.rfind("{\"id\":7,\"protocol\":\"NEC\",\"address\":4,\"command\":8,\"frames\":", 0),
        0u);  // the fields in the documented order

    EXPECT_TRUE(lines[1]["id"].is_null());
    EXPECT_TRUE(lines[1]["protocol"].is_null());
    EXPECT_TRUE(lines[1]["address"].is_null());
    EXPECT_TRUE(lines[1]["frames"].empty());

    EXPECT_EQ(lines[2]["error"], "line 3: not JSON");
    EXPECT_TRUE(lines[2]["protocol"].is_null());
    EXPECT_EQ(lines[3]["id"], "x");
    EXPECT_EQ(lines[3]["error"], "line 4: durations_us item 1 is not a number of 0 or more");
    EXPECT_EQ(lines[4]["error"], "line 5: not a JSON object");
}

std::vector<double> encoded(std::string_view protocol,
                            std::vector<std::pair<protocols::Field, std::uint32_t>> fields) {
    protocols::FieldValues f;
    for (const auto& [field, value] : fields)
        f.set(field, value);
    return *protocols::encode_protocol(protocol, f);
}

TEST(CliIdentify, PeerConventionGivesEachKeyInItsPeersFields) {
    using protocols::kAddress, protocols::kCommand;
    const std::string input =
        "{\"id\": 1, \"durations_us\": " +
        durations_json(encoded("Samsung36", {{kAddress, 0x0420}, {kCommand, 0x9C}})) + "}\n" +
        "{\"id\": 2, \"durations_us\": " + durations_json(encoded("Bose", {{kCommand, 0x5B}})) +
        "}\n" + "{\"id\": 3, \"durations_us\": " + durations_json(nec(0x04, 0x08)) + "}\n" +
        "{\"id\": 4, \"durations_us\": [100, 200]}\n";
    const CliRun r = run({"identify", "--jsonl", "--convention", "peer"}, input);
    EXPECT_EQ(r.status, 0);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["convention"], "decodeir");
    EXPECT_EQ(lines[0]["protocol"], "Samsung36");
    EXPECT_EQ(lines[0]["address"], (nlohmann::json{{"device", 0x20}, {"subdevice", 0x04}}));
    EXPECT_EQ(lines[0]["command"], 0x9C);
    EXPECT_EQ(lines[0]["frames"][0]["address"], 0x0420);  // frames keep our own fields
    EXPECT_EQ(lines[1]["convention"], "irmp");
    EXPECT_EQ(lines[1]["protocol"], "BOSE");
    EXPECT_EQ(lines[1]["address"], 0);
    EXPECT_EQ(lines[2]["convention"], "lumivex");
    EXPECT_EQ(lines[2]["protocol"], "NEC");
    EXPECT_EQ(lines[2]["address"], 4);
    EXPECT_EQ(lines[3]["convention"], "lumivex");
    EXPECT_TRUE(lines[3]["protocol"].is_null());
    // Without the option the line has no convention.
    EXPECT_FALSE(json_lines(run({"identify", "--jsonl"}, input).out)[0].contains("convention"));
}

// An air conditioner's long frame that no named protocol fits: its bytes.
TEST(CliIdentify, PulseDistanceFramesGiveTheirBytes) {
    const std::vector<std::uint8_t> bytes = {0x02, 0x20, 0xE0, 0x04, 0x00, 0x48, 0x3D, 0xF5};
    std::vector<double> levels = {3500, 1750};
    for (std::uint8_t b : bytes)
        for (int bit = 0; bit < 8; ++bit)
            levels.insert(levels.end(), {430, (b >> bit) & 1 ? 1300.0 : 430.0});
    levels.push_back(430);
    const CliRun r =
        run({"identify", "--jsonl"}, "{\"durations_us\": " + durations_json(levels) + "}\n");
    EXPECT_EQ(r.status, 0);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["protocol"], "PulseDistance");
    EXPECT_TRUE(lines[0]["address"].is_null());
    EXPECT_EQ(lines[0]["bytes"], "02 20 E0 04 00 48 3D F5");
    EXPECT_EQ(lines[0]["frames"][0]["bits"], 64);
}

// An air conditioner's frame gives its state; one whose checksum fails is
// flagged and gives none.
TEST(CliIdentify, AirConditionerFramesGiveTheirState) {
    const protocols::AcRow* gree = protocols::aircon_row("Gree");
    ASSERT_NE(gree, nullptr);
    auto bytes =
        protocols::encode_state(*gree, {{"power", protocols::AcKind::Flag, 1, {}},
                                        {"mode", protocols::AcKind::Choice, 0, "cool"},
                                        {"temperature_c", protocols::AcKind::Number, 24, {}}});
    ASSERT_TRUE(bytes.has_value());
    auto broken = *bytes;
    broken[1] ^= 0x01;
    const CliRun r =
        run({"identify", "--jsonl"},
            "{\"durations_us\": " + durations_json(aircon_levels(*gree, *bytes)) +
                "}\n{\"durations_us\": " + durations_json(aircon_levels(*gree, broken)) + "}\n");
    EXPECT_EQ(r.status, 0);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["protocol"], "Gree");
    EXPECT_EQ(lines[0]["state"]["power"], true);
    EXPECT_EQ(lines[0]["state"]["mode"], "cool");
    EXPECT_EQ(lines[0]["state"]["temperature_c"], 24);
    EXPECT_EQ(lines[0]["frames"][0]["state"]["fan"], "auto");
    EXPECT_FALSE(lines[0].contains("checksum_wrong"));
    EXPECT_EQ(lines[1]["protocol"], "Gree");
    EXPECT_EQ(lines[1]["checksum_wrong"], true);
    EXPECT_FALSE(lines[1].contains("state"));
}

// A frame two rows read alike gives the other name in "also"; other frames
// have no such key.
TEST(CliIdentify, AFrameOfTwoProtocolsGivesTheOtherName) {
    const protocols::AcRow* tcl = protocols::aircon_row("TCL112");
    const protocols::AcRow* gree = protocols::aircon_row("Gree");
    ASSERT_TRUE(tcl != nullptr && gree != nullptr);
    const CliRun r =
        run({"identify", "--jsonl"},
            "{\"durations_us\": " +
                durations_json(aircon_levels(*tcl, *protocols::encode_state(*tcl, {}))) +
                "}\n{\"durations_us\": " +
                durations_json(aircon_levels(*gree, *protocols::encode_state(*gree, {}))) + "}\n");
    EXPECT_EQ(r.status, 0);
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["protocol"], "TCL112");
    EXPECT_EQ(lines[0]["also"], nlohmann::json::array({"Mitsubishi112"}));
    EXPECT_EQ(lines[0]["frames"][0]["also"], nlohmann::json::array({"Mitsubishi112"}));
    EXPECT_FALSE(lines[1].contains("also"));
    EXPECT_FALSE(lines[1]["frames"][0].contains("also"));
}

TEST(CliIdentify, ArgumentsAreChecked) {
    EXPECT_EQ(run({"identify"}).status, 2);
    EXPECT_EQ(run({"identify", "--jsonl", "a", "b"}).status, 2);
    EXPECT_EQ(run({"identify", "--jsonl", "--json"}).status, 2);
    EXPECT_EQ(run({"identify", "--fast", "a"}).status, 2);
    EXPECT_EQ(run({"identify", "--convention", "peer", "a"}).status, 2);  // JSON lines only
    EXPECT_EQ(run({"identify", "--jsonl", "--convention", "irmp"}).status, 2);
    const CliRun missing = run({"identify", "--jsonl", "/nonexistent/lines.jsonl"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "lumivex-cli: cannot open /nonexistent/lines.jsonl: No such file or directory\n");
}

// A bad line is reported on its own line of output and the lines after it
// are still read: one nested some hundred thousand levels deep included.
TEST(CliIdentify, ABadLineIsReportedAndTheNextOnesRead) {
    const std::string deep = "{\"id\":" + std::string(100000, '[') + std::string(100000, ']') +
                             ",\"durations_us\":[9000,4500]}\n";
    const CliRun result =
        run({"identify", "--jsonl"}, deep + "{\"id\":1,\"durations_us\":[1,x]}\n" +
                                         "{\"id\":2,\"durations_us\":[9000,4500,560,560]}\n");
    EXPECT_EQ(result.status, 1);
    std::vector<nlohmann::json> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0]["error"], "line 1: nested deeper than 32 levels");
    EXPECT_EQ(lines[1]["error"], "line 2: not JSON");
    EXPECT_EQ(lines[2]["id"], 2);
    EXPECT_FALSE(lines[2].contains("error"));
}

TEST(CliIdentify, AFolderIsRefusedWithItsReason) {
    const auto folder = std::filesystem::temp_directory_path();
    const CliRun result = run({"identify", "--jsonl", folder.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(": Is a directory"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// The carrier: the one an input line gives, else the protocol's nominal one,
// marked as such (the box measures the envelope only).
TEST(CliIdentify, TheCarrierIsTheGivenOneOrTheProtocolsNominalOne) {
    protocols::FieldValues f;
    f.set(protocols::kAddress, 5);
    f.set(protocols::kCommand, 12);
    const std::string rc5 = durations_json(*protocols::encode_protocol("RC5", f));
    const std::string nec_key = durations_json(nec(0x04, 0x08));
    const CliRun r = run({"identify", "--jsonl"},
                         "{\"durations_us\": " + rc5 + "}\n" + "{\"durations_us\": " + nec_key +
                             ", \"carrier_hz\": 37950.5, \"duty_cycle\": 0.3}\n" +
                             "{\"durations_us\": [100, 200]}\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = json_lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["carrier_hz"], 36000);
    EXPECT_EQ(lines[0]["carrier"], "nominal");
    EXPECT_EQ(lines[0]["frames"][0]["carrier_hz"], 36000);
    EXPECT_EQ(lines[1]["carrier_hz"], 37950.5);
    EXPECT_EQ(lines[1]["carrier"], "given");
    EXPECT_EQ(lines[1]["duty_cycle"], 0.3);
    EXPECT_FALSE(lines[0].contains("duty_cycle"));
    EXPECT_EQ(lines[1]["frames"][0]["carrier_hz"], 38000);
    EXPECT_EQ(lines[1]["frames"][0]["carrier"], "nominal");
    // Nothing identified, nothing given: no carrier claimed.
    EXPECT_FALSE(lines[2].contains("carrier_hz"));
}

// Waveform files in a scratch folder, removed at the end of the test.
class CliIdentifyFiles : public testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumivex_cli_identify_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string wave_file(const std::string& name,
                          const std::vector<std::vector<double>>& channels) {
        std::string text;
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            text += "save_" + std::to_string(ch + 1) + "\r\n" + level_line(channels[ch]) + "\r\n";
        text += "end_save\r\n";
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::filesystem::path dir;
};

TEST_F(CliIdentifyFiles, OneLinePerFrameOfEachReadyChannel) {
    std::vector<double> key = nec(0x04, 0x08);
    key.insert(key.end(), {40000, 9000, 2250, 560, 40000, 9000, 2250, 560, 40000});
    const std::vector<double> noise{300, 800, 1200, 150, 400, 90000};
    const std::string path = wave_file("wave.txt", {key, noise});
    const CliRun text = run({"identify", path});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "channel 1: NEC address 0x04 command 0x08 (frame 1 of 3)\n"
              "channel 1: NEC address 0x04 command 0x08 (frame 2 of 3, repeat)\n"
              "channel 1: NEC address 0x04 command 0x08 (frame 3 of 3, repeat)\n"
              "channel 2: unknown\n");

    const CliRun json = run({"identify", "--json", path});
    ASSERT_EQ(json.status, 0);
    const auto lines = json_lines(json.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["channel"], 1);
    EXPECT_EQ(lines[1]["frame"], 2);
    EXPECT_EQ(lines[1]["frames"], 3);
    EXPECT_EQ(lines[1]["command"], 8);
    EXPECT_EQ(lines[1]["repeat"], true);
    EXPECT_EQ(lines[1]["carrier_hz"], 38000);
    EXPECT_EQ(lines[1]["carrier"], "nominal");
    EXPECT_TRUE(lines[3]["protocol"].is_null());
}

TEST_F(CliIdentifyFiles, SeveralFilesAreHeadedByTheirNames) {
    std::vector<double> key = nec(1, 2);
    key.push_back(40000);  // a file holds whole pairs: the last mark needs its gap
    const std::string a = wave_file("a.txt", {key});
    const std::string bad = (dir / "missing.txt").string();
    const CliRun r = run({"identify", a, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, a + ":\nchannel 1: NEC address 0x01 command 0x02 (frame 1 of 1)\n");
    EXPECT_FALSE(r.err.empty());
}

TEST_F(CliIdentifyFiles, DecodeWithTheProposedCoefficient) {
    // Marks stretched by 250 us: at 20 the 1-bits (ratio 1.6) read as 0.
    std::vector<double> stretched = nec(0x04, 0x08);
    for (std::size_t i = 2; i + 1 < stretched.size(); i += 2) {
        stretched[i] += 250;
        stretched[i + 1] -= 250;
    }
    stretched.push_back(40000);
    const std::string path = wave_file("wave.txt", {stretched});
    const CliRun fixed = run({"decode", path});
    const CliRun automatic = run({"decode", "--coefficient", "auto", path});
    ASSERT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_EQ(fixed.out.find("04       FB       08       F7"), std::string::npos);
    EXPECT_NE(automatic.out.find("04       FB       08       F7"), std::string::npos)
        << automatic.out;

    const std::string flat = wave_file("flat.txt", {{9000, 4500, 560, 560, 560, 560, 560, 40000}});
    const CliRun none = run({"decode", "--coefficient", "auto", flat});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "lumivex-cli: no coefficient separates the bits; using 20\n");
}

}  // namespace
}  // namespace lumivex
