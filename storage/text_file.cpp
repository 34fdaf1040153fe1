#include "storage/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "storage/file_replace.h"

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
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::string errno_text(int error) {
    return std::strerror(error);
}

// The installed write fault; its mutex also guards the fault's counters.
std::mutex& fault_mutex() {
    static std::mutex mutex;
    return mutex;
}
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
        if (i + static_cast<std::size_t>(extra) >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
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
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "GBK");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        std::string out;
        out.reserve(bytes.size() * 3 / 2 + 4);
        std::string in(bytes);
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char buf[4096];
        while (in_left > 0) {
            char* out_ptr = buf;
            std::size_t out_left = sizeof buf;
            const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
            out.append(buf, static_cast<std::size_t>(out_ptr - buf));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // Undecodable or truncated sequence: one replacement, skip a byte.
                out += "\xEF\xBF\xBD";
                ++in_ptr;
                --in_left;
            }
        }
        iconv_close(cd);
        return out;
    }
#elif defined(_WIN32)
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

std::string text_from_bytes(std::string bytes) {
    if (is_valid_utf8(bytes))
        return bytes;
    return gbk_to_utf8(bytes);
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{"cannot open " + path_text(path) + ": " + errno_text(errno)};
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return Error{"cannot read " + path_text(path)};
    return text_from_bytes(std::move(buffer).str());
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!last && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string join_lines_crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Status write_file_atomic(const std::filesystem::path& target, std::string_view content,
                         const WriteHooks& hooks) {
    namespace fs = std::filesystem;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return Error{"cannot save " + path_text(target) + ": the folder " + path_text(folder) +
                     " does not exist"};
    }
    std::random_device rd;
    fs::path temp = folder / target.filename();
    temp += ".tmp" + std::to_string(rd() % 1000000);
    std::FILE* file = create_new_file(temp);
    if (file == nullptr) {
        return Error{"cannot save " + path_text(target) + ": " + errno_text(errno)};
    }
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
            fault->bytes_ = static_cast<std::size_t>(std::ftell(file));
            failed = true;
            reason = errno_text(ENOSPC);
            break;
        }
        const std::size_t n = std::min({kChunk, content.size() - written, fault_after - written});
        if (std::fwrite(content.data() + written, 1, n, file) != n) {
            failed = true;
            reason = errno_text(errno);
            break;
        }
        written += n;
    }
    if (!failed && std::fflush(file) != 0) {
        failed = true;
        reason = errno_text(errno);
    }
    if (std::fclose(file) != 0 && !failed) {
        failed = true;
        reason = errno_text(errno);
    }
    if (!failed) {
        replace_file(temp, target, ec);
        if (ec) {
            failed = true;
            reason = ec.message();
        }
    }
    if (failed) {
        fs::remove(temp, ec);
        return Error{"cannot save " + path_text(target) + ": " + reason};
    }
    return ok_status();
}

ScopedWriteFault::ScopedWriteFault(Applies applies) : applies_(std::move(applies)) {
    std::lock_guard lock(fault_mutex());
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
    if (path.has_extension() || path.filename().empty())
        return path;
    std::filesystem::path result = path;
    result += std::string(extension);
    return result;
}

}  // namespace lumivex
