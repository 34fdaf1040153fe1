/*
 * Checks index-by-index comparison of two level lists and the parsing of a file or file:channel
 * reference. compare_levels keeps each level that breaks a fractional tolerance or that only one
 * list has, with its 1-based number, both values and signed difference. A failed parse reports a
 * code and the text it was given.
 */
#include "core/analysis/compare.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivex {
namespace {

TEST(CompareLevels, TheToleranceBoundsAreIncludedAndEachSideIsChecked) {
    const std::vector<double> a{1000, 1000, 1000, 1000, 0, 0};
    const std::vector<double> b{1200, 800, 1200.5, 799.5, 0, 1};
    // At tolerance 0.2 around a's 1000, the values 1200 and 800 sit exactly on the bounds and
    // pass, while 1200.5 and 799.5 fail; 0 against 0 matches, but 0 against 1 differs.
    const LevelComparison c = compare_levels(a, b, 0.2);
    EXPECT_EQ(c.differing_indices(), (std::vector<int>{2, 3, 5}));
    EXPECT_FALSE(c.within());
    ASSERT_EQ(c.differing.size(), 3u);
    // The difference is b minus a: 1200.5 - 1000 = 200.5 µs, which is 20.05% of a's 1000.
    EXPECT_DOUBLE_EQ(*c.differing[0].difference_us(), 200.5);
    EXPECT_DOUBLE_EQ(*c.differing[0].difference_percent(), 20.05);
    EXPECT_DOUBLE_EQ(*c.differing[1].difference_percent(), -20.05);
    // Even indices are marks: index 2 is one, and index 3 in the next entry is a space.
    EXPECT_TRUE(c.differing[0].is_mark());  // level 3
    EXPECT_FALSE(c.differing[1].is_mark());
    // A zero reference level has no percentage.
    EXPECT_FALSE(c.differing[2].difference_percent());
    EXPECT_DOUBLE_EQ(*c.differing[2].difference_us(), 1);

    // Identical lists pass even at zero tolerance.
    EXPECT_TRUE(compare_levels(a, a, 0).within());
}

TEST(CompareLevels, LevelsOnlyOneSideHasAreDifferences) {
    const std::vector<double> a{9000, 4500, 560, 1690};
    const std::vector<double> b{9000, 4500};
    const LevelComparison shorter = compare_levels(a, b, 0.2);
    ASSERT_EQ(shorter.differing.size(), 2u);
    // Index 2, the first level b lacks, is number 3; the missing side has no value and so no
    // difference.
    EXPECT_EQ(shorter.differing[0].number, 3);
    EXPECT_EQ(shorter.differing[0].a, 560);
    EXPECT_FALSE(shorter.differing[0].b);
    EXPECT_FALSE(shorter.differing[0].difference_us());
    EXPECT_EQ(shorter.a_count, 4);
    EXPECT_EQ(shorter.b_count, 2);

    const LevelComparison longer = compare_levels(b, a, 0.2);
    EXPECT_EQ(longer.differing_indices(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(longer.differing[1].a);
    EXPECT_EQ(longer.differing[1].b, 1690);
}

TEST(CaptureReference, FileOrFileColonChannel) {
    struct Case {
        const char* text;
        bool ok;
        const char* file;
        int channel;
        CaptureReferenceError::Code code;
    };
    using C = CaptureReferenceError::Code;
    // The channel follows the last colon and must be a single digit from 1 to 4. An empty or
    // non-digit suffix stays in the file name with channel 0, while 0, 5 and leading zeros are
    // errors.
    const Case cases[] = {
        {"wave.txt", true, "wave.txt", 0, C::EmptyName},
        {"wave.txt:2", true, "wave.txt", 2, C::EmptyName},
        {"c:/captures/wave.txt:4", true, "c:/captures/wave.txt", 4, C::EmptyName},
        {"c:/captures/wave.txt", true, "c:/captures/wave.txt", 0, C::EmptyName},
        {"a:b:1", true, "a:b", 1, C::EmptyName},
        {"wave:new", true, "wave:new", 0, C::EmptyName},
        {"wave.txt:", true, "wave.txt:", 0, C::EmptyName},
        {"wave.txt:5", false, "", 0, C::BadChannel},
        {"wave.txt:0", false, "", 0, C::BadChannel},
        {"wave.txt:001", false, "", 0, C::BadChannel},
        {":2", false, "", 0, C::EmptyName},
        {"", false, "", 0, C::EmptyName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a code that no case expects shows that each failure writes its own code
        // and text.
        CaptureReferenceError error{C::FileHasNoChannel, "", 0};
        const auto reference = parse_capture_reference(c.text, &error);
        ASSERT_EQ(reference.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(reference->file, c.file);
            EXPECT_EQ(reference->channel, c.channel);
        } else {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.reference, c.text);
        }
    }
    EXPECT_EQ(describe(CaptureReferenceError{C::NoSuchChannel, "w.txt", 3}),
              "w.txt: channel 3 is not in the file");
    EXPECT_EQ(describe(CaptureReferenceError{C::BadChannel, "w.txt:7", 7}),
              "\"w.txt:7\": the channel after the colon is 1, 2, 3 or 4");
}

}  // namespace
}  // namespace lumivex
