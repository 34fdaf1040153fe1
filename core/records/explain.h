// Why a capture did or did not pass: the deviation of each compared level
// from a learned key, the key closest to a capture that passed none, and the
// learned keys a new key could not be told apart from. Works with the same
// bounds as compare_wave (tester/judging.h).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/tester/key_table.h"

namespace lumivex {

// Deviation of a measured level from its learned level in % of the learned
// level, signed (a longer level is positive). A learned level of 0 gives 0
// for a measured 0 and +-100 otherwise.
double deviation_percent(double learned, double measured);

struct LevelMiss {
    int level = 0;  // 1-based
    double learned = 0;
    std::optional<double> measured;  // none: the capture ended before this level
    double percent = 0;              // deviation; 100 for a missing level
};

struct KeyDeviation {
    int key = 0;
    int compared = 0;   // the key's compare count (limit and learned count)
    int out_count = 0;  // compared levels outside the pass range, missing ones included
    std::optional<LevelMiss> first_out;  // the first level outside the pass range
    int worst_level = 0;                 // the level of largest |deviation| (1-based)
    double worst_percent = 0;
    // The key compares no levels (its level limit is 0): `compared` is then
    // the count of its learned levels that were compared instead, up to the
    // limit a new key gets.
    bool limit_zero = false;
    bool passes() const { return compared > 0 && out_count == 0; }
};

// The level limit a key is given when none is typed.
inline constexpr int kUsualLevelLimit = 72;

// A learned key that compares no levels (its limit, or its learned count, is
// 0): it can never pass.
bool compares_no_levels(const Key& key);
// Those keys of the table, in key order.
std::vector<int> keys_comparing_nothing(const KeyTable& table);

// The key's compared levels against the capture's first `level_count` levels.
KeyDeviation key_deviation(const Key& key, std::span<const double> levels, int level_count,
                           double tolerance);

// The learned key closest to a capture: fewest levels outside the pass range,
// then the smallest worst deviation, then the lowest key number. A key with
// level limit 0 whose learned levels (up to kUsualLevelLimit) would pass the
// capture comes before all others, marked limit_zero: it is why the capture
// passed nothing. Nothing when no learned key compares any level.
std::optional<KeyDeviation> closest_key(const KeyTable& table, std::span<const double> levels,
                                        int level_count, double tolerance);

// The other learned keys that key k cannot be told apart from at this pass
// range: k's own learned capture would pass them, or theirs would pass k.
std::vector<int> keys_too_close(const KeyTable& table, int k, double tolerance);

}  // namespace lumivex
