#include "core/records/server_settings.h"

#include <cctype>

namespace lumivex {

namespace {

bool starts_with_ci(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    }
    return true;
}

// The end of a "password=" value: a parameter of a URL ends at '&' or '#', a
// keyword of a connection string at a blank (a quoted value at its quote).
std::size_t value_end(std::string_view text, std::size_t from, bool in_url) {
    if (!in_url && from < text.size() && text[from] == '\'') {
        for (std::size_t i = from + 1; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '\'')
                return i + 1;
        }
        return text.size();
    }
    std::size_t i = from;
    while (i < text.size() && (in_url ? text[i] != '&' && text[i] != '#'
                                      : !std::isspace(static_cast<unsigned char>(text[i]))))
        ++i;
    return i;
}

}  // namespace

std::string redacted_address(std::string_view address) {
    std::string out;
    std::size_t at = 0;
    const std::size_t scheme = address.find("://");
    const bool is_url = scheme != std::string_view::npos;
    if (is_url) {
        // userinfo: between "://" and the first '@' before the host's '/', '?' or '#'.
        const std::size_t start = scheme + 3;
        const std::size_t host_end = address.find_first_of("/?#", start);
        const std::size_t at_sign =
            address.rfind('@', host_end == std::string_view::npos ? address.size() : host_end);
        if (at_sign != std::string_view::npos && at_sign >= start) {
            const std::size_t colon = address.find(':', start);
            if (colon != std::string_view::npos && colon < at_sign) {
                out.append(address.substr(0, colon + 1));
                out += "***";
                at = at_sign;
            }
        }
    }
    while (at < address.size()) {
        const bool boundary = at == 0 || address[at - 1] == '?' || address[at - 1] == '&' ||
                              std::isspace(static_cast<unsigned char>(address[at - 1]));
        if (boundary && starts_with_ci(address, at, "password")) {
            std::size_t i = at + 8;
            while (!is_url && i < address.size() && address[i] == ' ')
                ++i;
            if (i < address.size() && address[i] == '=') {
                ++i;
                while (!is_url && i < address.size() && address[i] == ' ')
                    ++i;
                out.append(address.substr(at, i - at));
                out += "***";
                at = value_end(address, i, is_url);
                continue;
            }
        }
        out += address[at++];
    }
    return out;
}

}  // namespace lumivex
