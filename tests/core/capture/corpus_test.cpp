// Real captures from public collections, labelled independently of this
// program: the capture path (frame encoding, frame decoding to tenths) and
// the code decoder must give the labelled bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/frame_encoder.h"
#include "core/decoding/code_decoder.h"

namespace lumivex {
namespace {

struct Record {
    std::string name;
    std::vector<double> durations;
    std::vector<std::string> expected_bytes;
};

// The array after "key":[ ... ] of one JSON line, as raw items.
std::vector<std::string> json_array(const std::string& line, const std::string& key) {
    std::vector<std::string> items;
    const std::string marker = "\"" + key + "\":[";
    std::size_t pos = line.find(marker);
    if (pos == std::string::npos)
        return items;
    pos += marker.size();
    const std::size_t end = line.find(']', pos);
    std::string item;
    for (std::size_t i = pos; i < end; ++i) {
        if (line[i] == ',') {
            items.push_back(item);
            item.clear();
        } else if (line[i] != '"' && line[i] != ' ') {
            item += line[i];
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

std::string json_string(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const std::size_t pos = line.find(marker);
    if (pos == std::string::npos)
        return {};
    const std::size_t start = pos + marker.size();
    return line.substr(start, line.find('"', start) - start);
}

std::optional<std::vector<Record>> read_nec_corpus() {
    const std::filesystem::path path =
        std::filesystem::path(LUMIVEX_SHARED_DIR) / "corpus" / "ir_signals_nec_expected.jsonl.gz";
    gzFile file = gzopen(path.string().c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<Record> records;
    std::string line;
    char buf[8192];
    while (gzgets(file, buf, sizeof buf) != nullptr) {
        line += buf;
        if (line.empty() || line.back() != '\n')
            continue;
        Record r;
        r.name = json_string(line, "name");
        for (const std::string& d : json_array(line, "durations_us"))
            r.durations.push_back(std::stod(d));
        r.expected_bytes = json_array(line, "expected_bytes");
        records.push_back(std::move(r));
        line.clear();
    }
    gzclose(file);
    return records;
}

// The levels as the capture box would deliver them: whole pairs (a last high
// level gets a long gap), at most the 135 pairs of a frame, sent through the
// frame encoder and decoder. Nothing when a duration cannot travel in a frame.
std::optional<std::vector<double>> through_a_frame(std::vector<double> levels) {
    if (levels.size() % 2 != 0)
        levels.push_back(100000);
    levels.resize(std::min<std::size_t>(levels.size(), kMaxFrameLevels));
    auto reports = encode_frame(levels);
    if (!reports)
        return std::nullopt;
    ChannelStore store;
    FrameCollector collector(store);
    std::optional<std::vector<double>> out;
    for (const Report& report : *reports) {
        if (const DecodedFrame* frame = collector.add_report(report))
            out = std::vector<double>(frame->levels.begin(),
                                      frame->levels.begin() + frame->level_count);
    }
    return out;
}

std::vector<std::string> hex_bytes(const CodeDecoding& code) {
    std::vector<std::string> bytes;
    for (std::uint8_t b : code.bytes) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(b));
        bytes.emplace_back(text);
    }
    return bytes;
}

TEST(RealCaptures, NecTypeRemotesDecodeToTheirLabelledBytes) {
    const auto records = read_nec_corpus();
    if (!records)
        GTEST_SKIP() << "no corpus beside the project";
    ASSERT_GT(records->size(), 600u);
    // Receivers stretch marks; a coefficient of 15 (a 1 from 1.6 times the
    // mark) suits all these remotes.
    constexpr int kCoefficient = 15;
    int through_frames = 0;
    int judged = 0;
    for (const Record& r : *records) {
        // A capture that starts without a lead mark (the receiver woke late)
        // has no lead code to decode from.
        if (r.durations.empty() || r.durations[0] < 2000)
            continue;
        ++judged;
        std::vector<double> levels = r.durations;
        if (auto framed = through_a_frame(levels)) {
            levels = std::move(*framed);
            ++through_frames;
        } else if (levels.size() % 2 != 0) {
            levels.push_back(100000);
        }
        const CodeDecoding code =
            decode_code(levels, static_cast<int>(levels.size() / 2), kCoefficient);
        EXPECT_EQ(hex_bytes(code), r.expected_bytes) << r.name;
    }
    EXPECT_GT(judged, 600);
    EXPECT_GT(through_frames, 550);
}

}  // namespace
}  // namespace lumivex
