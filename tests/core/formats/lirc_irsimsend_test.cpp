// Lumivex's expansion of lircd.conf files against LIRC's own: irsimsend
// writes, for every key of a file, what LIRC sends as mode2 text. The whole
// stream of each file is compared, duration for duration: every file LIRC
// ships, and the parametric remotes Lumivex writes for each protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/formats/lircd.h"
#include "lircd_protocol_cases.h"

namespace lumivex {
namespace {

namespace fs = std::filesystem;

const fs::path kRemotes = "/usr/share/lirc/remotes";

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The order irsimsend sends remotes in: LIRC sorts parametric remotes before
// raw ones, each by bit count or number of codes, unless one asks for manual_sort.
std::vector<const LircRemote*> send_order(const std::vector<LircRemote>& remotes) {
    std::vector<const LircRemote*> order;
    for (const LircRemote& r : remotes)
        order.push_back(&r);
    const bool manual = std::any_of(remotes.begin(), remotes.end(),
                                    [](const LircRemote& r) { return r.manual_sort != 0; });
    if (manual)
        return order;
    auto size = [](const LircRemote* r) {
        return r->is_raw() ? static_cast<int>(r->codes.size()) : r->bit_count();
    };
    std::stable_sort(order.begin(), order.end(), [&](const LircRemote* a, const LircRemote* b) {
        if (a->is_raw() != b->is_raw())
            return !a->is_raw();
        return size(a) < size(b);
    });
    return order;
}

struct Expected {
    std::vector<std::int64_t> stream;
    std::vector<std::pair<std::size_t, std::string>> key_starts;  // offset, key
    int keys = 0;
};

// What irsimsend should write: each key pressed once in turn, the toggle bits
// flipped before every press, a key sent as a repeat when it follows one of
// the same name.
Expected expected_stream(const std::vector<LircRemote>& remotes) {
    Expected expected;
    std::string last_name;
    for (const LircRemote* remote : send_order(remotes)) {
        std::uint64_t toggle = remote->toggle_bit_mask_state;
        for (const LircCode& code : remote->codes) {
            toggle ^= remote->toggle_bit_mask;
            LircPress press{toggle, code.name == last_name};
            last_name = code.name;
            auto burst = expand_lirc_code(*remote, code, press);
            if (!burst)
                continue;  // LIRC writes nothing for it either
            expected.key_starts.emplace_back(expected.stream.size(), code.name);
            for (const std::int64_t d : burst->durations)
                expected.stream.push_back(d);
            expected.stream.push_back(burst->gap);
            ++expected.keys;
        }
    }
    return expected;
}

bool have_irsimsend() {
    return std::system("command -v irsimsend >/dev/null 2>&1") == 0;
}

// A fresh scratch folder, removed at the end of the test.
class Scratch {
  public:
    explicit Scratch(const std::string& name) : path_(fs::temp_directory_path() / name) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// What irsimsend writes for the file, run in the scratch folder: false when
// it refuses the file.
bool run_irsimsend(const fs::path& file, const fs::path& scratch, std::string& out) {
    const fs::path written = scratch / "simsend.out";
    fs::remove(written);
    const std::string command = "cd '" + scratch.string() + "' && XDG_CACHE_HOME='" +
                                scratch.string() + "' irsimsend '" + file.string() +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    out = slurp(written);
    return status == 0;
}

// The durations of irsimsend's mode2 text.
std::vector<std::int64_t> durations_of(const std::string& mode2) {
    std::vector<std::int64_t> got;
    std::istringstream lines(mode2);
    std::string kind;
    std::int64_t value = 0;
    while (lines >> kind >> value)
        got.push_back(value);
    return got;
}

TEST(LircIrsimsend, ExpansionEqualsLircsOwnForEveryShippedRemote) {
    if (!fs::is_directory(kRemotes) || !have_irsimsend())
        GTEST_SKIP() << "lirc and lirc-compat-remotes are not installed";
    const Scratch scratch_folder("lumivex_irsimsend_test");
    const fs::path& scratch = scratch_folder.path();

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kRemotes)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "README" && name.rfind("lircmd", 0) != 0 &&
            name.rfind("lircrc", 0) != 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    int compared_files = 0, compared_keys = 0;
    std::vector<std::string> lirc_refuses, codes_only, we_refuse, no_keys, mismatches;
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, kRemotes).string();
        std::string lirc;
        const bool sent = run_irsimsend(file, scratch, lirc);
        auto remotes = parse_lircd(slurp(file));
        if (!sent) {
            lirc_refuses.push_back(rel);
            continue;
        }
        if (lirc.find("code ") != std::string::npos) {
            codes_only.push_back(rel);
            continue;
        }
        if (!remotes) {
            we_refuse.push_back(rel + " (" + describe(remotes.failure()) + ")");
            continue;
        }
        const std::vector<std::int64_t> got = durations_of(lirc);
        const Expected expected = expected_stream(*remotes);
        if (got.empty() && expected.stream.empty()) {
            no_keys.push_back(rel);
            continue;
        }
        if (got != expected.stream) {
            std::size_t at = 0;
            while (at < got.size() && at < expected.stream.size() && got[at] == expected.stream[at])
                ++at;
            std::string key = "?";
            for (const auto& [offset, name] : expected.key_starts) {
                if (offset <= at)
                    key = name;
            }
            mismatches.push_back(rel + " key " + key + " at duration " + std::to_string(at));
            continue;
        }
        ++compared_files;
        compared_keys += expected.keys;
    }

