// The groups of air-conditioner rows kept in files of their own; the table
// in aircon.cpp puts them after its own rows.
#pragma once

#include <span>

#include "core/protocols/aircon.h"

namespace lumivex::protocols {

// Daikin, Mitsubishi Electric, Mitsubishi Heavy, Panasonic (aircon_rows_a.cpp).
std::span<const AcRow> aircon_rows_a();
// Electra, Whirlpool, Kelon, Carrier, Trotec and others (aircon_rows_c.cpp).
std::span<const AcRow> aircon_rows_c();
// Mitsubishi112, Teco, Carrier, Argo WREM2 (aircon_rows_d.cpp).
std::span<const AcRow> aircon_rows_d();
// Hitachi's other lengths, Panasonic's 32-bit frames and others (aircon_rows_e.cpp).
std::span<const AcRow> aircon_rows_e();

}  // namespace lumivex::protocols
