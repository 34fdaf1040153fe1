/*
 * Reads the program's text files into UTF-8 strings and saves them through a temporary file.
 * Reading runs read_text_file, then read_text, then read_file_bytes, which checks the path's kind
 * and size before read_stream_bytes reads it. text_from_bytes then picks UTF-16, UTF-8 or the GBK
 * fallback. Failures travel as a FileReadError until describe puts them into words. Saving
 * resolves symbolic links with save_destination, refuses unsuitable destinations, writes a
 * randomly named temporary file beside the destination and replaces the destination with it.
 * ScopedWriteFault and the file-local installed_fault pointer, both guarded by fault_mutex, let
 * tests make matching saves fail halfway.
 */
#include "core/text/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/text/file_replace.h"
#include "core/text/text.h"
#include "core/text/words.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define LUMIVEX_HAVE_ICONV 1
#endif

#if defined(_WIN32)
#include <windows.h>
#endif

namespace lumivex {

namespace {

std::string path_text(const std::filesystem::path& path) {
    // u8string yields UTF-8 code units, and copying them into a std::string keeps
    // FileReadError::path and messages in UTF-8.
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::string errno_text(int error) {
    return std::strerror(error);
}

// The installed write fault; its mutex also guards the fault's counters.
std::mutex& fault_mutex() {
    // A function-local static is built on first use, so ScopedWriteFault's constructor and
    // destructor can lock it at any time.
    static std::mutex mutex;
    return mutex;
}
// Set and cleared by ScopedWriteFault, and read by write_file_atomic under fault_mutex.
ScopedWriteFault* installed_fault = nullptr;

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs extra continuation bytes after it. A lead byte too near the end,
        // such as E2 82 as the last two bytes, is refused.
        if (i + static_cast<std::size_t>(extra) >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms, code points past 0x10FFFF and UTF-16 surrogates. Unlike
        // utf8_length in text.cpp, it lets C1 controls and U+2028/U+2029 pass.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string gbk_to_utf8(std::string_view bytes) {
#if defined(LUMIVEX_HAVE_ICONV)
    // GB18030 is tried first, and GBK only when that converter cannot be opened. With neither,
    // control falls through to the ASCII-only loop below.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "GBK");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        std::string out;
        out.reserve(bytes.size() * 3 / 2 + 4);
        // iconv takes a non-const input pointer, so the bytes are copied.
        std::string in(bytes);
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char buf[4096];
        while (in_left > 0) {
            char* out_ptr = buf;
            std::size_t out_left = sizeof buf;
            // Each call fills at most buf. E2BIG only means buf is full, so the loop goes on after
            // appending what was produced.
            const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
            out.append(buf, static_cast<std::size_t>(out_ptr - buf));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // Undecodable or truncated sequence: one replacement, skip a byte.
                out += "\xEF\xBF\xBD";
                // Skipping one byte on each error makes in_left shrink, so the loop always ends.
                ++in_ptr;
                --in_left;
            }
        }
        iconv_close(cd);
        return out;
    }
#elif defined(_WIN32)
    // The first call of each pair measures and the second converts. This branch returns directly
    // and never reaches the ASCII fallback.
    const int wide_len =
        MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_len), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        wide_len);
    const int len =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_len, utf8.data(), len, nullptr, nullptr);
    return utf8;
#endif
    // No converter: keep ASCII, mark the rest.
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16 after its mark; unpaired surrogates and an odd last byte become
// U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // Example: the bytes 3D D8 in little-endian order give the unit 0xD83D.
        return big_endian ? (std::uint32_t{a} << 8) | b : (std::uint32_t{b} << 8) | a;
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const std::uint32_t u = unit(i);
        i += 2;
        // A high surrogate followed by a low one forms one code point. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            const std::uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A lone surrogate of either kind, including a high one at the very end, becomes U+FFFD.
        append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    // Only an odd byte count leaves one byte here.
    if (i < bytes.size())
        append_utf8(out, kReplacement);
    return out;
}

}  // namespace

