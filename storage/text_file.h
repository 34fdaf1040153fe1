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

#include "capture/result.h"

namespace lumivex {

bool is_valid_utf8(std::string_view bytes);

// GBK bytes to UTF-8; undecodable bytes become U+FFFD.
std::string gbk_to_utf8(std::string_view bytes);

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

// A file name the user typed without extension gets `extension` (".txt").
std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension);

}  // namespace lumivex
