// Level-by-level comparison of two captures: a reference A and a candidate B.
// A level of B lies within the tolerance t of A's level a when
// a - a*t <= b <= a + a*t, the rule the tester judges keys by. Levels that
// only one of the two has are differences too.
//
// Also the names of captures on the command line: FILE or FILE:CHANNEL.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

struct LevelDifference {
    int number = 0;           // level number, from 1
    std::optional<double> a;  // A's duration (µs), none past A's last level
    std::optional<double> b;  // B's duration (µs), none past B's last level
    // b - a and (b - a) / a in percent, when both exist (the percentage also
    // needs a non-zero a).
    std::optional<double> difference_us() const;
    std::optional<double> difference_percent() const;
    bool is_mark() const { return number % 2 == 1; }
};

struct LevelComparison {
    int a_count = 0;
    int b_count = 0;
    double tolerance = 0;
    std::vector<LevelDifference> differing;  // in level order
    bool within() const { return differing.empty(); }
    // The level indices (from 0) that differ, for marking them.
    std::vector<int> differing_indices() const;
};

bool within_tolerance(double a, double b, double tolerance);

LevelComparison compare_levels(std::span<const double> a, std::span<const double> b,
                               double tolerance);

// --- FILE or FILE:CHANNEL
// A trailing ":1" .. ":4" names the channel; without it the file's first
// channel is meant. Only the last colon counts, so "c:/x.txt:2" is channel 2
// of "c:/x.txt" and "c:/x.txt" the whole name.
struct CaptureReference {
    std::string file;
    int channel = 0;  // 1..4, or 0: the first channel the file holds
};

struct CaptureReferenceError {
    enum class Code { EmptyName, BadChannel, NoSuchChannel, FileHasNoChannel };
    Code code;
    std::string reference;  // as given
    int channel = 0;
};

std::optional<CaptureReference> parse_capture_reference(std::string_view text,
                                                        CaptureReferenceError* error = nullptr);

std::string describe(const CaptureReferenceError& error);

}  // namespace lumivex