void append_utf8(std::string& out, std::uint32_t cp) {
    // Example: 0x20AC takes the three-byte branch and appends E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string text_from_bytes(std::string bytes) {
    const std::string_view view(bytes);
    // The UTF-16 marks are checked first and stripped by substr. Converted UTF-16 never goes
    // through the UTF-8 validity check.
    if (view.substr(0, 2) == "\xFF\xFE")
        return utf16_to_utf8(view.substr(2), false);
    if (view.substr(0, 2) == "\xFE\xFF")
        return utf16_to_utf8(view.substr(2), true);
    if (view.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        bytes.erase(0, kUtf8Mark.size());
    // Validity is tested after the UTF-8 mark is removed. A single invalid byte sends the whole
    // text to GBK decoding, even when most of it is UTF-8.
    if (is_valid_utf8(bytes))
        return bytes;
    return gbk_to_utf8(bytes);
}

std::string without_control_characters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    auto byte = [&](std::size_t i) {
        // Reads past the end give 0, so the two- and three-byte checks near the end never index
        // out of range and never match.
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = byte(i);
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {  // U+0080..U+009F
            ++i;
            continue;
        }
        if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
            i += 2;  // U+2028, U+2029
            continue;
        }
        // All other bytes, including parts of other multi-byte sequences, are copied one by one
        // unchanged.
        kept += text[i];
    }
    return kept;
}

std::string system_reason(int system_error, Language language) {
    // Only the listed error numbers have Chinese words. Any other number, and every number in
    // English, uses the system's strerror text.
    if (language == Language::Chinese) {
        static constexpr std::pair<int, std::string_view> kChinese[] = {
            {ENOENT, "没有那个文件或目录"}, {EACCES, "权限不够"},   {EPERM, "不允许的操作"},
            {EISDIR, "是一个目录"},         {ENOTDIR, "不是目录"},  {ENOSPC, "设备上没有空间"},
            {EROFS, "只读文件系统"},        {EIO, "输入/输出错误"}, {EFBIG, "文件过大"},
            {ENAMETOOLONG, "文件名过长"},   {EEXIST, "文件已存在"}, {EBUSY, "设备或资源忙"},
        };
        for (const auto& [code, words] : kChinese) {
            if (code == system_error)
                return std::string(words);
        }
    }
    return errno_text(system_error);
}

namespace {

// %1 the path, %2 the reason (or the size limit).
constexpr Wording kOpenFailed{"text_file.cannot_open", "无法打开 %1: %2", "cannot open %1: %2"};
constexpr Wording kReadFailed{"text_file.cannot_read", "无法读取 %1: %2", "cannot read %1: %2"};
constexpr Wording kNotRegular{"text_file.not_regular", "无法打开 %1: 不是普通文件 (命名管道或设备)",
                              "cannot open %1: not a regular file (a named pipe or a device)"};
constexpr Wording kTooLarge{"text_file.too_large", "无法读取 %1: 大于 %2 字节, 远超本程序的文件",
                            "cannot read %1: larger than %2 bytes, far more than a file of this "
                            "program holds"};

}  // namespace

std::string describe(const FileReadError& error, Language language) {
    // A name may hold any byte but NUL: control bytes are shown as \xNN.
    const std::string path = shown_excerpt(error.path, 1000);
    // Each code puts the shortened path into %1. IsDirectory reuses the open wording with EISDIR's
    // reason, and TooLarge puts the byte limit into %2.
    switch (error.code) {
        case FileReadError::Code::CannotOpen:
            return fill_in(kOpenFailed.in(language),
                           {path, system_reason(error.system_error, language)});
        case FileReadError::Code::IsDirectory:
            return fill_in(kOpenFailed.in(language), {path, system_reason(EISDIR, language)});
        case FileReadError::Code::NotRegular:
            return fill_in(kNotRegular.in(language), {path});
        case FileReadError::Code::TooLarge:
            return fill_in(kTooLarge.in(language), {path, std::to_string(error.limit)});
        case FileReadError::Code::ReadFailed:
            return fill_in(kReadFailed.in(language),
                           {path, system_reason(error.system_error, language)});
    }
    return {};
}

std::string describe(const FileReadError& error) {
    return describe(error, Language::English);
}

void add_text_file_wordings(std::vector<Wording>& into) {
    // Appends this file's four wordings to the caller's list; nothing already there is removed or
    // checked for duplicates.
    for (const Wording* w : {&kOpenFailed, &kReadFailed, &kTooLarge, &kNotRegular})
        into.push_back(*w);
}

