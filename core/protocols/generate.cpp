#include "core/protocols/generate.h"

#include <algorithm>
#include <numeric>

#include "core/protocols/format_hooks.h"

namespace lumivex::protocols {

namespace {

bool sends_nec_repeat_code(std::string_view protocol) {
    return protocol == "NEC" || protocol == "NECext" || protocol == "Pioneer";
}

}  // namespace

Result<GeneratedSignal, ProtocolError> generate_signal(std::string_view protocol,
                                                       const FieldValues& fields, int repeats) {
    auto frame = encode_protocol(protocol, fields);
    if (!frame)
        return frame.failure();
    GeneratedSignal out;
    out.carrier_hz = protocol_carrier_hz(protocol);
    out.durations_us = std::move(frame).value();
    out.repeat_from = out.durations_us.size();
    const std::vector<double> key = out.durations_us;
    const int count = std::clamp(repeats, 0, kMostRepeats);
    if (sends_nec_repeat_code(protocol)) {
        const std::vector<double> code{9000, 2250, 560};
        const double frame_length = std::accumulate(key.begin(), key.end(), 0.0);
        const double code_length = std::accumulate(code.begin(), code.end(), 0.0);
        for (int k = 0; k < count; ++k) {
            const double before = k == 0 ? frame_length : code_length;
            out.durations_us.push_back(std::max(kNecFramePeriodUs - before, kRepeatGapUs));
            if (k == 0)
                out.repeat_from = out.durations_us.size();
            out.durations_us.insert(out.durations_us.end(), code.begin(), code.end());
        }
    } else {
        for (int k = 0; k < count; ++k) {
            out.durations_us.push_back(kRepeatGapUs);
            if (k == 0)
                out.repeat_from = out.durations_us.size();
            out.durations_us.insert(out.durations_us.end(), key.begin(), key.end());
        }
    }
    return out;
}

}  // namespace lumivex::protocols
