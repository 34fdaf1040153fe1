/*
 * Copies every Wording of the analysis area into the list the text index is built from.
 */
#include "core/words/analysis_texts.h"

namespace lumivex {

// Only the Wordings listed here reach the index, so one newly declared in analysis_texts.h must
// also be added here. They are copied in the order written: menu items, then the compare, cursor,
// histogram, frame field and picture texts.
void add_analysis_wordings(std::vector<Wording>& into) {
    for (const Wording* w : {&kAnalysisMenu,
                             &kAnalysisCompare,
                             &kAnalysisCursors,
                             &kAnalysisFrames,
                             &kAnalysisHistogram,
                             &kAnalysisFit,
                             &kAnalysisSavePng,
                             &kAnalysisSaveChannelPng,
                             &kAnalysisSaveSvg,
                             &kAnalysisSavePdf,
                             &kAnalysisPrint,
                             &kAnalysisCopy,
                             &kCompareTitle,
                             &kCompareReference,
                             &kCompareCandidate,
                             &kCompareTolerance,
                             &kCompareChannel,
                             &kCompareKey,
                             &kCompareLevel,
                             &kCompareDifference,
                             &kCompareWithin,
                             &kCompareDiffering,
                             &kCompareBadTolerance,
                             &kCursorDelta,
                             &kHistogramTitle,
                             &kHistogramMarks,
                             &kHistogramSpaces,
                             &kHistogramTimings,
                             &kHistogramBoxThreshold,
                             &kHistogramProposedThreshold,
                             &kHistogramEmpty,
                             &kFieldLead,
                             &kFieldAddress,
                             &kFieldCommand,
                             &kFieldCheck,
                             &kFieldData,
                             &kFieldStop,
                             &kPictureNotSaved})
        into.push_back(*w);
}

}  // namespace lumivex
