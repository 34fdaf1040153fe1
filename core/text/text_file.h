// Reading and writing the program's text files (waveform, test and settings
// files): lines ended by CR LF, content read as UTF-8 or, when that is not
// valid UTF-8, as GBK (a leading byte-order mark is dropped; UTF-16 with its
// mark is converted), and every save written to a temporary file beside the
// target and renamed over it so that a failed save leaves the old file whole.
//
// Sizes: nothing the program or the box writes comes near these limits (a
// waveform file is a few KB, a test file of 80 keys some hundred KB), so a
// larger input is refused instead of being read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/result.h"
#include "core/text/words.h"

namespace lumivex {

inline constexpr std::size_t kMaxTextFileBytes = std::size_t{8} << 20;  // 8 MiB per file
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;      // 1 MiB per line

bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, std::uint32_t code_point);

// GBK bytes to UTF-8; undecodable bytes become U+FFFD.
std::string gbk_to_utf8(std::string_view bytes);

// File bytes as text: a leading UTF-8 byte-order mark dropped, UTF-16 (LE or
// BE, recognised by its mark) converted, other bytes kept when they are valid
// UTF-8 and otherwise read as GBK.
std::string text_from_bytes(std::string bytes);

// The text without line breaks, tabs and other control characters (C0, DEL,
// the C1 controls and the Unicode line and paragraph separators): what a
// typed name or value may keep when it is written into one line of a file.
std::string without_control_characters(std::string_view text);

// Why a file could not be read whole.
struct FileReadError {
    enum class Code {
        CannotOpen,   // the system's reason in system_error
        IsDirectory,  // a folder where a file was expected
        NotRegular,   // a named pipe, socket or device where a file was expected
        TooLarge,     // more than `limit` bytes
        ReadFailed,   // opened, but reading failed (system_error)
    };
    Code code = Code::CannotOpen;
    std::string path;  // UTF-8
    int system_error = 0;
    std::size_t limit = 0;
};
// "cannot open P: Is a directory", "cannot read P: ..." (English: these are
// the file layer's reasons, shown after a message of the caller's language).
std::string describe(const FileReadError& error);
// The same in the interface language, the system's reason included.
std::string describe(const FileReadError& error, Language language);

// The system's reason for an error number in the interface language (the
// common ones in Chinese; otherwise the system's own words).
std::string system_reason(int system_error, Language language);

// What a path may be. The windows read regular files only: opening a named
// pipe waits for a writer, and reading a device may never end, with the
// window frozen meanwhile. The command line reads pipes too (`<(...)`).
enum class FileKinds { Any, RegularOnly };

// The file's bytes, at most `limit` of them: a regular file larger than that is
// refused before reading, and a device or pipe is read only up to one byte
// past the limit (or refused before it is opened, with RegularOnly).
Result<std::string, FileReadError> read_file_bytes(const std::filesystem::path& path,
                                                   std::size_t limit = kMaxTextFileBytes,
                                                   FileKinds kinds = FileKinds::Any);

// A stream (standard input) read whole as a file is, at most `limit` bytes;
// `name` names it in the error ("standard input").
Result<std::string, FileReadError> read_stream_bytes(std::istream& in, const std::string& name,
                                                     std::size_t limit = kMaxTextFileBytes);

// Whether the process's standard input is a folder ("< folder" in a shell):
// reading it fails in ways a stream does not report.
bool standard_input_is_directory();

// The file's text as UTF-8 (see text_from_bytes), at most kMaxTextFileBytes.
Result<std::string, FileReadError> read_text(const std::filesystem::path& path,
                                             FileKinds kinds = FileKinds::Any);
// The same with the reason in words.
Result<std::string> read_text_file(const std::filesystem::path& path,
                                   FileKinds kinds = FileKinds::Any);

// Splits on LF, dropping one CR before each LF; a text without any LF is split
// on its CRs (line ends written by old Mac programs). In a text with LFs any
// other CR becomes a space. A final line ending does not start another line.
std::vector<std::string> split_lines(std::string_view text);

// Reads a stream line by line without holding more than `limit` bytes of a
// line: a line ends at LF, CR LF or a lone CR; a byte-order mark before the
// first line is dropped.
class LineReader {
  public:
    enum class Next { Line, End, TooLong };
    explicit LineReader(std::istream& in, std::size_t limit = kMaxLineBytes);
    // The next line without its end. TooLong: the line (number line_number())
    // has more than `limit` bytes; reading stops there.
    Next next(std::string& line);
    int line_number() const { return line_number_; }
    std::size_t limit() const { return limit_; }

  private:
    std::istream& in_;
    std::size_t limit_;
    int line_number_ = 0;
};

// Joins lines, each ended by CR LF.
std::string join_lines_crlf(const std::vector<std::string>& lines);

// Writes `content` through a temporary file in the target's folder, renamed
// over the target at the end. On any failure the target is left as it was and
// the temporary file is removed. A symbolic link is saved through: the file
// it leads to is replaced and keeps its permission bits, and the link stays.
// A target that is not a regular file (folder, device, pipe) is never
// replaced, and one the user may not write is refused with that reason.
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

// Where a save of `target` lands: the file at the end of its chain of
// symbolic links (relative links taken from their own folder), or `target`
// itself when it is no link.
std::filesystem::path save_destination(const std::filesystem::path& target);

// A file name the user typed without extension gets `extension` (".txt").
std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_text_file_wordings(std::vector<Wording>& into);

}  // namespace lumivex
