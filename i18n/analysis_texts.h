// Texts of the analysis menu and windows, in both languages.
#pragma once

#include "i18n/captions.h"

namespace lumivex {

// ---- the Analysis menu (after the fixed menus of both bars)
inline constexpr Wording kAnalysisMenu{"分析", "Analysis"};
inline constexpr Wording kAnalysisCompare{"比较...", "Compare..."};
inline constexpr Wording kAnalysisCursors{"测量光标", "Cursors"};
inline constexpr Wording kAnalysisFrames{"协议帧", "Protocol frames"};
inline constexpr Wording kAnalysisHistogram{"时长直方图...", "Duration histogram..."};
inline constexpr Wording kAnalysisFit{"适合捕获", "Fit capture"};
// The three save items differ in scope and format: the visible picture as PNG or SVG, or only the
// channel picture as PNG.
inline constexpr Wording kAnalysisSavePng{"保存可见图片为 PNG...",
                                          "Save visible picture as PNG..."};
inline constexpr Wording kAnalysisSaveChannelPng{"保存当前通道图片为 PNG...",
                                                 "Save channel picture as PNG..."};
inline constexpr Wording kAnalysisSaveSvg{"保存可见图片为 SVG...",
                                          "Save visible picture as SVG..."};
inline constexpr Wording kAnalysisPrint{"打印...", "Print..."};
inline constexpr Wording kAnalysisCopy{"复制图片", "Copy picture"};

// ---- compare window
inline constexpr Wording kCompareTitle{"比较", "Compare"};
// The A and B in these labels name the two signals of a comparison: the reference, and the one
// measured against it.
inline constexpr Wording kCompareReference{"参考 A", "Reference A"};
inline constexpr Wording kCompareCandidate{"比较 B", "Compared B"};
inline constexpr Wording kCompareTolerance{"容差", "Tolerance"};
// Both texts end in a space because a channel number is written right after them.
inline constexpr Wording kCompareChannel{"通道 ", "channel "};
// Ends in a space like the channel prefix, with the key number following.
inline constexpr Wording kCompareKey{"按键 ", "key "};
inline constexpr Wording kCompareLevel{"电平", "Level"};
inline constexpr Wording kCompareDifference{"差值", "Difference"};
inline constexpr Wording kCompareWithin{"全部电平在容差内", "All levels within the tolerance"};
// The count goes before this text, which is why the English begins with a space: 3 gives "3 levels
// beyond the tolerance".
inline constexpr Wording kCompareDiffering{"个电平超出容差", " levels beyond the tolerance"};
// Shown when the tolerance entered is not a percentage.
inline constexpr Wording kCompareBadTolerance{"容差应为百分数, 如 20%",
                                              "The tolerance is a percentage like 20%"};

// ---- cursors (drawn on the picture)
inline constexpr Wording kCursorDelta{"Δt ", "Δt "};

// ---- histogram window
inline constexpr Wording kHistogramTitle{"时长直方图", "Duration histogram"};
inline constexpr Wording kHistogramMarks{"高电平", "marks"};
inline constexpr Wording kHistogramSpaces{"低电平", "spaces"};
// Read with a count before it, so 5 gives "5 timings".
inline constexpr Wording kHistogramTimings{"种时长", " timings"};
// Ends in a space for the threshold value written after it.
inline constexpr Wording kHistogramThreshold{"系数阈值 ", "coefficient threshold "};
inline constexpr Wording kHistogramEmpty{"该通道没有波形", "The channel holds no wave"};

// ---- protocol frame fields
inline constexpr Wording kFieldLead{"引导码", "lead"};
inline constexpr Wording kFieldAddress{"地址", "address"};
inline constexpr Wording kFieldCommand{"命令", "command"};
inline constexpr Wording kFieldCheck{"校验", "check"};
inline constexpr Wording kFieldData{"数据", "data"};
inline constexpr Wording kFieldStop{"停止", "stop"};

// ---- pictures
inline constexpr Wording kPictureNotSaved{"图片无法保存: ", "The picture could not be saved: "};
// Each filter is a description and a pattern split by a vertical bar. They are held as one plain
// string because they read the same in both languages.
inline constexpr std::string_view kPngFilter = "PNG (*.png)|*.png";
inline constexpr std::string_view kSvgFilter = "SVG (*.svg)|*.svg";

}  // namespace lumivex
