#include "core/analysis/annotation.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/ir_signals.h"

namespace lumivex {
namespace {

// An NEC frame as an identifier names it: lead (levels 0-1), address,
// inverted address, command, inverted command (16 levels each), stop mark.
AnnotationFrame nec_frame(int first_level) {
    AnnotationFrame frame{"NEC", first_level, 67, {}};
    frame.fields = {
        {FieldRole::Lead, first_level, 2, 0, 0},
        {FieldRole::Address, first_level + 2, 16, 0x00, 8},
        {FieldRole::Check, first_level + 18, 16, 0xFF, 8},
        {FieldRole::Command, first_level + 34, 16, 0x45, 8},
        {FieldRole::Check, first_level + 50, 16, 0xBA, 8},
        {FieldRole::Stop, first_level + 66, 1, 0, 0},
    };
    return frame;
}

class Annotation : public testing::Test {
  protected:
    void SetUp() override {
        levels = test::nec_like({0x00, 0xFF, 0x45, 0xBA});
        wave_x.resize(levels.size());
        lay_out_levels(levels, 0.014, wave_x);
    }
    std::vector<double> levels;
    std::vector<std::int32_t> wave_x;
};

TEST_F(Annotation, LevelColumnsRunFromTheEdgeBeforeToTheLastEdge) {
    EXPECT_EQ(level_columns(wave_x, 0, 2), (ColumnSpan{0, wave_x[1]}));
    EXPECT_EQ(level_columns(wave_x, 2, 16), (ColumnSpan{wave_x[1], wave_x[17]}));
    EXPECT_EQ(level_columns(wave_x, 67, 1), (ColumnSpan{wave_x[66], wave_x[67]}));
    EXPECT_FALSE(level_columns(wave_x, 67, 2));  // past the last level
    EXPECT_FALSE(level_columns(wave_x, -1, 2));
    EXPECT_FALSE(level_columns(wave_x, 3, 0));
}

TEST_F(Annotation, BoxesLieUnderTheFrameAndItsFieldsInTheChannelsStrip) {
    const std::vector<AnnotationFrame> frames{nec_frame(0)};
    const auto boxes = annotation_boxes(2, frames, wave_x, kWaveImageWidth);
    ASSERT_EQ(boxes.size(), 7u);
    // The bar over the whole frame, in rows 184..185 of band 2.
    EXPECT_EQ(boxes[0].field, -1);
    EXPECT_EQ(boxes[0].area, (PixelRun{0, 184, wave_x[66], 185}));
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const AnnotationField& field = frames[0].fields[i - 1];
        const auto columns = level_columns(wave_x, field.first_level, field.level_count);
        EXPECT_EQ(boxes[i].field, static_cast<int>(i) - 1);
        EXPECT_EQ(boxes[i].area, (PixelRun{columns->x0 + 1, 186, columns->x1 - 1, 195}));
    }
    // Hovering: a field in the field rows, the bar in the bar rows, nothing
    // in the gap column between two fields or outside the strip.
    const int address_middle = (wave_x[1] + wave_x[17]) / 2;
    ASSERT_NE(annotation_at(boxes, address_middle, 190), nullptr);
    EXPECT_EQ(annotation_at(boxes, address_middle, 190)->field, 1);
    EXPECT_EQ(annotation_at(boxes, address_middle, 184)->field, -1);
    EXPECT_EQ(annotation_at(boxes, wave_x[17], 190), nullptr);
    EXPECT_EQ(annotation_at(boxes, address_middle, 196), nullptr);
    EXPECT_EQ(annotation_at(boxes, address_middle, 106), nullptr);  // band 1's strip
}

TEST_F(Annotation, FramesPastTheDrawnLevelsAreLeftOutAndBoxesClipped) {
    const std::vector<AnnotationFrame> frames{nec_frame(40), nec_frame(0)};
    const auto boxes = annotation_boxes(1, frames, wave_x, kWaveImageWidth);
    ASSERT_FALSE(boxes.empty());
    for (const AnnotationBox& box : boxes)
        EXPECT_EQ(box.frame, 1);
    // A narrow picture cuts every box at its right side.
    const auto narrow = annotation_boxes(1, frames, wave_x, 300);
    for (const AnnotationBox& box : narrow)
        EXPECT_LE(box.area.x1, 299);
    EXPECT_LT(narrow.size(), boxes.size());  // boxes wholly right of 300 are gone
}

TEST_F(Annotation, AFrameWithoutFieldsFillsTheStripToItsLastRow) {
    // A bi-phase frame: its bar and one box under it, under the last band
    // down to the strip's last row, inside the picture.
    const std::vector<AnnotationFrame> frames{{"RC5", 0, 20, {}}};
    const auto boxes = annotation_boxes(4, frames, wave_x, kWaveImageWidth);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].field, -1);
    EXPECT_EQ(boxes[0].area, (PixelRun{0, 352, wave_x[19], 353}));
    EXPECT_EQ(boxes[1].field, kWholeFrameBox);
    EXPECT_EQ(boxes[1].area, (PixelRun{1, 354, wave_x[19] - 1, 363}));
    EXPECT_LT(boxes[1].area.y1, kWaveImageHeight);
    EXPECT_EQ(annotation_at(boxes, 10, 360)->field, kWholeFrameBox);
    EXPECT_EQ(annotation_at(boxes, 10, 352)->field, -1);
}

TEST_F(Annotation, CompareMarksUnderTheDifferingLevels) {
    const std::vector<int> differing{0, 3, 67, 80};
    const auto runs = compare_mark_runs(3, wave_x, differing, kWaveImageWidth);
    ASSERT_EQ(runs.size(), 3u);  // level 80 is not drawn
    EXPECT_EQ(runs[0], (PixelRun{0, 240, wave_x[0] - 1, 242}));
    EXPECT_EQ(runs[1], (PixelRun{wave_x[2], 240, wave_x[3] - 1, 242}));
    EXPECT_EQ(runs[2], (PixelRun{wave_x[66], 240, wave_x[67] - 1, 242}));
}

TEST_F(Annotation, AReferenceTraceIsTheWaveBetweenInnerLines) {
    const auto runs = reference_runs(1, wave_x, kWaveImageWidth);
    EXPECT_EQ(runs,
              square_wave_runs(34, 64, wave_x, static_cast<int>(wave_x.size()), kWaveImageWidth));
    // The channel's own wave is the same shape on the outer lines.
    const auto own = wave_runs(1, wave_x, static_cast<int>(wave_x.size()), kWaveImageWidth);
    ASSERT_EQ(runs.size(), own.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].x0, own[i].x0);
        EXPECT_EQ(runs[i].x1, own[i].x1);
    }
}

TEST_F(Annotation, CursorColumnAndChannelArea) {
    EXPECT_EQ(cursor_run(5, 8800, 369), (PixelRun{5, 0, 5, 368}));
    EXPECT_FALSE(cursor_run(-1, 8800, 369));
    EXPECT_FALSE(cursor_run(8800, 8800, 369));
    EXPECT_EQ(channel_area(2, wave_x, 8800), (PixelRun{0, 98, wave_x.back() + 14, 195}));
    EXPECT_EQ(channel_area(4, {}, 8800), (PixelRun{0, 266, 8799, 363}));
}

}  // namespace
}  // namespace lumivex
