// Texts of the analysis menu and windows, in both languages.
#pragma once

#include <vector>

#include "core/text/words.h"

namespace lumivex {

// ---- the Analysis menu (after the fixed menus of both bars)
inline constexpr Wording kAnalysisMenu{"analysis.menu", "分析", "Analysis"};
// Trailing dots are part of the shown text in both languages, as on the histogram, save and print
// items.
inline constexpr Wording kAnalysisCompare{"analysis.compare", "比较...", "Compare..."};
inline constexpr Wording kAnalysisCursors{"analysis.cursors", "测量光标", "Cursors"};
inline constexpr Wording kAnalysisFrames{"analysis.frames", "协议帧", "Protocol frames"};
inline constexpr Wording kAnalysisHistogram{"analysis.histogram", "时长直方图...",
                                            "Duration histogram..."};
inline constexpr Wording kAnalysisFit{"analysis.fit", "适合捕获", "Fit capture"};
// The PNG, SVG and PDF items all save the visible picture; only the channel item names the current
// channel's picture.
inline constexpr Wording kAnalysisSavePng{"analysis.save_png", "保存可见图片为 PNG...",
                                          "Save visible picture as PNG..."};
inline constexpr Wording kAnalysisSaveChannelPng{
    "analysis.save_channel_png", "保存当前通道图片为 PNG...", "Save channel picture as PNG..."};
inline constexpr Wording kAnalysisSaveSvg{"analysis.save_svg", "保存可见图片为 SVG...",
                                          "Save visible picture as SVG..."};
inline constexpr Wording kAnalysisSavePdf{"analysis.save_pdf", "保存可见图片为 PDF...",
                                          "Save visible picture as PDF..."};
inline constexpr Wording kAnalysisPrint{"analysis.print", "打印...", "Print..."};
inline constexpr Wording kAnalysisCopy{"analysis.copy", "复制图片", "Copy picture"};

// ---- compare window
inline constexpr Wording kCompareTitle{"analysis.compare_title", "比较", "Compare"};
// The letters A and B name the two sides of a comparison and stay in the Chinese texts too.
inline constexpr Wording kCompareReference{"analysis.compare_reference", "参考 A", "Reference A"};
inline constexpr Wording kCompareCandidate{"analysis.compare_candidate", "比较 B", "Compared B"};
inline constexpr Wording kCompareTolerance{"analysis.compare_tolerance", "容差", "Tolerance"};
// The trailing blank is part of both texts, so a channel number appended after it stands apart.
inline constexpr Wording kCompareChannel{"analysis.compare_channel", "通道 ", "channel "};
// Ends in a blank like kCompareChannel, so whatever is appended after it stands apart.
inline constexpr Wording kCompareKey{"analysis.compare_key", "按键 ", "key "};
inline constexpr Wording kCompareLevel{"analysis.compare_level", "电平", "Level"};
inline constexpr Wording kCompareDifference{"analysis.compare_difference", "差值", "Difference"};
inline constexpr Wording kCompareWithin{"analysis.compare_within", "全部电平在容差内",
                                        "All levels within the tolerance"};
// The English text starts with a blank so it reads right after a count written before it, as in "3
// levels beyond the tolerance"; the Chinese text needs no blank after a number.
inline constexpr Wording kCompareDiffering{"analysis.compare_differing", "个电平超出容差",
                                           " levels beyond the tolerance"};
// The literal "20%" has no digit after its %, so fill_in would copy it unchanged if this text went
// through it.
inline constexpr Wording kCompareBadTolerance{"analysis.compare_bad_tolerance",
                                              "容差应为百分数, 如 20%",
                                              "The tolerance is a percentage like 20%"};

// ---- cursors (drawn on the picture)
inline constexpr Wording kCursorDelta{"analysis.cursor_delta", "Δt ", "Δt "};

// ---- histogram window
inline constexpr Wording kHistogramTitle{"analysis.histogram_title", "时长直方图",
                                         "Duration histogram"};
inline constexpr Wording kHistogramMarks{"analysis.histogram_marks", "高电平", "marks"};
inline constexpr Wording kHistogramSpaces{"analysis.histogram_spaces", "低电平", "spaces"};
// Begins with a blank in English, like kCompareDiffering, so it can follow a count written before
// it.
inline constexpr Wording kHistogramTimings{"analysis.histogram_timings", "种时长", " timings"};
// Both threshold texts end in a blank, so a value appended after them stands apart.
inline constexpr Wording kHistogramBoxThreshold{"analysis.histogram_box_threshold", "系数框的阈值 ",
                                                "threshold of the coefficient box "};
inline constexpr Wording kHistogramProposedThreshold{"analysis.histogram_proposed_threshold",
                                                     "建议系数的阈值 ",
                                                     "threshold of the proposed coefficient "};
inline constexpr Wording kHistogramEmpty{"analysis.histogram_empty", "该通道没有波形",
                                         "The channel holds no wave"};

// ---- protocol frame fields
inline constexpr Wording kFieldLead{"analysis.field_lead", "引导码", "lead"};
// Each frame field caption has a key of its own, so a language file can rename them one by one.
inline constexpr Wording kFieldAddress{"analysis.field_address", "地址", "address"};
inline constexpr Wording kFieldCommand{"analysis.field_command", "命令", "command"};
inline constexpr Wording kFieldCheck{"analysis.field_check", "校验", "check"};
inline constexpr Wording kFieldData{"analysis.field_data", "数据", "data"};
inline constexpr Wording kFieldStop{"analysis.field_stop", "停止", "stop"};

// ---- pictures
inline constexpr Wording kPictureNotSaved{"analysis.picture_not_saved",
                                          "图片无法保存: ", "The picture could not be saved: "};
// File-dialog filters in the form description|pattern. They have no key and are the same in both
// languages, so they are plain views that add_analysis_wordings leaves out and no language file
// changes.
inline constexpr std::string_view kPngFilter = "PNG (*.png)|*.png";
inline constexpr std::string_view kSvgFilter = "SVG (*.svg)|*.svg";
inline constexpr std::string_view kPdfFilter = "PDF (*.pdf)|*.pdf";

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_analysis_wordings(std::vector<Wording>& into);

}  // namespace lumivex
