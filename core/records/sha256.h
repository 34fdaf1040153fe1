// SHA-256 of a byte string (FIPS 180-4), for naming the exact content of a
// test file in the records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumivex {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// The digest as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace lumivex
