// The identifier on real captures from public collections: the NEC-type
// records give their labelled bytes (through the identifier and through the
// proposed coefficient), and the labelled records of all collections are
// named in their label's protocol family.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/decoding/code_decoder.h"
#include "core/protocols/aircon.h"
#include "core/protocols/coefficient.h"
#include "core/protocols/identify.h"
#include "core/protocols/peer_fields.h"
#include "tests/corpus_reader.h"

namespace lumivex::protocols {
namespace {

// Looks files up in the shared data directory that the build passes in as LUMIVEX_SHARED_DIR.
// Every test here treats an empty optional as a missing corpus and skips rather than fails.
std::optional<std::vector<nlohmann::json>> read_corpus(const char* file) {
    return test::read_corpus(LUMIVEX_SHARED_DIR, file);
}

// Each record carries its capture as alternating mark and space lengths in microseconds, and the
// identifier and decoder take them in that form.
std::vector<double> durations(const nlohmann::json& record) {
    return record["durations_us"].get<std::vector<double>>();
}

// The four bytes LSB first that a frame of the NEC family carries.
std::optional<std::vector<int>> nec_bytes(const IdentifiedFrame& f) {
    // Address and command are read from the frame's field values whatever the protocol, and only
    // the protocol name below decides how they become bytes.
    const int a = static_cast<int>(f.fields.value[kAddress]);
    const int c = static_cast<int>(f.fields.value[kCommand]);
    // NEC and Pioneer send each byte followed by its complement. For example, address 0x04 and
    // command 0x08 give {0x04, 0xFB, 0x08, 0xF7}.
    if (f.protocol == "NEC" || f.protocol == "Pioneer")
        return std::vector<int>{a & 0xFF, ~a & 0xFF, c & 0xFF, ~c & 0xFF};
    // NECext carries a 16-bit address and command, each split low byte first. Address 0x7F80 gives
    // 0x80 then 0x7F.
    if (f.protocol == "NECext")
        return std::vector<int>{a & 0xFF, (a >> 8) & 0xFF, c & 0xFF, (c >> 8) & 0xFF};
    // Samsung32 repeats the address byte instead of inverting it, but still complements the
    // command.
    if (f.protocol == "Samsung32")
        return std::vector<int>{a & 0xFF, a & 0xFF, c & 0xFF, ~c & 0xFF};
    // For any other protocol there is no byte layout. The caller then counts the record as a
    // failure, because a frame was named.
    return std::nullopt;
}

// The corpus stores the labelled bytes as hexadecimal strings such as "FB". They are parsed in
// base 16 so they compare with nec_bytes.
std::vector<int> expected_bytes(const nlohmann::json& record) {
    std::vector<int> bytes;
    for (const auto& b : record["expected_bytes"])
        bytes.push_back(std::stoi(b.get<std::string>(), nullptr, 16));
    return bytes;
}

// Checks the identifier end to end on the NEC-type corpus. A record passes only if its key frame's
// fields rebuild exactly the labelled four bytes.
TEST(CorpusIdentify, EveryNecTypeRecordGivesItsBytes) {
    const auto records = read_corpus("ir_signals_nec_expected.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    // The exact count pins the corpus contents, so the expected totals of 623 and one below stay
    // meaningful.
    ASSERT_EQ(records->size(), 624u);
    int right = 0;
    std::vector<std::string> unnamed;
    for (const auto& r : *records) {
        const Identification found = identify(durations(r));
        const IdentifiedFrame* key = found.key_frame();
        // With no key frame there are no bytes, and the record is then sorted by the branches
        // below rather than failing the comparison.
        const auto bytes = key ? nec_bytes(*key) : std::nullopt;
        // The branch order matters: a match counts first, a record with no named frame is
        // collected, and only a named frame with wrong bytes or an unmapped protocol is a failure.
        if (bytes && *bytes == expected_bytes(r))
            ++right;
        else if (key == nullptr)
            unnamed.push_back(r["source_file"].get<std::string>());
        else
            ADD_FAILURE() << r["name"] << ": " << key->protocol;
    }
    // One remote's lead lies far outside NEC's (3.6 ms + 9 ms for 9 + 4.5 ms):
    // its frames are not named NEC, and are never named wrongly.
    EXPECT_EQ(unnamed, std::vector<std::string>{"salora/RC-8800.xml"});
    // 624 records less the one unnamed remote means every other record must match.
    EXPECT_EQ(right, 623);
}

// Checks the decoder with a coefficient proposed from the capture alone, bypassing the identifier.
// The goal is that the coefficient chosen per capture reads every labelled byte.
TEST(CorpusIdentify, TheProposedCoefficientReadsEveryNecTypeRecordWithALead) {
    const auto records = read_corpus("ir_signals_nec_expected.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    int judged = 0;
    int right = 0;
    for (const auto& r : *records) {
        const std::vector<double> levels = durations(r);
        // Captures whose first mark is shorter than 2 ms have no lead code, and the decoder needs
        // one. They are left out of the count rather than failed.
        if (levels.empty() || levels[0] < 2000)
            continue;  // no lead code to decode from
        ++judged;
        // Any record with a lead must yield a proposal. No proposal means the bits fell into a
        // single class, which an NEC-type frame with complemented bytes cannot do.
        const std::optional<int> k = propose_coefficient(levels);
        ASSERT_TRUE(k.has_value()) << r["name"];
        // The pair count halves the level count, so a trailing odd mark is not passed as a pair.
        const CodeDecoding code = decode_code(levels, static_cast<int>(levels.size() / 2), *k);
        // Only the first four decoded bytes are compared, so repeats or trailing bits after the
        // frame do not matter. A decode shorter than four bytes yields a shorter vector and fails.
        std::vector<int> bytes(code.bytes.begin(),
                               code.bytes.begin() + std::min<std::size_t>(4, code.bytes.size()));
        if (bytes == expected_bytes(r))
            ++right;
        else
            ADD_FAILURE() << r["name"] << ": K " << *k;
    }
    // Requiring over 600 judged records keeps the test from passing trivially if the lead filter
    // skipped most of the corpus.
    EXPECT_GT(judged, 600);
    EXPECT_EQ(right, judged);
}

// Label names of the collections and the names the identifier gives, by
// protocol family (one physical framing).
const std::map<std::string, std::string> kLabelFamily = {
    {"NEC", "NEC"},
    {"NEC1", "NEC"},
    {"NEC2", "NEC"},
    {"NECext", "NEC"},
    {"Pioneer", "NEC"},
    {"APPLE", "NEC"},
    {"Tivo unit=0", "NEC"},
    {"Samsung32", "S32"},
    {"SAMSG32", "S32"},
    {"SIRC", "SIRC"},
    {"SIRC15", "SIRC"},
    {"SIRC20", "SIRC"},
    {"Sony12", "SIRC"},
    {"Sony15", "SIRC"},
    {"Sony20", "SIRC"},
    {"SIRCS", "SIRC"},
    {"RC5", "RC5"},
    {"RC5X", "RC5"},
    {"RC5x", "RC5"},
    {"RC6", "RC6"},
    {"RC6A", "RC6"},
    {"RC6-6-20", "RC6"},
    {"MCE", "RC6"},
    {"Kaseikyo", "KAS"},
    {"KASEIKYO", "KAS"},
    {"Panasonic", "KAS"},
    {"Proton", "NEC16"},
    {"NEC16", "NEC16"},
    {"Blaupunkt", "GRUNDIG"},
    {"GRUNDIG", "GRUNDIG"},
    {"DirecTV", "DirecTV"},
    {"Panasonic_Old", "TECH"},
    {"TECHNICS", "TECH"},
    {"Nokia32", "RCMM"},
    {"Nokia", "RCMM"},
    {"RCMM32", "RCMM"},
    {"NRC17", "NRC17"},
    {"NOKIA", "NRC17"},
    {"Denon", "DENON"},
    {"DENON", "DENON"},
    {"Sharp", "DENON"},
    {"JVC", "JVC"},
    {"Samsung36", "S36"},
    {"SAMSUNG", "S36"},
    {"FDC", "FDC"},
    {"IR60", "IR60"},
    {"BANG OLU", "B&O"},
    {"Bang Olu", "B&O"},
    {"Grundig16-30", "G16"},
    {"XMP-1", "XMP"},
    {"XMP", "XMP"},
    {"RECS80", "RECS80"},
    {"Pace MSS", "PACE"},
    {"NRC16", "NRC16"},
    {"TELEFUNKEN", "TELE"},
    {"Telefunken", "TELE"},
    {"F12", "F12"},
    {"NEC42", "NEC42"},
    {"Aiwa", "NEC42"},
    {"NEC42ext", "NEC42"},
    {"THOMSON", "THOMSON"},
    {"Thomson", "THOMSON"},
    {"GXB", "GXB"},
    {"RCA", "RCA"},
    {"SAMSG48", "S48"},
    {"Samsung48", "S48"},
    // IRMP's Samsung48 frames are Coolix's (address 0xB24D).
    {"Coolix", "S48"},
    {"BOSE", "BOSE"},
    {"Bose", "BOSE"},
    {"RCII", "RCII"},
    {"A1TVBOX", "A1TV"},
    {"A1TVBox", "A1TV"},
    {"MERLIN", "MERLIN"},
    {"Merlin", "MERLIN"},
    {"ORTEK", "ORTEK"},
    {"Ortek", "ORTEK"},
};

// Scores the identifier per collection against family labels. A name counts as right when it maps
// to the same family as the label, so NEC1 and NECext agree.
TEST(CorpusIdentify, LabelledRecordsAreNamedInTheirFamily) {
    const auto records = read_corpus("ir_signals.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    // Per collection: labelled records of a family this identifier knows,
    // and how many it names right.
    std::map<std::string, std::pair<int, int>> score;
    for (const auto& r : *records) {
        // Records without a string label, or with a label outside the family map, never reach the
        // score, so unknown protocols do not lower the ratio.
        if (!r["protocol"].is_string())
            continue;
        const auto label = kLabelFamily.find(r["protocol"].get<std::string>());
        if (label == kLabelFamily.end())
            continue;
        const Identification found = identify(durations(r));
        // The first frame is scored rather than the key frame. With no frames the empty name is
        // not in the map, so the record counts as wrong.
        const std::string name =
            found.frames.empty() ? "" : std::string(found.frames.front().protocol);
        const auto named = kLabelFamily.find(name);
        // Indexing the map creates a zeroed pair the first time a collection is seen.
        auto& [total, right] = score[r["corpus"].get<std::string>()];
        ++total;
        right += named != kLabelFamily.end() && named->second == label->second ? 1 : 0;
    }
    // Floors a little under what the identifier reaches today.
    const std::map<std::string, double> kFloor = {{"lirc-remotes", 0.98},
                                                  {"irmp-ir-data", 0.97},
                                                  {"flipper-irdb", 0.99},
                                                  {"flipper-irtest", 0.99}};
    for (const auto& [corpus, floor] : kFloor) {
        // A collection absent from the data would show up here as a zeroed entry, which the
        // assertion on total then catches.
        const auto [total, right] = score[corpus];
        ASSERT_GT(total, 0) << corpus;
        EXPECT_GE(static_cast<double>(right) / total, floor)
            << corpus << ": " << right << " of " << total;
    }
}

// The collection's air-conditioner captures (labelled by brand only): every
// frame an air-conditioner row names passes its checksum and gives a state
// (a wrong checksum there would mean a wrong row or wrong facts), and each
// row names captures of its own brands' folders.
TEST(CorpusIdentify, AirConditionerFramesPassTheirChecks) {
    const auto records = read_corpus("ir_signals.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    // Counts named frames keyed by "protocol brand", so each air-conditioner row can be checked
    // against the brand folders it appeared in.
    std::map<std::string, int> named;
    for (const auto& r : *records) {
        const std::string source = r.value("source_file", "");
        // Only captures under the ACs/ folder are judged here, and the brand is taken from the
        // next path segment.
        if (!source.starts_with("ACs/"))
            continue;
        for (const IdentifiedFrame& f : identify(durations(r)).frames) {
            // Frames of protocols that are not air-conditioner rows have no checksum rules and are
            // skipped.
            const AcRow* row = aircon_row(f.protocol);
            if (row == nullptr)
                continue;
            EXPECT_FALSE(f.checksum_wrong) << source << ": " << f.protocol;
            EXPECT_TRUE(aircon_checks_pass(*row, f.bytes)) << source;
            // Special-key frames (Midea's types 0xA2 and 0xA4, LG's keys of
            // their own) carry no state: the row's state_when says which.
            const bool carries_state = std::all_of(
                row->state_when.begin(), row->state_when.end(), [&](const AcSignature& s) {
                    return (f.bytes[static_cast<std::size_t>(s.byte)] & s.mask) == s.value;
                });
            // A state is demanded only where the checksum holds, the signature says state, and the
            // row defines fields to decode.
            if (!f.checksum_wrong && carries_state && !row->fields.empty()) {
                EXPECT_FALSE(f.state.empty()) << source << ": " << f.protocol;
            }
            // The text between "ACs/" and the next slash is the brand. For "ACs/Daikin/x", find
            // gives 10 and the brand is "Daikin". With no further slash, the rest of the path is
            // taken.
            const std::string brand = source.substr(4, source.find('/', 4) - 4);
            ++named[std::string(f.protocol) + " " + brand];
            // A frame two rows read alike counts for both.
            for (const std::string_view also : f.also)
                ++named[std::string(also) + " " + brand];
        }
    }
    // Each listed "row brand" pair must have been named at least once. Indexing a missing key
    // reads zero and fails.
    for (const char* brand : {"Gree GREE",
                              "Kelvinator Tosot",
                              "Kelvinator GREE",
                              "Midea Midea",
                              "TCL112 Tora",
                              "Fujitsu Fujitsu",
                              "SamsungAC Samsung",
                              "SamsungAC168 Samsung",
                              "ToshibaAC Toshiba",
                              "ToshibaAC56 Toshiba",
                              "HitachiAC Hitachi",
                              "HitachiAC296 Hitachi",
                              "HaierACYRW02 Haier",
                              "SharpAC Sharp",
                              "LGAC LG",
                              "LGAC2 LG",
                              "Whirlpool Hisense",
                              "Kelon168 Kelon",
                              "Electra Electra",
                              "Neoclima Chigo",
                              "Daikin Daikin",
                              "Daikin152 Daikin",
                              "Daikin160 Daikin",
                              "Daikin176 Daikin",
                              "Daikin216 Daikin",
                              "Daikin64 Daikin",
                              "MitsubishiAC Mitsubishi",
                              "MitsubishiHeavy88 Mitsubishi",
                              "MitsubishiHeavy152 Mitsubishi",
                              "PanasonicAC Panasonic",
                              "PanasonicACShort Panasonic",
                              "Mitsubishi112 Mitsubishi",
                              "Teco GREE"})
        EXPECT_GT(named[brand], 0) << brand;
}

// Short aliases keep the per-convention score table and the floors below compact.
constexpr PeerConvention D = PeerConvention::DecodeIr;
constexpr PeerConvention I = PeerConvention::Irmp;

// The real captures labelled by DecodeIR (lirc-remotes) and IRMP
// (irmp-ir-data): where our peer answer names the label's protocol, its
// fields are the label's.
TEST(CorpusIdentify, PeerFieldsAgreeWithThePeersLabels) {
    const auto records = read_corpus("ir_signals.jsonl.gz");
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    std::map<PeerConvention, std::pair<int, int>> score;  // compared, equal
    for (const auto& r : *records) {
        const std::string corpus = r["corpus"].get<std::string>();
        // A collection is labelled by one convention: DecodeIR for lirc-remotes, IRMP for
        // everything else that passes the filter below.
        const PeerConvention labelled_by = corpus == "lirc-remotes" ? D : I;
        if (corpus != "lirc-remotes" && corpus != "irmp-ir-data")
            continue;
        const Identification found = identify(r["durations_us"].get<std::vector<double>>());
        const IdentifiedFrame* key = found.key_frame();
        const auto peer = key != nullptr ? peer_fields(*key) : std::nullopt;
        // Only answers given in the convention of the collection's labeller are compared, since
        // the two conventions express fields differently.
        if (!peer || peer->convention != labelled_by)
            continue;
        // The peer answer must name exactly the label's protocol string before its fields are
        // compared.
        if (!r["protocol"].is_string() || r["protocol"].get<std::string>() != peer->protocol)
            continue;
        // IRMP labels carry a single address, so subdevice stays -1 for them. DecodeIR labels nest
        // device and subdevice in an object.
        std::int64_t address = 0, subdevice = -1;
        if (labelled_by == D) {
            address = r["address"]["device"].get<std::int64_t>();
            subdevice = r["address"]["subdevice"].get<std::int64_t>();
        } else {
            address = r["address"].get<std::int64_t>();
        }
        auto& [compared, equal] = score[labelled_by];
        ++compared;
        // The label is built with the peer's own protocol and convention, so the comparison turns
        // on address, subdevice and command.
        const PeerFields label{labelled_by, peer->protocol, address, subdevice,
                               r["command"].get<std::int64_t>()};
        equal += label == *peer ? 1 : 0;
    }
    // Floors a little under what is reached today.
    for (const auto& [convention, floor] : {std::pair{D, 0.96}, std::pair{I, 0.9}}) {
        const auto [compared, equal] = score[convention];
        // More than 300 comparisons are required per convention, so that a filter which let almost
        // nothing through cannot pass the ratio floor.
        ASSERT_GT(compared, 300) << convention_name(convention);
        EXPECT_GE(static_cast<double>(equal) / compared, floor)
            << convention_name(convention) << ": " << equal << " of " << compared;
    }
}

}  // namespace
}  // namespace lumivex::protocols
