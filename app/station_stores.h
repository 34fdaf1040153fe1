// The record stores the program was built with, made at start-up for the
// production line window.
#pragma once

#include <memory>

#include "core/records/station_stores.h"

namespace lumivex {

// SQLite files and the line's PostgreSQL server; records in memory only in a
// build without the databases.
std::unique_ptr<StationStores> make_station_stores();

}  // namespace lumivex