Result<std::string, FileReadError> read_file_bytes(const std::filesystem::path& path,
                                                   std::size_t limit, FileKinds kinds) {
    namespace fs = std::filesystem;
    FileReadError error;
    error.path = path_text(path);
    error.limit = limit;
    std::error_code ec;
    // status reports a missing path as not_found without failing here, and the open below then
    // reports CannotOpen.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        error.code = FileReadError::Code::IsDirectory;
        return error;
    }
    // Kind checks come before opening. With Any, a pipe or device is opened and limited while it
    // is read.
    if (kinds == FileKinds::RegularOnly && fs::exists(status) && !fs::is_regular_file(status)) {
        error.code = FileReadError::Code::NotRegular;
        return error;
    }
    // Only a regular file's size is known up front. If file_size fails, ec is set and the
    // read-time limit applies instead.
    if (fs::is_regular_file(status) && fs::file_size(path, ec) > limit && !ec) {
        error.code = FileReadError::Code::TooLarge;
        return error;
    }
    // errno is cleared so a failed open reports its own cause. When the stream sets none, ENOENT
    // is used.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.code = FileReadError::Code::CannotOpen;
        error.system_error = errno != 0 ? errno : ENOENT;
        return error;
    }
    // error.path is passed as the name, so both paths name the file the same way in errors.
    return read_stream_bytes(in, error.path, limit);
}

Result<std::string, FileReadError> read_stream_bytes(std::istream& in, const std::string& name,
                                                     std::size_t limit) {
    FileReadError error;
    error.path = name;
    error.limit = limit;
    // Devices and pipes have no size: read at most one byte past the limit.
    // istream::read turns a failing read (a folder) into badbit, never an
    // exception.
    std::string bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    // Reading stops once limit + 1 bytes are held. Example: with limit 100, the first read asks
    // for min(65536, 101) = 101 bytes, and getting all 101 means the input is larger than the
    // limit.
    while (in && bytes.size() <= limit) {
        const std::size_t old = bytes.size();
        const std::size_t want = std::min(kChunk, limit + 1 - old);
        bytes.resize(old + want);
        errno = 0;
        in.read(bytes.data() + old, static_cast<std::streamsize>(want));
        // gcount shrinks the buffer back to what actually arrived, so a short read at the end of
        // input leaves no filler bytes.
        bytes.resize(old + static_cast<std::size_t>(in.gcount()));
    }
    // A stream that stopped without reaching eof while still under the limit has failed to read.
    // errno is used when set, otherwise EIO.
    if (in.bad() || (!in.eof() && bytes.size() <= limit)) {
        error.code = FileReadError::Code::ReadFailed;
        error.system_error = errno != 0 ? errno : EIO;
        return error;
    }
    if (bytes.size() > limit) {
        error.code = FileReadError::Code::TooLarge;
        return error;
    }
    return bytes;
}

bool standard_input_is_directory() {
#if !defined(_WIN32)
    struct stat info {};
    // fstat on descriptor 0 sees whatever the shell redirected. On Windows the answer is always
    // false.
    return ::fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode);
#else
    return false;
#endif
}

Result<std::string, FileReadError> read_text(const std::filesystem::path& path, FileKinds kinds) {
    auto bytes = read_file_bytes(path, kMaxTextFileBytes, kinds);
    if (!bytes)
        return bytes.failure();
    // The bytes are moved into text_from_bytes for decoding; a read failure passes through
    // unchanged.
    return text_from_bytes(std::move(bytes).value());
}