    auto list = [](const char* what, const std::vector<std::string>& items) {
        std::cout << what << ": " << items.size() << "\n";
        for (const std::string& item : items)
            std::cout << "  " << item << "\n";
    };
    std::cout << "files: " << files.size() << ", equal to LIRC: " << compared_files << " files, "
              << compared_keys << " keys\n";
    list("irsimsend refuses", lirc_refuses);
    list("LIRC writes codes, not timings", codes_only);
    list("no keys", no_keys);
    list("not read by Lumivex", we_refuse);
    list("different from LIRC", mismatches);
    EXPECT_TRUE(mismatches.empty());
    EXPECT_GT(compared_keys, 0);
}

// A parametric remote Lumivex writes: LIRC sends what Lumivex expands, and
// each key LIRC sends is the key the remote was written for.
class LircIrsimsendWritten : public testing::TestWithParam<lircd_cases::ProtocolCase> {};

TEST_P(LircIrsimsendWritten, LircSendsTheKeysAsLumivexExpandsThem) {
    if (!have_irsimsend())
        GTEST_SKIP() << "lirc is not installed";
    const lircd_cases::ProtocolCase& c = GetParam();
    auto text = lircd_cases::write_remote(c.keys);
    ASSERT_TRUE(text.ok()) << describe(text.failure());
    ASSERT_EQ(text->find("RAW_CODES"), std::string::npos) << *text;
    // One folder a case: ctest runs the cases side by side.
    std::string folder = std::string("lumivex_irsimsend_written_") + c.label;
    for (char& ch : folder)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_')
            ch = '_';
    const Scratch scratch(folder);
    const fs::path file = scratch.path() / "written.lircd.conf";
    std::ofstream(file, std::ios::binary) << *text;

    std::string lirc;
    ASSERT_TRUE(run_irsimsend(file, scratch.path(), lirc)) << *text;
    const std::vector<std::int64_t> got = durations_of(lirc);
    auto remotes = parse_lircd(*text);
    ASSERT_TRUE(remotes.ok()) << describe(remotes.failure());
    const Expected expected = expected_stream(*remotes);
    ASSERT_EQ(expected.keys, static_cast<int>(c.keys.size()));
    EXPECT_EQ(got, expected.stream) << *text << lirc;

    // Each key of LIRC's stream: its levels up to the next key's.
    ASSERT_EQ(got.size(), expected.stream.size());
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
        const std::size_t from = expected.key_starts[k].first;
        const std::size_t to =
            k + 1 < c.keys.size() ? expected.key_starts[k + 1].first : got.size();
        const std::vector<double> burst(got.begin() + static_cast<std::ptrdiff_t>(from),
                                        got.begin() + static_cast<std::ptrdiff_t>(to));
        EXPECT_TRUE(lircd_cases::sends_key(burst, c.keys[k])) << "key " << k << "\n" << *text;
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, LircIrsimsendWritten,
                         testing::ValuesIn(lircd_cases::protocol_cases()), [](const auto& info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace lumivex
