// The parameters a parametric lircd.conf is written with are LIRC's own
// numbers; each must stay within 1% of the protocol row the identifier reads
// frames with, or a written remote sends keys the identifier does not know.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/formats/lircd_protocols.h"
#include "core/protocols/encode.h"
#include "core/protocols/layout.h"
#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {
namespace {

::testing::AssertionResult near_row(const char* what, std::int64_t lirc, double row) {
    if (row == 0 ? lirc == 0 : std::abs(static_cast<double>(lirc) - row) <= 0.01 * row)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": LIRC " << lirc << ", row " << row;
}

const CompiledRow& compiled(const ProtocolRow& row) {
    for (const CompiledRow& c : compiled_rows())
        if (c.row == &row)
            return c;
    ADD_FAILURE() << "no compiled row for " << row.name;
    return compiled_rows().front();
}

TEST(LircdTimings, EveryProtocolFollowsItsRow) {
    ASSERT_FALSE(lircd::lircd_protocols().empty());
    for (const lircd::LircProtocol& p : lircd::lircd_protocols()) {
        SCOPED_TRACE(std::string(p.name));
        const ProtocolRow* row = sending_row(p.name);
        ASSERT_NE(row, nullptr);
        const lircd::LircTiming& t = *p.timing;
        const bool pairs = row->coding == Coding::Pairs;
        ASSERT_TRUE(pairs || row->coding == Coding::BiPhase ||
                    row->coding == Coding::BiPhaseInverted);
        // Header: the row's lead (RC5's start bit is LIRC's plead instead).
        EXPECT_TRUE(near_row("header pulse", t.header.pulse, row->lead.mark));
        EXPECT_TRUE(near_row("header space", t.header.space, row->lead.space));
        // Bits: a pulse-distance or width pair, or half a bi-phase bit.
        const Symbol one = pairs ? row->symbols[1] : Symbol{row->unit, row->unit};
        const Symbol zero = pairs ? row->symbols[0] : Symbol{row->unit, row->unit};
        EXPECT_TRUE(near_row("one pulse", t.one.pulse, one.mark));
        EXPECT_TRUE(near_row("one space", t.one.space, one.space));
        EXPECT_TRUE(near_row("zero pulse", t.zero.pulse, zero.mark));
        EXPECT_TRUE(near_row("zero space", t.zero.space, zero.space));
        EXPECT_TRUE(near_row("ptrail", t.ptrail, row->stop_mark));
        if (t.plead > 0) {
            EXPECT_TRUE(near_row("plead", t.plead, row->unit));
        }
        EXPECT_TRUE(near_row("pre pulse", t.pre.pulse, row->sync.mark));
        EXPECT_TRUE(near_row("pre space", t.pre.space, row->sync.space));
        EXPECT_EQ(p.bits + (t.plead > 0 ? 1 : 0), row->bits);
        // Gap: the space after a frame of as many ones as zeros ends a frame
        // (a CONST_LENGTH gap is the frame's period).
        double after = static_cast<double>(t.gap);
        if (std::string(t.flags).find("CONST_LENGTH") != std::string::npos) {
            const double mean_bit = (t.one.pulse + t.one.space + t.zero.pulse + t.zero.space) / 2.0;
            after -= static_cast<double>(t.header.pulse + t.header.space + t.plead + t.ptrail +
                                         t.pre.pulse + t.pre.space) +
                     p.bits * mean_bit;
        }
        EXPECT_GE(after, compiled(*row).min_gap) << "gap " << t.gap;
    }
}

}  // namespace
}  // namespace lumivex::protocols