Result<std::string> read_text_file(const std::filesystem::path& path, FileKinds kinds) {
    auto text = read_text(path, kinds);
    if (!text)
        return Error{describe(text.failure()), text.failure().system_error};
    return std::move(text).value();
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    // The line end is chosen once for the whole text: any LF makes it LF, otherwise CR. Example:
    // "a\r\nb\n" gives "a" and "b", and "a\rb" gives "a" and "b".
    const char line_end = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(line_end, pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only a CR right before an LF is dropped. A CR at the end of an unterminated last line
        // stays and becomes a space below.
        if (!last && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string& kept = lines.emplace_back(line);
        // A CR left inside a line (an editor that mixed line ends) is a blank:
        // it keeps the items on either side apart and shows as what it is.
        std::replace(kept.begin(), kept.end(), '\r', ' ');
        // After a final line end, pos equals the size, so no empty line follows. An empty text
        // gives no lines.
        pos = end + 1;
    }
    return lines;
}

LineReader::LineReader(std::istream& in, std::size_t limit) : in_(in), limit_(limit) {}

LineReader::Next LineReader::next(std::string& line) {
    line.clear();
    std::streambuf* buffer = in_.rdbuf();
    using Traits = std::char_traits<char>;
    const auto eof = Traits::eof();
    // Bytes are taken from the stream buffer directly, so no more than the current line is
    // consumed.
    auto c = buffer->sbumpc();
    if (Traits::eq_int_type(c, eof)) {
        // End is reported only when no byte at all remains. A last line without its end still
        // comes back as Line.
        in_.setstate(std::ios::eofbit);
        return Next::End;
    }
    ++line_number_;
    for (; !Traits::eq_int_type(c, eof); c = buffer->sbumpc()) {
        const char ch = Traits::to_char_type(c);
        if (ch == '\n')
            break;
        if (ch == '\r') {
            // A CR followed by LF consumes both, so CR LF counts as one line end, not two.
            if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n')))
                buffer->sbumpc();
            break;
        }
        // A line of exactly limit bytes is allowed. The next byte makes it TooLong, and the rest
        // of that line is left unread in the stream.
        if (line.size() == limit_)
            return Next::TooLong;
        line += ch;
    }
    // Only the first line loses a UTF-8 mark, and the mark counts toward the limit while reading.
    if (line_number_ == 1 && std::string_view(line).substr(0, kUtf8Mark.size()) == kUtf8Mark)
        line.erase(0, kUtf8Mark.size());
    return Next::Line;
}

std::string join_lines_crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        // Every line, the last included, is followed by CR LF. No lines give an empty text.
        text += "\r\n";
    }
    return text;
}

