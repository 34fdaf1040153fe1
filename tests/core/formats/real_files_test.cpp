// The real files of ../shared/formats: every signal imports; raw Flipper
// signals and Pronto codes come back exactly when written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "core/formats/flipper.h"
#include "core/formats/lircd.h"
#include "core/formats/pronto.h"
#include "core/protocols/format_hooks.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

// LUMIVEX_SHARED_DIR is a string-literal macro; it is joined to "/formats" at compile time.
const fs::path kShared = LUMIVEX_SHARED_DIR "/formats";

// Binary mode keeps every byte as stored, with no newline translation. A file that cannot be
// opened yields an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Only direct entries of dir are listed, not subdirectories. The extension comparison includes the
// dot, as in ".ir". A missing directory gives an empty list, and the sort makes iteration order
// and failure messages stable across file systems.
std::vector<fs::path> files_in(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir)) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == suffix)
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A signal without protocol fields counts as raw and must survive a write and read of itself
// alone. The whole file must also read back equal, which covers parsed signals.
TEST(RealFiles, EveryFlipperSignalImportsAndRawOnesWriteBackExactly) {
    const auto files = files_in(kShared / "flipper-irdb", ".ir");
    if (files.empty())
        GTEST_SKIP() << "no Flipper files in " << kShared;
    int raw = 0, parsed = 0;
    for (const fs::path& file : files) {
        auto read = read_flipper(slurp(file));
        ASSERT_TRUE(read.ok()) << file << ": " << describe(read.failure());
        for (const Signal& signal : *read) {
            if (signal.protocol) {
                ++parsed;
                continue;
            }
            ++raw;
            auto text = write_flipper({signal});
            ASSERT_TRUE(text.ok());
            auto back = read_flipper(*text);
            ASSERT_TRUE(back.ok());
            EXPECT_EQ(back->front(), signal) << file << " " << signal.name;
        }
        // Parsed signals come back as the same fields.
        auto text = write_flipper(*read);
        ASSERT_TRUE(text.ok());
        auto back = read_flipper(*text);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, *read) << file;
    }
    // These counts pin the collection in the shared directory. Adding files, or changing how the
    // reader decides that a signal is parsed, changes them.
    EXPECT_EQ(raw, 264);
    EXPECT_EQ(parsed, 729);
}

// Flipper remotes of parsed signals as lircd.conf files: parametric where one
// protocol LIRC describes by parameters carries every key, and every key
// reads back as the protocol, address and command the Flipper file names.
TEST(RealFiles, ParsedFlipperRemotesWriteLircdRemotesOfTheSameKeys) {
    const auto files = files_in(kShared / "flipper-irdb", ".ir");
    if (files.empty())
        GTEST_SKIP() << "no Flipper files in " << kShared;
    // The same hooks supply the writer's identifier and the reader's encoder. With the encoder,
    // parsed Flipper signals also get levels, which the all_parsed check below requires.
    const FormatHooks hooks = protocols::format_hooks();
    LircdWriteOptions options;
    options.identify = hooks.identify;
    int parametric = 0, raw = 0;
    for (const fs::path& file : files) {
        auto read = read_flipper(slurp(file), hooks.encoder);
        ASSERT_TRUE(read.ok()) << file;
        const bool all_parsed = std::all_of(read->begin(), read->end(), [](const Signal& s) {
            return s.protocol && !s.durations_us.empty();
        });
        // Files with any raw signal, or any parsed signal left without levels, are skipped, since
        // they have no protocol fields to check the lircd output against.
        if (!all_parsed)
            continue;
        const std::string first = read->front().protocol->protocol;
        const bool one_protocol = std::all_of(read->begin(), read->end(), [&](const Signal& s) {
            return s.protocol->protocol == first;
        });
        auto text = write_lircd(*read, options);
        ASSERT_TRUE(text.ok()) << file << ": " << describe(text.failure());
        const bool written_raw = text->find("RAW_CODES") != std::string::npos;
        // This expects raw output exactly when the file mixes protocols or its one protocol is not
        // written parametric. So for these real files no individual key of a parametric protocol
        // may force the raw fallback.
        EXPECT_EQ(written_raw, !(one_protocol && lircd_writes_parametric(first))) << file;
        (written_raw ? raw : parametric) += 1;
        auto back = read_lircd(*text);
        ASSERT_TRUE(back.ok()) << file << ": " << describe(back.failure());
        ASSERT_EQ(back->size(), read->size());
        for (std::size_t i = 0; i < read->size(); ++i) {
            // Identification runs on the read-back levels, so raw and parametric remotes are held
            // to the same standard: the protocol, address and command the Flipper file gave.
            const auto named = hooks.identify((*back)[i]);
            ASSERT_TRUE(named.has_value()) << file << " " << (*read)[i].name;
            EXPECT_EQ(*named, *(*read)[i].protocol) << file << " " << (*read)[i].name;
        }
    }
    std::cout << "Flipper remotes as lircd.conf: " << parametric << " parametric, " << raw
              << " raw\n";
    // At least one real remote must come out parametric, or the parametric writer would go
    // untested on real data.
    EXPECT_GT(parametric, 0);
}

// Every <ccf> element in the lirc2xml exports must read as one signal and write back identically
// apart from letter case.
TEST(RealFiles, EveryProntoCodeOfTheLircExportsRoundTripsWordForWord) {
    const auto files = files_in(kShared / "lirc-xml", ".xml");
    if (files.empty())
        GTEST_SKIP() << "no lirc2xml files in " << kShared;
    // The capture stops at the first '<', which works because the hex text inside <ccf> contains
    // no markup.
    const std::regex ccf("<ccf>([^<]*)</ccf>");
    int codes = 0;
    for (const fs::path& file : files) {
        const std::string xml = slurp(file);
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), ccf);
             it != std::sregex_iterator(); ++it) {
            std::string hex = (*it)[1].str();
            auto read = read_pronto(hex);
            ASSERT_TRUE(read.ok()) << file << ": " << describe(read.failure());
            ASSERT_EQ(read->size(), 1u);
            auto text = write_pronto(*read);
            ASSERT_TRUE(text.ok());
            std::string upper = hex;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            // The writer emits uppercase hex ending in a newline. The source is uppercased before
            // comparing, so only word content and spacing must match.
            EXPECT_EQ(*text, upper + "\n") << file;
            ++codes;
        }
    }
    EXPECT_GT(codes, 0);
    std::cout << "Pronto codes round-tripped: " << codes << "\n";
}

}  // namespace
}  // namespace lumivex
