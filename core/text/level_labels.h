// The level labels of a level line ("1H_", "2L_", ... "302L_") found in one
// pass over the line, so that a reader looking for each label in turn takes
// time linear in the line rather than in its square.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lumivex {

// Where the label of each level 1..302 first occurs in a line, found in one
// pass: a label "<j>H_" or "<j>L_" ends at an "H_" or "L_", and its number is
// a tail of the digits before it ("12L_" holds "2L_" too).
class LevelLabelIndex {
  public:
    explicit LevelLabelIndex(std::string_view line) {
        first_.fill(std::string_view::npos);
        for (std::size_t i = 1; i + 1 < line.size(); ++i) {
            if ((line[i] != 'H' && line[i] != 'L') || line[i + 1] != '_')
                continue;
            int number = 0;
            int scale = 1;
            for (std::size_t len = 1; len <= kDigits && len <= i; ++len) {
                const char digit = line[i - len];
                if (digit < '0' || digit > '9')
                    break;
                number += (digit - '0') * scale;
                scale *= 10;
                const bool odd = number % 2 == 1;
                if (digit != '0' && number <= kLast && odd == (line[i] == 'H') &&
                    first_[static_cast<std::size_t>(number)] == std::string_view::npos) {
                    first_[static_cast<std::size_t>(number)] = i - len;
                }
            }
        }
    }
    // The position of level j's label, or npos.
    std::size_t find(int j) const {
        return j >= 1 && j <= kLast ? first_[static_cast<std::size_t>(j)] : std::string_view::npos;
    }

  private:
    // Labels 1..kLast: 301 levels and the label that tells a line is too long.
    static constexpr int kLast = 302;
    static constexpr std::size_t kDigits = 3;
    std::array<std::size_t, kLast + 1> first_{};
};

}  // namespace lumivex
