#include "core/records/station_stores.h"

namespace lumivex {

RecordResult<StationStores::Opened> MemoryStationStores::open(
    const std::filesystem::path&, const std::optional<ServerSettings>&) {
    Opened opened;
    opened.store = std::make_unique<MemoryRecordStore>();
    return opened;
}

StationStores::Reader MemoryStationStores::reader(const std::filesystem::path&,
                                                  const std::optional<ServerSettings>&) {
    return {};
}

}  // namespace lumivex
