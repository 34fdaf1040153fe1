// The blocks of air-conditioner rows kept in files of their own, joined into
// one table by aircon.cpp (each block's rows come after the ones before it).
#pragma once

#include <span>

#include "core/protocols/aircon.h"

namespace lumivex::protocols {

// Daikin, Mitsubishi Electric, Mitsubishi Heavy, Panasonic (aircon_rows_a.cpp).
std::span<const AcRow> aircon_rows_a();

}  // namespace lumivex::protocols
