/*
 * Walks a HID report descriptor one item at a time and keeps the global report size, count and ID,
 * with a push/pop stack of them. Every Input or Output main item adds size times count bits to a
 * running total for the current report ID. After the walk, bytes_with_id turns the largest total
 * for each direction into a byte length. Long items are skipped whole. An item that runs past the
 * end, or a pop with nothing pushed, makes the result nullopt.
 */
#include "core/capture/report_descriptor.h"

#include <map>
#include <vector>

namespace lumivex {

namespace {

// Item types and tags of the short items that size reports.
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kTagInput = 8;
constexpr int kTagOutput = 9;
constexpr int kTagReportSize = 7;
constexpr int kTagReportId = 8;
constexpr int kTagReportCount = 9;
constexpr int kTagPush = 10;
constexpr int kTagPop = 11;
constexpr std::uint8_t kLongItem = 0xFE;

// The global item state that sizes reports. A push copies all of it, and a pop restores all of it.
struct Globals {
    std::uint32_t report_size = 0;
    std::uint32_t report_count = 0;
    std::uint32_t report_id = 0;
};

// Rounds the largest bit total up to whole bytes and adds one for the report-ID byte, so 65 bits
// gives (65 + 7) / 8 + 1 = 10.
std::size_t bytes_with_id(const std::map<std::uint32_t, std::uint64_t>& bits) {
    std::uint64_t longest = 0;
    for (const auto& [id, b] : bits)
        longest = std::max(longest, b);
    // An empty map means the descriptor had no main item of that kind, which gives the header's
    // length 0.
    if (bits.empty())
        return 0;
    return static_cast<std::size_t>((longest + 7) / 8 + 1);
}

}  // namespace

std::optional<ReportLayout> parse_report_descriptor(std::span<const std::uint8_t> descriptor) {
    Globals globals;
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> input_bits;
    std::map<std::uint32_t, std::uint64_t> output_bits;
    bool numbered = false;
    std::size_t i = 0;
    while (i < descriptor.size()) {
        const std::uint8_t prefix = descriptor[i];
        // A long item is the prefix, a data-size byte, a tag byte and then the data, so it spans 3
        // + size bytes; a data size of 4 skips 7.
        if (prefix == kLongItem) {
            if (i + 1 >= descriptor.size())
                return std::nullopt;
            i += 3 + descriptor[i + 1];
            // Equality means the item ends exactly at the end of the descriptor, which is
            // accepted.
            if (i > descriptor.size())
                return std::nullopt;
            continue;
        }
        // The low two bits give 0, 1 or 2 data bytes, and the value 3 means 4 bytes.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + size > descriptor.size())
            return std::nullopt;
        std::uint32_t value = 0;
        // Little-endian and unsigned: the bytes 0x40 0x01 give 0x0140 = 320.
        for (std::size_t k = 0; k < size; ++k) {
            value |= static_cast<std::uint32_t>(descriptor[i + 1 + k]) << (8 * k);
        }
        // Bits 2 and 3 hold the type and bits 4 to 7 the tag. For example, 0x75 is a global item
        // (type 1) with tag 7, report size, and one data byte.
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == kTypeGlobal) {
            switch (tag) {
                case kTagReportSize:
                    globals.report_size = value;
                    break;
                case kTagReportCount:
                    globals.report_count = value;
                    break;
                case kTagReportId:
                    globals.report_id = value;
                    // Any Report ID item, even one with value 0, marks reports as numbered, and a
                    // later pop does not undo this.
                    numbered = true;
                    break;
                case kTagPush:
                    stack.push_back(globals);
                    break;
                case kTagPop:
                    if (stack.empty())
                        return std::nullopt;
                    globals = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeMain && (tag == kTagInput || tag == kTagOutput)) {
            auto& bits = tag == kTagInput ? input_bits : output_bits;
            // Items that share a report ID add up. Before any Report ID item the key is 0. The
            // product is taken in 64 bits so a 32-bit size times count cannot wrap.
            bits[globals.report_id] +=
                static_cast<std::uint64_t>(globals.report_size) * globals.report_count;
        }
        i += 1 + size;
    }
    return ReportLayout{numbered, bytes_with_id(input_bits), bytes_with_id(output_bits)};
}

}  // namespace lumivex
