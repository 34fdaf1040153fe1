// Reading and writing the program's text files (waveform, test and settings
// files): lines ended by CR LF, content read as UTF-8 or, when that is not
// valid UTF-8, as GBK, and every save written to a temporary file beside the
// target and renamed over it so that a failed save leaves the old file whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

namespace lumivex {

bool is_valid_utf8(std::string_view bytes);

// GBK bytes to UTF-8; undecodable bytes become U+FFFD.
std::string gbk_to_utf8(std::string_view bytes);

// File bytes as text: kept when they are valid UTF-8, otherwise read as GBK.
std::string text_from_bytes(std::string bytes);

// The file's text as UTF-8 (converted from GBK when it is not valid UTF-8).
Result<std::string> read_text_file(const std::filesystem::path& path);

// Splits on LF, dropping one CR before each LF. A final line ending does not
// start another line.
std::vector<std::string> split_lines(std::string_view text);

// Joins lines, each ended by CR LF.
std::string join_lines_crlf(const std::vector<std::string>& lines);

// Writes `content` through a temporary file in the target's folder, renamed
// over the target at the end. On any failure the target is left as it was and
// the temporary file is removed.
struct WriteHooks {
    // Called before each chunk is written with the bytes written so far; a
    // false answer makes the write fail there (fault injection for tests).
    std::function<bool(std::size_t written)> before_chunk;
};
Status write_file_atomic(const std::filesystem::path& target, std::string_view content,
                         const WriteHooks& hooks = {});

// Fault injection behind every write_file_atomic of the process, for tests of
// the windows' save commands. While one lives, each write whose target it
// applies to stops when half of its bytes are in the temporary file and fails
// as a full disk would. None is installed unless a test makes one; one at a
// time.
class ScopedWriteFault {
  public:
    using Applies = std::function<bool(const std::filesystem::path& target)>;
    // An empty `applies` applies to every target.
    explicit ScopedWriteFault(Applies applies = {});
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

    // Writes failed so far, and the bytes that had reached the temporary
    // file when the last one failed.
    int failures() const;
    std::size_t bytes_before_last_failure() const;

  private:
    friend Status write_file_atomic(const std::filesystem::path&, std::string_view,
                                    const WriteHooks&);
    Applies applies_;
    int failures_ = 0;
    std::size_t bytes_ = 0;
};

// A file name the user typed without extension gets `extension` (".txt").
std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension);

}  // namespace lumivex
