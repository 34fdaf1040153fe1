// The C and Arduino snippets are compiled with the system's compilers, and the
// Arduino one is run against a stand-in for IRremote that writes what it would
// send: the highs and lows must come back as the signal had them, gaps longer
// than sendRaw's uint16_t included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/formats/code_snippet.h"
#include "tests/core/text/scratch_folder.h"

namespace lumivex {
namespace {

Signal signal(std::string name, std::vector<double> durations) {
    Signal s;
    s.name = std::move(name);
    s.carrier_hz = 38000.0;
    s.durations_us = std::move(durations);
    return s;
}

// An NEC frame, its 96 ms gap and a repeat code; a frame ending in a gap
// longer than sendRaw holds; a high longer than it; names that would clash
// with each other, a keyword and an Arduino function.
SignalList awkward_signals() {
    return {signal("Power", {9000, 4500, 560, 1690, 560, 560, 560, 96000, 9000, 2250, 560}),
            signal("Power", {9000, 4500, 560, 70000.4}),
            signal("Return", {70000, 1000, 560, 40000}), signal("delay", {560, 560, 560, 65535}),
            signal("", {0.4, 200000, 131071})};
}

// IRremote's interface as the snippet calls it, and a main that prints the
// highs and lows each send_ function produces, joined where a call ends and a
// delay goes on.
constexpr const char* kArduinoStandIn = R"(#include <stdint.h>
#include <stdio.h>
static char last_kind = 0;
static unsigned long long last_us = 0;
static void level(char kind, unsigned long long us) {
    if (us == 0) return;
    if (kind == last_kind) { last_us += us; return; }
    if (last_kind) printf("%c%llu ", last_kind, last_us);
    last_kind = kind; last_us = us;
}
void flush_levels() { if (last_kind) printf("%c%llu\n", last_kind, last_us); last_kind = 0; }
struct IRsend {
    void sendRaw(const uint16_t buffer[], uint_fast16_t length, uint_fast8_t khz) {
        if (khz != 38) printf("carrier %u\n", (unsigned)khz);
        for (uint_fast16_t i = 0; i < length; ++i) level(i & 1 ? 'L' : 'H', buffer[i]);
    }
} IrSender;
void delay(unsigned long ms) { level('L', ms * 1000ULL); }
void delayMicroseconds(unsigned int us) { level('L', us); }
)";

std::string expected_levels(const Signal& s) {
    std::string out;
    for (std::size_t i = 0; i < s.durations_us.size(); ++i) {
        out += i % 2 == 0 ? 'H' : 'L';
        out += std::to_string(std::max(1LL, std::llround(s.durations_us[i])));
        out += i + 1 < s.durations_us.size() ? ' ' : '\n';
    }
    return out;
}

bool have(const char* compiler) {
    return std::system((std::string("command -v ") + compiler + " >/dev/null 2>&1").c_str()) == 0;
}

class CodeSnippetCompiles : public ScratchFolderTest {
  protected:
    // Compiles one file; the compiler's messages go to the test's output.
    void compile(const std::string& command, const std::filesystem::path& log) {
        const int rc = std::system((command + " >" + log.string() + " 2>&1").c_str());
        EXPECT_EQ(rc, 0) << command << "\n" << contents(log);
    }
    void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(CodeSnippetCompiles, ArduinoSendsEveryDurationItWasGiven) {
    if (!have("g++"))
        GTEST_SKIP() << "g++ is not installed";
    const SignalList signals = awkward_signals();
    auto ino = write_arduino(signals);
    ASSERT_TRUE(ino.ok()) << describe(ino.failure());
    EXPECT_NE(ino->find("IrSender.sendRaw(power_part1, 7, 38);\n    delay(96);\n"),
              std::string::npos)
        << *ino;
    std::string sketch = kArduinoStandIn + *ino + "int main() {\n";
    for (const char* id : {"power", "power_2", "return_key", "delay_key", "signal_5"})
        sketch += "    send_" + std::string(id) + "(); flush_levels();\n";
    sketch += "    return 0;\n}\n";
    write(dir / "sketch.cpp", sketch);
    compile("g++ -std=c++11 -Wall -Wextra -Werror -o " + (dir / "sketch").string() + " " +
                (dir / "sketch.cpp").string(),
            dir / "g++.log");
    ASSERT_EQ(std::system(((dir / "sketch").string() + " >" + (dir / "sent.txt").string()).c_str()),
              0);
    std::string want;
    for (const Signal& s : signals)
        want += expected_levels(s);
    EXPECT_EQ(contents(dir / "sent.txt"), want) << *ino;

    if (!have("avr-g++"))
        GTEST_SKIP() << "avr-g++ is not installed (Debian package gcc-avr): the AVR build was "
                        "not tried";
    write(dir / "avr.cpp", kArduinoStandIn + *ino);
    compile("avr-g++ -mmcu=atmega328p -Os -Wall -Wextra -Werror -c -o " + (dir / "avr.o").string() +
                " " + (dir / "avr.cpp").string(),
            dir / "avr-g++.log");
}

TEST_F(CodeSnippetCompiles, CArraysHoldLongGaps) {
    if (!have("gcc"))
        GTEST_SKIP() << "gcc is not installed";
    const SignalList signals = awkward_signals();
    auto c = write_c_array(signals);
    ASSERT_TRUE(c.ok()) << describe(c.failure());
    const std::string program = "#include <stdio.h>\n" + *c +
                                "int main(void) {\n"
                                "    printf(\"%lu %lu %lu\\n\", power[7], power_2[3], "
                                "signal_5[1]);\n"
                                "    return 0;\n}\n";
    write(dir / "arrays.c", program);
    compile("gcc -std=c99 -pedantic -Wall -Wextra -Werror -o " + (dir / "arrays").string() + " " +
                (dir / "arrays.c").string(),
            dir / "gcc.log");
    ASSERT_EQ(std::system(((dir / "arrays").string() + " >" + (dir / "out.txt").string()).c_str()),
              0);
    EXPECT_EQ(contents(dir / "out.txt"), "96000 70000 200000\n");
    write(dir / "arrays.cpp", program);
    compile("g++ -std=c++11 -Wall -Wextra -Werror -c -o " + (dir / "arrays.o").string() + " " +
                (dir / "arrays.cpp").string(),
            dir / "g++.log");
    if (!have("avr-gcc"))
        GTEST_SKIP() << "avr-gcc is not installed (Debian package gcc-avr)";
    compile("avr-gcc -mmcu=atmega328p -std=c99 -Wall -Werror -c -o " + (dir / "avr.o").string() +
                " " + (dir / "arrays.c").string(),
            dir / "avr-gcc.log");
}

TEST(CodeSnippets, RefuseWhatNoArrayHolds) {
    auto c = write_c_array({signal("huge", {560, 5e9})});
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.failure().code, FormatError::Code::BadDuration);
    EXPECT_EQ(c.failure().key, "huge");
}

}  // namespace
}  // namespace lumivex
