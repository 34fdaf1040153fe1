// A plain main for a fuzz target: runs LLVMFuzzerTestOneInput once on every
// file given, and on every file of every folder given (in name order), so an
// ordinary build replays the corpus under ctest:
//   fuzz_<name>_replay fuzz/corpus/<name>
// Each input is passed whole. A sanitizer or a failed check in the target
// stops the run; the input's name is printed before it runs. Fails when an
// argument cannot be read or the arguments hold no input at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "replay: cannot open " << file.string() << "\n";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "replay: cannot read " << file.string() << "\n";
        return false;
    }
    std::cerr << "replay: " << file.string() << " (" << bytes.size() << " bytes)\n";
    // A copy of exactly the input's size, so reading past it is caught.
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE|FOLDER...\n";
        return 2;
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path argument(argv[i]);
        std::error_code ec;
        std::vector<fs::path> files;
        if (fs::is_directory(argument, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argument, ec)) {
                if (entry.is_regular_file(ec))
                    files.push_back(entry.path());
            }
            if (ec) {
                std::cerr << "replay: cannot list " << argument.string() << ": " << ec.message()
                          << "\n";
                return 1;
            }
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(argument);
        }
        for (const fs::path& file : files) {
            if (!replay(file))
                return 1;
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::cerr << "replay: no input\n";
        return 1;
    }
    std::cerr << "replay: " << replayed << " inputs\n";
    return 0;
}