std::filesystem::path save_destination(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40;  // as the system's own limit on a chain
    fs::path at = target;
    std::error_code ec;
    // Follows at most kMaxLinks links. A cycle or a longer chain stops at a link, which
    // unsafe_destination then refuses with ELOOP.
    for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(at, ec)); ++i) {
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            break;
        // A relative link is resolved from the link's own folder: a link /a/b pointing to c/d
        // leads to /a/c/d.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

namespace {

// Refuses a destination that is not a regular file or that the user may not
// write; `mode` gets the permission bits of an existing file.
std::optional<std::string> unsafe_destination(const std::filesystem::path& destination,
                                              std::optional<unsigned>& mode) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(destination, ec);
    // A missing destination is no obstacle, since the save creates it.
    if (ec || status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (status.type() == fs::file_type::directory)
        return errno_text(EISDIR);
    if (status.type() == fs::file_type::symlink)
        return errno_text(ELOOP);
    if (status.type() != fs::file_type::regular)
        return std::string("not a regular file (a device or pipe is never replaced)");
#if !defined(_WIN32)
    struct stat info {};
    // The existing file's permission bits are kept in mode so the new file can be given the same
    // ones.
    if (::stat(destination.c_str(), &info) == 0)
        mode = static_cast<unsigned>(info.st_mode) & 07777U;
    // access tests write permission for the real user, and its errno becomes the refusal reason.
    if (::access(destination.c_str(), W_OK) != 0)
        return errno_text(errno);
#else
    mode = static_cast<unsigned>(status.permissions());
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return errno_text(EACCES);
#endif
    return std::nullopt;
}

// A new file beside the destination that no other file had the name of.
std::FILE* create_temporary(const std::filesystem::path& destination, std::filesystem::path& temp) {
    std::random_device rd;
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / destination.filename();
        // Names look like "data.txt.tmp123456". The folder is the destination's, so the
        // replacement stays within one folder.
        temp += ".tmp" + std::to_string(rd() % 1000000);
        if (std::FILE* file = create_new_file(temp))
            return file;
        // Only a name clash is retried, up to 100 times. Any other failure ends the attempt, with
        // errno kept for the caller.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

}  // namespace

Status write_file_atomic(const std::filesystem::path& target, std::string_view content,
                         const WriteHooks& hooks) {
    namespace fs = std::filesystem;
    const fs::path destination = save_destination(target);
    const fs::path folder =
        destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    std::error_code ec;
    // A target with no folder part is saved into the current folder.
    if (!fs::is_directory(folder, ec)) {
        return Error{"cannot save " + path_text(target) + ": the folder " + path_text(folder) +
                     " does not exist"};
    }
    std::optional<unsigned> mode;
    if (auto refused = unsafe_destination(destination, mode))
        return Error{"cannot save " + path_text(target) + ": " + *refused};
    fs::path temp;
    std::FILE* file = create_temporary(destination, temp);
    if (file == nullptr) {
        // errno is read at once, before building the message can change it.
        const int system_error = errno;
        return Error{"cannot save " + path_text(target) + ": " + errno_text(system_error),
                     system_error};
    }
#if !defined(_WIN32)
    if (mode)
        ::fchmod(::fileno(file), static_cast<mode_t>(*mode));
#endif
    // An injected fault lets half of the bytes through, then the disk is full.
    std::size_t fault_after = content.size() + 1;
    ScopedWriteFault* fault = nullptr;
    {
        std::lock_guard lock(fault_mutex());
        if (installed_fault != nullptr &&
            (!installed_fault->applies_ || installed_fault->applies_(target))) {
            fault = installed_fault;
            fault_after = content.size() / 2;
        }
    }
    constexpr std::size_t kChunk = 4096;
    std::size_t written = 0;
    bool failed = false;
    std::string reason;
    int system_error = 0;
    // With a fault, the loop runs once more when written reaches fault_after, even at the end of
    // the content, so empty content has fault_after 0 and still fails. Example: 10000 bytes stop
    // at 5000, after chunks of 4096 and 904.
    while (written < content.size() || (fault != nullptr && written == fault_after)) {
        if (hooks.before_chunk && !hooks.before_chunk(written)) {
            failed = true;
            reason = "write failed";
            break;
        }
        if (written == fault_after) {
            std::fflush(file);
            std::lock_guard lock(fault_mutex());
            ++fault->failures_;
            // ftell after fflush gives the bytes that reached the temporary file, which
            // bytes_before_last_failure reports.
            fault->bytes_ = static_cast<std::size_t>(std::ftell(file));
            failed = true;
            system_error = ENOSPC;
            reason = errno_text(ENOSPC);
            break;
        }
        // fault_after - written caps the last chunk so writing stops exactly at the fault point.
        const std::size_t n = std::min({kChunk, content.size() - written, fault_after - written});
        if (std::fwrite(content.data() + written, 1, n, file) != n) {
            failed = true;
            system_error = errno;
            reason = errno_text(errno);
            break;
        }
        written += n;
    }
    if (!failed && std::fflush(file) != 0) {
        failed = true;
        system_error = errno;
        reason = errno_text(errno);
    }
    // fclose runs in every case so the handle is released. Its error counts only when nothing
    // failed before it.
    if (std::fclose(file) != 0 && !failed) {
        failed = true;
        system_error = errno;
        reason = errno_text(errno);
    }
#if defined(_WIN32)
    if (!failed && mode)
        fs::permissions(temp, static_cast<fs::perms>(*mode), ec);
#endif
    if (!failed) {
        // The temporary file replaces the resolved destination, so a symbolic link at target stays
        // and the file it leads to changes.
        replace_file(temp, destination, ec);
        if (ec) {
            failed = true;
            system_error = ec.value();
            reason = ec.message();
        }
    }
    if (failed) {
        // On any failure the temporary file is removed and the destination is left untouched.
        fs::remove(temp, ec);
        return Error{"cannot save " + path_text(target) + ": " + reason, system_error};
    }
    return ok_status();
}

ScopedWriteFault::ScopedWriteFault(Applies applies) : applies_(std::move(applies)) {
    std::lock_guard lock(fault_mutex());
    // Only one fault is active at a time: a second one replaces the pointer, and either destructor
    // clears it.
    installed_fault = this;
}

ScopedWriteFault::~ScopedWriteFault() {
    std::lock_guard lock(fault_mutex());
    installed_fault = nullptr;
}

int ScopedWriteFault::failures() const {
    std::lock_guard lock(fault_mutex());
    return failures_;
}

std::size_t ScopedWriteFault::bytes_before_last_failure() const {
    std::lock_guard lock(fault_mutex());
    return bytes_;
}

std::filesystem::path with_default_extension(const std::filesystem::path& path,
                                             std::string_view extension) {
    // A name that already has any extension, or an empty file name, is returned unchanged.
    // Otherwise "log" with ".txt" gives "log.txt".
    if (path.has_extension() || path.filename().empty())
        return path;
    std::filesystem::path result = path;
    result += std::string(extension);
    return result;
}

}  // namespace lumivex
