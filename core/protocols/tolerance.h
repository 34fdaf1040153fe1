// The timing windows every engine applies: how far a level may lie from its
// nominal duration (receivers stretch marks by up to 200 us, clocks run 10 %
// off, sampled receivers round to 50 or 100 us).
#pragma once

#include <algorithm>
#include <cmath>

namespace lumivex::protocols {

inline constexpr double kLevelRelative = 0.3;  // a data level's window: 30 % and 210 us
inline constexpr double kLevelAbsolute = 210;
inline constexpr double kLeadRelative = 0.15;  // a lead's: 15 % and 250 us
inline constexpr double kLeadAbsolute = 250;

// Whether x lies within the window around `nominal`; `dev` keeps the worst
// relative distance seen.
inline bool within(double x, double nominal, double relative, double absolute, double& dev) {
    const double d = std::abs(x - nominal);
    if (d > relative * nominal + absolute)
        return false;
    dev = std::max(dev, d / nominal);
    return true;
}
inline bool level_near(double x, double nominal, double& dev) {
    return within(x, nominal, kLevelRelative, kLevelAbsolute, dev);
}
// Leads, sync pairs and the levels a frame is told by: 15 % (the clock off
// by 10 %, a few % of jitter) and 250 us (a stretched mark, a sample step).
inline bool lead_near(double x, double nominal, double& dev) {
    return within(x, nominal, kLeadRelative, kLeadAbsolute, dev);
}

}  // namespace lumivex::protocols
