/*
 * Collects every two-language text of the program into one list, with each key once. make_index
 * starts from the named constants. It then adds chosen fields of the tester, About and line
 * caption structs, one Wording per menu bar row, and whatever the add_*_wordings functions append.
 * Later entries whose key was already seen are dropped. indexed_wordings builds the list on its
 * first call, keeps it in a function-local static and returns a span over it, so the span stays
 * valid for the rest of the program.
 */
#include "i18n/text_index.h"

#include <deque>
#include <string>

#include "i18n/analysis_texts.h"
#include "i18n/language_table.h"
#include "i18n/signal_texts.h"
#include "tester/line_texts.h"
#include "tester/tester_texts.h"

namespace lumivex {

namespace {

std::vector<Wording> make_index() {
    // The named constants come first, so when a key is shared, their entry is the one kept.
    std::vector<Wording> all = {
        // i18n/captions.h
        kMainCaption,
        kAddedLanguagesMenu,
        kCoefficientCaption,
        kWaveDataError,
        kCoefficientNotWhole,
        kReadoutChannelPrefix,
        kReadoutChannelSuffix,
        // i18n/signal_texts.h
        kSignalMenu,
        kImportItem,
        kExportMenu,
        kCopyProntoItem,
        kCopyCodeItem,
        kCopyArduinoItem,
        kDecodedSignalsItem,
        kProposeCoefficientItem,
        kImportKeyTableItem,
        kExportKeyTableItem,
        kSignalFilesFilter,
        kAllFilesFilter,
        kDecodedWindowTitle,
        kColumnChannel,
        kColumnFrame,
        kColumnProtocol,
        kColumnAddress,
        kColumnCommand,
        kColumnExtra,
        kColumnKind,
        kColumnLevels,
        kColumnDeviation,
        kUnknownProtocol,
        kRepeatFrame,
        kStartFrame,
        kKeyFrame,
        kBytesWord,
        kNoReadyChannel,
        kAddressWord,
        kCommandWord,
        kUnknownKeyProtocol,
        kCannotReadFile,
        kImportCut,
        kChannelEmpty,
        kCannotWriteFile,
        kCarrierAssumed,
        kNoCoefficient,
        kChooseSignalTitle,
        kChooseSignalLabel,
        kKeysImported,
        kKeysImportedFirst,
        kKeyTableExported,
        kNoLearnedKey,
        // i18n/analysis_texts.h
        kAnalysisMenu,
        kAnalysisCompare,
        kAnalysisCursors,
        kAnalysisFrames,
        kAnalysisHistogram,
        kAnalysisFit,
        kAnalysisSavePng,
        kAnalysisSaveChannelPng,
        kAnalysisSaveSvg,
        kAnalysisSavePdf,
        kAnalysisPrint,
        kAnalysisCopy,
        kCompareTitle,
        kCompareReference,
        kCompareCandidate,
        kCompareTolerance,
        kCompareChannel,
        kCompareKey,
        kCompareLevel,
        kCompareDifference,
        kCompareWithin,
        kCompareDiffering,
        kCompareBadTolerance,
        kCursorDelta,
        kHistogramTitle,
        kHistogramMarks,
        kHistogramSpaces,
        kHistogramTimings,
        kHistogramBoxThreshold,
        kHistogramProposedThreshold,
        kHistogramEmpty,
        kFieldLead,
        kFieldAddress,
        kFieldCommand,
        kFieldCheck,
        kFieldData,
        kFieldStop,
        kPictureNotSaved,
        // tester/tester_texts.h
        kLearnModeTitle,
        kTestModeTitle,
        kLearnModePrompt,
        kTestModePrompt,
        kFlashingHint,
        kKeyLearnedSuffix,
        kKeyClearedSuffix,
        kTestFileSaved,
        kTestFileImported,
        kKeyBitHeader,
        kNotATestFile,
    };
    // Listing field addresses lets one loop copy the chosen caption fields in the order written; a
    // field left out here is not indexed.
    const TesterCaptions& t = kTesterCaptions;
    for (const Wording* w : {&t.window_title, &t.mode_title, &t.status_line, &t.open_button,
                             &t.save_button, &t.learn_button, &t.test_button, &t.clear_key_button,
                             &t.settings_group, &t.stored_data_heading, &t.pass_range_caption,
                             &t.key_name_caption, &t.sound_check, &t.level_limit_caption})
        all.push_back(*w);
    const AboutCaptions& a = kAboutCaptions;
    for (const Wording* w :
         {&a.window_title, &a.product_name, &a.features_heading, &a.product_paragraph})
        all.push_back(*w);
    // The feature lines are appended as a whole range, in their stored order.
    all.insert(all.end(), a.feature_lines.begin(), a.feature_lines.end());
    const LineCaptions& l = kLineCaptions;
    for (const Wording* w : {&l.menu,
                             &l.line_item,
                             &l.yield_item,
                             &l.line_title,
                             &l.yield_title,
                             &l.pass,
                             &l.fail,
                             &l.unit_pass,
                             &l.unit_fail,
                             &l.waiting,
                             &l.serial,
                             &l.serial_required,
                             &l.scan_serial,
                             &l.sequence_mode,
                             &l.unit_done,
                             &l.unit_keys,
                             &l.station,
                             &l.operator_name,
                             &l.settings_group,
                             &l.records_station,
                             &l.records_server,
                             &l.host,
                             &l.port,
                             &l.database,
                             &l.user,
                             &l.service,
                             &l.password_note,
                             &l.apply,
                             &l.export_csv,
                             &l.refresh,
                             &l.group_by,
                             &l.by_file,
                             &l.by_key,
                             &l.by_day,
                             &l.by_station,
                             &l.tested,
                             &l.passed,
                             &l.failed,
                             &l.first_pass,
                             &l.first_pass_yield,
                             &l.final_yield,
                             &l.no_test_file,
                             &l.histogram_title,
                             &l.deviation_axis,
                             &l.count_axis,
                             &l.records_file,
                             &l.exported,
                             &l.not_exported,
                             &l.settings_saved,
                             &l.no_key,
                             &l.serial_shown})
        all.push_back(*w);
    // The items of the fixed English menu bar, by their object names.
    static std::deque<std::string> menu_keys;
    // Keys are built per menu row and kept in a static deque. A deque's push_back never moves
    // earlier elements, so a key taken from an earlier string stays in place for the program's
    // life.
    for (const MenuRow& row : menu_rows()) {
        menu_keys.push_back(menu_text_key(row));
        // Each row becomes one Wording from its built key and its two captions.
        all.emplace_back(menu_keys.back(), row.zh_caption, row.en_caption);
    }
    // These calls append further wordings to all. They run after the named entries, so a key
    // already listed keeps its earlier entry.
    add_main_wordings(all);
    add_signal_wordings(all);
    add_tester_wordings(all);
    add_line_wordings(all);
    add_record_wordings(all);
    add_line_settings_wordings(all);
    add_decoder_wordings(all);
    add_wave_file_wordings(all);
    add_catalogue_wordings(all);
    add_format_error_wordings(all);
    add_settings_file_wordings(all);
    add_text_file_wordings(all);
    // A text named twice (a caption that is also a message) is listed once.
    std::vector<Wording> unique;
    // A quadratic scan by key keeps the first entry of each key in the original order; keys a, b,
    // a give a, b.
    for (const Wording& w : all) {
        bool seen = false;
        // Once seen turns true it stays true, so later comparisons cannot undo a match.
        for (const Wording& u : unique)
            seen = seen || u.key == w.key;
        if (!seen)
            unique.push_back(w);
    }
    // Returned by value; the caller keeps it as the static index.
    return unique;
}

}  // namespace

// Callers get read-only access to the whole index, in the order make_index produced.
std::span<const Wording> indexed_wordings() {
    // Built once on the first call, through C++'s thread-safe initialisation of a local static;
    // later calls reuse it.
    static const std::vector<Wording> index = make_index();
    // The span views the static vector, so it never dangles and callers cannot change the texts.
    return index;
}

}  // namespace lumivex
