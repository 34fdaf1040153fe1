// The real-capture corpus beside the project (../shared/corpus), one JSON
// object per line of a gzip file. Nothing when the corpus is absent.
#pragma once

#include <zlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lumivex::test {

inline std::optional<std::vector<nlohmann::json>> read_corpus(const std::filesystem::path& shared,
                                                              const char* file) {
    gzFile gz = gzopen((shared / "corpus" / file).string().c_str(), "rb");
    if (gz == nullptr)
        return std::nullopt;
    std::vector<nlohmann::json> records;
    std::string line;
    char buf[65536];
    while (gzgets(gz, buf, sizeof buf) != nullptr) {
        line += buf;
        if (line.back() != '\n')
            continue;
        records.push_back(nlohmann::json::parse(line));
        line.clear();
    }
    gzclose(gz);
    return records;
}

}  // namespace lumivex::test
