/*
 * Measures a capture against learned keys. compare_count_of bounds how many levels a key compares,
 * and key_deviation walks those levels and counts the ones outside the pass range. closest_key
 * ranks keys against one capture through key_deviation. keys_too_close tests a key against each
 * other key's learned levels the same way.
 */
#include "core/records/explain.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace lumivex {

namespace {

// With kMaxLevels above both, a limit of 72 and 40 learned levels give 40. A negative limit gives
// a negative count, which key_deviation raises to 0.
int compare_count_of(const Key& key) {
    return std::min({key.key_level_limit, key.key_level_count, kMaxLevels});
}

}  // namespace

bool compares_no_levels(const Key& key) {
    return key.key_learned == 1 && compare_count_of(key) < 1;
}

std::vector<int> keys_comparing_nothing(const KeyTable& table) {
    std::vector<int> keys;
    for (int k = 1; k <= kKeyCount; ++k) {
        if (compares_no_levels(table.key(k)))
            keys.push_back(k);
    }
    return keys;
}

double deviation_percent(double learned, double measured) {
    // Avoids dividing by zero: learned 0 with measured 5 gives +100. Otherwise learned 500 with
    // measured 600 gives +20.
    if (learned == 0)
        return measured == 0 ? 0 : (measured > 0 ? 100 : -100);
    return (measured - learned) / learned * 100;
}

KeyDeviation key_deviation(const Key& key, std::span<const double> levels, int level_count,
                           double tolerance) {
    KeyDeviation result;
    result.compared = std::max(0, compare_count_of(key));
    // Levels past level_count, past the span or past kMaxLevels count as missing.
    const int available = std::clamp(
        level_count, 0, static_cast<int>(std::min<std::size_t>(levels.size(), kMaxLevels)));
    for (int j = 0; j < result.compared; ++j) {
        const double r = key.key_levels[static_cast<std::size_t>(j)];
        LevelMiss level{j + 1, r, std::nullopt, 100};
        bool out = true;
        if (j < available) {
            const double d = levels[static_cast<std::size_t>(j)];
            level.measured = d;
            level.percent = deviation_percent(r, d);
            // At tolerance 0.3, a learned level of 500 passes measured values from 350 through
            // 650, both ends included.
            out = d > r + r * tolerance || d < r - r * tolerance;
        }
        // worst_level 0 means no level has been chosen yet, so the first compared level is taken
        // even at 0 %.
        if (std::fabs(level.percent) > std::fabs(result.worst_percent) || result.worst_level == 0) {
            result.worst_level = level.level;
            result.worst_percent = level.percent;
        }
        if (out) {
            ++result.out_count;
            if (!result.first_out)
                result.first_out = level;
        }
    }
    return result;
}

std::optional<KeyDeviation> closest_key(const KeyTable& table, std::span<const double> levels,
                                        int level_count, double tolerance) {
    std::optional<KeyDeviation> best;
    // Tuples compare in order: a passing limit-zero key first (false sorts before true), then
    // fewer out levels, then smaller |worst|. Only a strictly smaller rank replaces best, so ties
    // keep the lower key number.
    const auto rank = [](const KeyDeviation& d) {
        return std::make_tuple(!(d.limit_zero && d.passes()), d.out_count,
                               std::fabs(d.worst_percent));
    };
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& key = table.key(k);
        if (key.key_learned != 1)
            continue;
        KeyDeviation deviation = key_deviation(key, levels, level_count, tolerance);
        // A key with a limit below 1 but with learned levels compares nothing. It is rechecked at
        // kUsualLevelLimit and kept only when that passes, as the reason nothing matched.
        if (deviation.compared == 0 && key.key_level_limit < 1 && key.key_level_count > 0) {
            // What the key would say if it compared its levels.
            Key unlimited = key;
            unlimited.key_level_limit = kUsualLevelLimit;
            deviation = key_deviation(unlimited, levels, level_count, tolerance);
            if (!deviation.passes())
                continue;
            deviation.limit_zero = true;
        }
        // Keys that still compare nothing, such as those with no learned levels, cannot be ranked.
        if (deviation.compared == 0)
            continue;
        deviation.key = k;
        if (!best || rank(deviation) < rank(*best))
            best = deviation;
    }
    return best;
}

std::vector<int> keys_too_close(const KeyTable& table, int k, double tolerance) {
    std::vector<int> close;
    if (!KeyTable::is_key(k) || table.key(k).key_learned != 1)
        return close;
    const Key& fresh = table.key(k);
    for (int other = 1; other <= kKeyCount; ++other) {
        const Key& key = table.key(other);
        if (other == k || key.key_learned != 1)
            continue;
        // Both ways are tested because each side compares only its own compare count: a short key
        // can pass a longer capture while the reverse fails.
        if (key_deviation(key, fresh.levels(), fresh.key_level_count, tolerance).passes() ||
            key_deviation(fresh, key.levels(), key.key_level_count, tolerance).passes()) {
            close.push_back(other);
        }
    }
    return close;
}

}  // namespace lumivex
