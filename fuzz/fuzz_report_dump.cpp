// Report dumps and the frame collector: any text, any report lengths.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/capture/channel_store.h"
#include "core/capture/frame_decoder.h"
#include "core/capture/report_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto reports = lumivex::parse_report_dump(text);
    if (!reports)
        return 0;
    lumivex::ChannelStore store;
    // The channel comes from the first report's length, from 1 to 4; a report of 9 elements gives
    // 1 + 9 % 4 = 2. tester_active follows the parity of the input size.
    if (!reports->empty())
        store.current_channel = 1 + (*reports)[0].size() % 4;
    store.tester_active = size % 2;
    lumivex::FrameCollector collector(store);
    // The collector's results are ignored; only crashes and sanitizer findings count.
    for (const auto& report : *reports)
        collector.add_report(report);
    return 0;
}
