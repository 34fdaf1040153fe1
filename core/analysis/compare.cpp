/*
 * Implements the level comparison and the FILE:CHANNEL parser declared in compare.h.
 * compare_levels walks both duration lists side by side up to the longer one and records every
 * level that is missing on one side or lies outside the tolerance band, so
 * LevelComparison::differing stays in level order. differing_indices turns those 1-based level
 * numbers back into 0-based indices for marking. parse_capture_reference splits a reference at its
 * last colon and reports failures through an optional error record, which describe turns into a
 * message.
 */
#include "core/analysis/compare.h"

#include <algorithm>
#include <cmath>

#include "core/capture/channel_store.h"

namespace lumivex {

std::optional<double> LevelDifference::difference_us() const {
    if (!a || !b)
        return std::nullopt;
    return *b - *a;
}

std::optional<double> LevelDifference::difference_percent() const {
    if (!a || !b || *a == 0)
        return std::nullopt;
    return (*b - *a) / *a * 100.0;
}

std::vector<int> LevelComparison::differing_indices() const {
    std::vector<int> indices;
    indices.reserve(differing.size());
    // number counts from 1, so level number 1 becomes index 0.
    for (const LevelDifference& d : differing)
        indices.push_back(d.number - 1);
    return indices;
}

// The band scales with a: for a = 500 and tolerance 0.1, b must lie within 450..550 inclusive.
bool within_tolerance(double a, double b, double tolerance) {
    return a - a * tolerance <= b && b <= a + a * tolerance;
}

LevelComparison compare_levels(std::span<const double> a, std::span<const double> b,
                               double tolerance) {
    LevelComparison result;
    result.a_count = static_cast<int>(a.size());
    result.b_count = static_cast<int>(b.size());
    result.tolerance = tolerance;
    // Iterating to the longer length makes every surplus level of either capture a difference:
    // with 10 levels in A and 12 in B, levels 11 and 12 are reported with only b set.
    const std::size_t count = std::max(a.size(), b.size());
    for (std::size_t j = 0; j < count; ++j) {
        LevelDifference d;
        d.number = static_cast<int>(j) + 1;
        if (j < a.size())
            d.a = a[j];
        if (j < b.size())
            d.b = b[j];
        // A level missing on either side is reported without consulting the tolerance.
        if (!d.a || !d.b || !within_tolerance(*d.a, *d.b, tolerance))
            result.differing.push_back(d);
    }
    return result;
}

std::optional<CaptureReference> parse_capture_reference(std::string_view text,
                                                        CaptureReferenceError* error) {
    // Fills *error only when the caller passed one, and always yields nullopt, so each failure
    // path is a single return.
    const auto fail = [&](CaptureReferenceError::Code code, int channel = 0) {
        if (error != nullptr)
            *error = {code, std::string(text), channel};
        return std::nullopt;
    };
    if (text.empty())
        return fail(CaptureReferenceError::Code::EmptyName);
    // rfind takes the last colon, so in "c:/x.txt:2" only "2" is considered as a channel.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return CaptureReference{std::string(text), 0};
    const std::string_view tail = text.substr(colon + 1);
    // An empty tail, as in "file:", counts as not all digits, so the whole text, colon included,
    // is kept as the file name.
    const bool all_digits = !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // A colon followed by anything but digits belongs to the name ("c:/x").
    if (!all_digits)
        return CaptureReference{std::string(text), 0};
    // Reached only for text such as ":2", where the digits have nothing before them.
    if (colon == 0)
        return fail(CaptureReferenceError::Code::EmptyName);
    // Tails of more than two digits never reach stoi, which keeps it from overflowing; they become
    // 0 and are left to the is_channel check. A two-digit tail such as "03" converts to 3.
    const int channel = tail.size() <= 2 ? std::stoi(std::string(tail)) : 0;
    if (!ChannelStore::is_channel(channel))
        return fail(CaptureReferenceError::Code::BadChannel, channel);
    // The file part is everything before the last colon.
    return CaptureReference{std::string(text.substr(0, colon)), channel};
}

std::string describe(const CaptureReferenceError& error) {
    switch (error.code) {
        case CaptureReferenceError::Code::EmptyName:
            return "\"" + error.reference + "\" names no file";
        case CaptureReferenceError::Code::BadChannel:
            return "\"" + error.reference + "\": the channel after the colon is 1, 2, 3 or 4";
        case CaptureReferenceError::Code::NoSuchChannel:
            return error.reference + ": channel " + std::to_string(error.channel) +
                   " is not in the file";
        case CaptureReferenceError::Code::FileHasNoChannel:
            return error.reference + ": the file holds no channel";
    }
    // Reached only if code holds a value outside the four enumerators.
    return error.reference;
}

}  // namespace lumivex
