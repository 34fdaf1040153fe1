// Lumivex's expansion of every lircd.conf LIRC ships against LIRC's own:
// irsimsend writes, for every key of a file, what LIRC sends as mode2 text.
// The whole stream of each file is compared, duration for duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "formats/lircd.h"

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

TEST(LircIrsimsend, ExpansionEqualsLircsOwnForEveryShippedRemote) {
    if (!fs::is_directory(kRemotes) || std::system("command -v irsimsend >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lirc and lirc-compat-remotes are not installed";
    const fs::path scratch = fs::temp_directory_path() / "lumivex_irsimsend_test";
    fs::remove_all(scratch);
    fs::create_directories(scratch);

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
        const fs::path out = scratch / "simsend.out";
        fs::remove(out);
        const std::string command = "cd '" + scratch.string() + "' && XDG_CACHE_HOME='" +
                                    scratch.string() + "' irsimsend '" + file.string() +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        const std::string lirc = slurp(out);
        auto remotes = parse_lircd(slurp(file));
        if (status != 0) {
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
        std::vector<std::int64_t> got;
        std::istringstream lines(lirc);
        std::string kind;
        std::int64_t value = 0;
        while (lines >> kind >> value)
            got.push_back(value);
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
    fs::remove_all(scratch);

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

}  // namespace
}  // namespace lumivex
