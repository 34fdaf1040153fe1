// The command line reads a recording as the bytes it is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/core/formats/recordings_support.h"

namespace lumivex {
namespace {

using namespace recordings;

TEST(Recordings, CommandLineReadsWavAsItsBytes) {
    const std::vector<double> frame = nec_frame();
    const std::string wav = wav_of(modulated_line(frame, 38000, 0.33), 192000, 12000, 900.0, 9);

    // The command line reads its input as bytes too, and writes the carrier measured.
    std::istringstream in(wav);
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"lumivex-cli", "convert", "--from", "wav", "--to", "pronto"}, in, out, err),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str().substr(0, 10), "0000 006D ");  // 1e6 / (109 * 0.241246 µs) = 38.0 kHz
    std::istringstream none;
    std::ostringstream out2, err2;
    EXPECT_EQ(
        run_cli({"lumivex-cli", "convert", "--from", "pronto", "--to", "wav"}, none, out2, err2),
        2);
    EXPECT_EQ(err2.str(), "lumivex-cli: \"wav\" is read only, not written\n");
}

}  // namespace
}  // namespace lumivex
