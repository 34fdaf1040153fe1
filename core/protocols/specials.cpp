#include "core/protocols/specials.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace lumivex::protocols {

namespace {

using Before = std::vector<IdentifiedFrame>;
using Code = ProtocolError::Code;

ProtocolError refusal(Code code, const EncodeStep& step, std::string_view field) {
    return ProtocolError{code, std::string(step.protocol), std::string(field)};
}

std::optional<ProtocolError> need(const EncodeStep& step, Field field) {
    if (step.fields.has(field))
        return std::nullopt;
    return refusal(Code::MissingField, step, field_name(field));
}

std::optional<ProtocolError> too_wide(const EncodeStep& step, Field field) {
    return refusal(Code::FieldTooWide, step, field_name(field));
}

bool finish_none(const ProtocolRow&, IdentifiedFrame&, const Before&) {
    return true;
}

std::optional<ProtocolError> prepare_none(EncodeStep&) {
    return std::nullopt;
}

// Kaseikyo: vendor parity nibble and data parity byte; the address holds
// id << 24 | vendor << 8 | genre1 << 4 | genre2.
bool finish_kaseikyo(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    auto& v = f.value;
    if (kaseikyo_vendor_parity(v[kVendor]) != v[kCheckX] ||
        kaseikyo_data_parity(frame.raw) != v[kCheckY])
        return false;
    f.set(kAddress, (v[kId] << 24) | (v[kVendor] << 8) | (v[kGenre1] << 4) | v[kGenre2]);
    return true;
}

std::optional<ProtocolError> prepare_kaseikyo(EncodeStep& step) {
    FieldValues& f = step.fields;
    auto& v = f.value;
    if (auto missing = need(step, kAddress))
        return missing;
    const std::uint32_t a = v[kAddress];
    if (a >> 26 != 0)
        return too_wide(step, kAddress);
    f.set(kVendor, (a >> 8) & 0xFFFF);
    f.set(kGenre1, (a >> 4) & 0xF);
    f.set(kGenre2, a & 0xF);
    f.set(kId, a >> 24);
    f.set(kCheckX, kaseikyo_vendor_parity(v[kVendor]));
    f.set(kCheckY, 0);
    std::uint64_t bits = 0;
    if (auto error = write_step_bits(step, bits))
        return error;
    f.set(kCheckY, kaseikyo_data_parity(bits));
    return std::nullopt;
}

// Denon and Sharp: the last two bits tell them apart and mark the twin
// frame, sent with the command inverted.
bool finish_denon_sharp(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    const std::uint32_t x = f.value[kCheckX];
    frame.protocol = (x == 1 || x == 2) ? "Sharp" : "Denon";
    if (x == 2 || x == 3) {  // the twin frame, command inverted
        f.set(kCommand, ~f.value[kCommand] & 0xFF);
        frame.repeat = true;
    }
    return true;
}

std::optional<ProtocolError> prepare_denon_sharp(EncodeStep& step) {
    step.fields.set(kCheckX, step.protocol == "Sharp" ? 1 : 0);
    return std::nullopt;
}

// DirecTV: a 4-bit checksum over the command.
bool finish_directv(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    return directv_checksum(frame.fields.value[kCommand]) == frame.fields.value[kCheckX];
}

std::optional<ProtocolError> prepare_directv(EncodeStep& step) {
    if (auto missing = need(step, kCommand))
        return missing;
    step.fields.set(kCheckX, directv_checksum(step.fields.value[kCommand]));
    return std::nullopt;
}

// RC6: the mode field from the three mode bits; mode 6 with 32 bits is MCE
// when the OEM code's first byte is 0x80.
bool finish_rc6(const ProtocolRow& row, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    // bits 1..3 after the start bit, most significant first
    f.set(kMode, static_cast<std::uint32_t>(((frame.raw >> 1) & 1) << 2 |
                                            ((frame.raw >> 2) & 1) << 1 | ((frame.raw >> 3) & 1)));
    if (row.special == Special::Rc6Mode6 && f.value[kVendor] == 0x80)
        frame.protocol = "MCE";
    return true;
}

std::optional<ProtocolError> prepare_rc6_mode6(EncodeStep& step) {
    if (!step.fields.has(kVendor))
        step.fields.set(kVendor, step.protocol == "MCE" ? 0x80 : 0);
    return std::nullopt;
}

// RC5X: command bit 6 is the inverted second start bit.
bool finish_rc5x(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    frame.fields.set(kCommand, frame.fields.value[kCommand] + 64);
    return true;
}

std::optional<ProtocolError> prepare_rc5x(EncodeStep& step) {
    if (auto missing = need(step, kCommand))
        return missing;
    const std::uint32_t command = step.fields.value[kCommand];
    if (command < 64 || command > 127)
        return too_wide(step, kCommand);
    step.fields.set(kCommand, command - 64);
    return std::nullopt;
}

// SIRC20: address = device + 32 x extension.
bool finish_sirc20(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    frame.fields.set(kExtension, frame.fields.value[kAddress] >> 5);
    return true;
}

// NEC's repeat code: the fields of the frame before. LG, G.I. Cable and
// Midea24 repeat a key with the same frame (their leads lie within NEC's).
bool repeats_with_nec_code(std::string_view protocol) {
    return protocol.starts_with("NEC") || protocol == "LG" || protocol == "GICable" ||
           protocol == "Midea24";
}

bool finish_nec_repeat(const ProtocolRow&, IdentifiedFrame& frame, const Before& before) {
    frame.repeat = true;
    if (!before.empty() && repeats_with_nec_code(before.back().protocol)) {
        frame.protocol = before.back().protocol;
        frame.fields = before.back().fields;
    }
    return true;
}

// NRC16/17: command 254 with an all-ones address is the start frame.
bool finish_nrc_start(const ProtocolRow& row, IdentifiedFrame& frame, const Before&) {
    const auto& v = frame.fields.value;
    if (v[kCommand] == 254 && v[kAddress] == (row.bits == 17 ? 0xFFU : 0x7FU))
        frame.preamble = true;
    return true;
}

// IR60: command 0x7C is the start frame.
bool finish_ir60_start(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    frame.preamble = frame.fields.value[kCommand] == 0x7C;
    return true;
}

// XMP: a checksum nibble; the device frame (fourth nibble 15), then the
// command frame.
bool finish_xmp(const ProtocolRow&, IdentifiedFrame& frame, const Before& before) {
    FieldValues& f = frame.fields;
    auto& v = f.value;
    if (xmp_checksum(v[kSubdevice], v[kExtension], v[kAddress]) != v[kCheckX])
        return false;
    // The device frame's fourth nibble is 15; the frame after it is
    // the command frame: toggle, subdevice's low nibble, command.
    const bool after_device =
        !before.empty() && before.back().protocol == "XMP" && !before.back().fields.has(kCommand);
    if (!after_device && ((v[kExtension] >> 8) & 0xF) == 0xF)
        return true;
    f.set(kToggle, v[kExtension] >> 12);
    f.set(kCommand, v[kExtension] & 0xFF);
    return true;
}

// The command frame carries the key; the device frame before it is its start.
void join_xmp(IdentifiedFrame& frame, Before& before) {
    if (!frame.fields.has(kCommand) || before.empty() || before.back().protocol != "XMP" ||
        before.back().fields.has(kCommand))
        return;
    IdentifiedFrame& device = before.back();
    device.preamble = true;
    frame.fields.set(kAddress, device.fields.value[kAddress]);
    frame.fields.set(kSubdevice, device.fields.value[kSubdevice]);
}

std::optional<ProtocolError> prepare_xmp(EncodeStep& step) {
    FieldValues& f = step.fields;
    if (!step.given.has(kExtension))
        f.set(kExtension, 0x0F00);  // a device frame: fourth nibble 15
    f.set(kCheckX, xmp_checksum(f.value[kSubdevice], f.value[kExtension], f.value[kAddress]));
    return std::nullopt;
}

// Kathrein: two bits a space, the long space standing for bit 6 or 8.
bool finish_kathrein(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    const auto address = kathrein_bits(f.value[kAddress], 4);
    const auto command = kathrein_bits(f.value[kCommand], 7);
    if (!address || !command)
        return false;
    f.set(kAddress, *address);
    f.set(kCommand, *command);
    return true;
}

std::optional<ProtocolError> prepare_kathrein(EncodeStep& step) {
    FieldValues& f = step.fields;
    for (auto [field, count] : {std::pair{kAddress, 4}, std::pair{kCommand, 7}}) {
        if (auto missing = need(step, field))
            return missing;
        if (f.value[field] >> count != 0)
            return too_wide(step, field);
        f.set(field, kathrein_symbols(f.value[field], count));
    }
    return std::nullopt;
}

// RC car: command bits 8, 9 and 10 come before and after the address.
bool finish_rccar(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    const auto& v = frame.fields.value;
    frame.fields.set(kCommand, v[kCommand] | v[kCheckX] << 8 | v[kCheckY] << 10);
    return true;
}

std::optional<ProtocolError> prepare_rccar(EncodeStep& step) {
    FieldValues& f = step.fields;
    if (auto missing = need(step, kCommand))
        return missing;
    const std::uint32_t command = f.value[kCommand];
    if (command >> 11 != 0)
        return too_wide(step, kCommand);
    f.set(kCheckX, (command >> 8) & 3);
    f.set(kCheckY, command >> 10);
    f.set(kCommand, command & 0xFF);
    return std::nullopt;
}

// Ortek: parity over address, frame type and command; frame types 1 and 2
// repeat the first frame's key.
bool finish_ortek(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    const auto& v = frame.fields.value;
    if (ortek_parity(v[kAddress], v[kToggle], v[kCommand]) != v[kCheckX])
        return false;
    frame.repeat = v[kToggle] != kOrtekFirstFrame;
    return true;
}

std::optional<ProtocolError> prepare_ortek(EncodeStep& step) {
    FieldValues& f = step.fields;
    if (!step.given.has(kToggle))
        f.set(kToggle, kOrtekFirstFrame);
    f.set(kCheckX, ortek_parity(f.value[kAddress], f.value[kToggle], f.value[kCommand]));
    return std::nullopt;
}

// Coolix: three bytes, each sent again inverted, most significant bit first;
// the first byte's high nibble 0xB.
bool finish_coolix(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    auto& v = f.value;
    // The bytes as sent: the first one is the address, the two after
    // it the command (IRremoteESP8266's 24-bit code is both together).
    const std::uint32_t first = reversed_byte(v[kAddress]);
    if (first >> 4 != kCoolixPrefix)
        return false;
    f.set(kAddress, first);
    f.set(kCommand, reversed_byte(v[kCommand]) << 8 | reversed_byte(v[kExtension]));
    f.present &= ~(1U << kExtension);
    return true;
}

std::optional<ProtocolError> prepare_coolix(EncodeStep& step) {
    FieldValues& f = step.fields;
    auto& v = f.value;
    for (Field field : {kAddress, kCommand})
        if (auto missing = need(step, field))
            return missing;
    if (v[kAddress] > 0xFF || v[kAddress] >> 4 != kCoolixPrefix)
        return too_wide(step, kAddress);
    if (v[kCommand] > 0xFFFF)
        return too_wide(step, kCommand);
    const std::uint32_t command = v[kCommand];
    f.set(kAddress, reversed_byte(v[kAddress]));
    f.set(kCommand, reversed_byte(command >> 8));
    f.set(kExtension, reversed_byte(command & 0xFF));
    return std::nullopt;
}

// A check field (a nibble or a byte) computed from the other fields, the
// same on both sides: the frame is refused when it disagrees, the encoder
// writes it.
template <std::uint32_t (*Check)(const FieldValues&)>
bool finish_check(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    return Check(frame.fields) == frame.fields.value[kCheckX];
}

template <std::uint32_t (*Check)(const FieldValues&), Field... Needed>
std::optional<ProtocolError> prepare_check(EncodeStep& step) {
    for (Field field : {Needed...})
        if (auto missing = need(step, field))
            return missing;
    step.fields.set(kCheckX, Check(step.fields));
    return std::nullopt;
}

std::uint32_t nibble_sum(std::uint32_t value) {
    std::uint32_t sum = 0;
    for (; value != 0; value >>= 4)
        sum += value & 0xF;
    return sum;
}

std::uint32_t nibble_xor(std::uint32_t value) {
    std::uint32_t x = 0;
    for (; value != 0; value >>= 4)
        x ^= value & 0xF;
    return x;
}

// LG: the sum of the command's four nibbles.
std::uint32_t lg_sum(const FieldValues& f) {
    return nibble_sum(f.value[kCommand] & 0xFFFF) & 0xF;
}

// G.I. Cable: minus the sum of the device and the function's two nibbles.
std::uint32_t gicable_check(const FieldValues& f) {
    return (16 - (f.value[kAddress] + nibble_sum(f.value[kCommand] & 0xFF)) % 16) % 16;
}

// LEGO Power Functions: 15 xor the three nibbles before the check (toggle,
// escape and channel; the 8 bits after them).
std::uint32_t lego_lrc(const FieldValues& f) {
    const auto& v = f.value;
    const std::uint32_t first =
        (v[kToggle] & 1) << 3 | (v[kExtension] & 1) << 2 | (v[kAddress] & 3);
    return 0xF ^ first ^ nibble_xor(v[kCommand] & 0xFF);
}

// Xiaomi: the xor of the device's and the function's nibbles.
std::uint32_t xiaomi_xor(const FieldValues& f) {
    return nibble_xor(f.value[kAddress] & 0xFF) ^ nibble_xor(f.value[kCommand] & 0xFF);
}

// Dish Network sends the function most significant bit first, the subdevice
// and the device least significant bit first: the row reads all three least
// significant bit first and the function is turned round here.
std::uint32_t reversed_bits(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int k = 0; k < bits; ++k)
        out |= ((value >> k) & 1U) << (bits - 1 - k);
    return out;
}

bool finish_dish(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    f.set(kCommand, reversed_bits(f.value[kCommand], 6));
    return true;
}

std::optional<ProtocolError> prepare_dish(EncodeStep& step) {
    FieldValues& f = step.fields;
    if (auto missing = need(step, kCommand))
        return missing;
    if (f.value[kCommand] >> 6 != 0)
        return too_wide(step, kCommand);
    f.set(kCommand, reversed_bits(f.value[kCommand], 6));
    return std::nullopt;
}

// Toto: the check byte makes the command's two bytes and itself xor to 0.
std::uint32_t toto_xor(const FieldValues& f) {
    return (f.value[kCommand] ^ (f.value[kCommand] >> 8)) & 0xFF;
}

// G.I. 4DTV: each check bit is the parity of chosen function and device
// bits. The device has three bits; the frame sends two of them, the third
// lives only in the check.
std::uint32_t gi4dtv_hamming(std::uint32_t function, std::uint32_t device) {
    auto parity = [&](std::uint32_t function_bits, std::uint32_t device_bits) {
        return static_cast<std::uint32_t>(std::popcount(function & function_bits) +
                                          std::popcount(device & device_bits)) &
               1U;
    };
    return parity(25, 5) | parity(43, 7) << 1 | parity(22, 7) << 2 | parity(44, 6) << 3;
}

constexpr std::uint32_t kGi4dtvSentDeviceBits = 3;
constexpr std::uint32_t kGi4dtvThirdDeviceBit = 4;

bool finish_gi4dtv(const ProtocolRow&, IdentifiedFrame& frame, const Before&) {
    FieldValues& f = frame.fields;
    const std::uint32_t function = f.value[kCommand];
    for (std::uint32_t device : {f.value[kAddress], f.value[kAddress] | kGi4dtvThirdDeviceBit})
        if (gi4dtv_hamming(function, device) == f.value[kCheckX]) {
            f.set(kAddress, device);
            return true;
        }
    return false;
}

std::optional<ProtocolError> prepare_gi4dtv(EncodeStep& step) {
    FieldValues& f = step.fields;
    for (Field field : {kAddress, kCommand})
        if (auto missing = need(step, field))
            return missing;
    if (f.value[kAddress] > (kGi4dtvSentDeviceBits | kGi4dtvThirdDeviceBit))
        return too_wide(step, kAddress);
    f.set(kCheckX, gi4dtv_hamming(f.value[kCommand], f.value[kAddress]));
    f.set(kAddress, f.value[kAddress] & kGi4dtvSentDeviceBits);
    return std::nullopt;
}

// Somfy: 4 x function + device + 3.
std::uint32_t somfy_check(const FieldValues& f) {
    return ((f.value[kCommand] & 3) * 4 + (f.value[kAddress] & 7) + 3) & 0xF;
}

// In the order of the Special enum.
constexpr SpecialSteps kSteps[] = {
    {Special::None, "", finish_none, nullptr, prepare_none},
    {Special::Kaseikyo, "", finish_kaseikyo, nullptr, prepare_kaseikyo},
    {Special::DenonSharp, "Sharp", finish_denon_sharp, nullptr, prepare_denon_sharp},
    {Special::DirecTv, "", finish_directv, nullptr, prepare_directv},
    {Special::Rc6, "", finish_rc6, nullptr, prepare_none},
    {Special::Rc6Mode6, "MCE", finish_rc6, nullptr, prepare_rc6_mode6},
    {Special::Rc5x, "", finish_rc5x, nullptr, prepare_rc5x},
    {Special::Sirc20, "", finish_sirc20, nullptr, prepare_none},
    {Special::NecRepeat, "", finish_nec_repeat, nullptr, prepare_none},
    {Special::NrcStart, "", finish_nrc_start, nullptr, prepare_none},
    {Special::Ir60Start, "", finish_ir60_start, nullptr, prepare_none},
    {Special::Xmp, "", finish_xmp, join_xmp, prepare_xmp},
    {Special::Kathrein, "", finish_kathrein, nullptr, prepare_kathrein},
    {Special::RcCar, "", finish_rccar, nullptr, prepare_rccar},
    {Special::Ortek, "", finish_ortek, nullptr, prepare_ortek},
    {Special::Coolix, "", finish_coolix, nullptr, prepare_coolix},
    {Special::LgSum, "", finish_check<lg_sum>, nullptr, prepare_check<lg_sum, kCommand>},
    {Special::GiCable, "", finish_check<gicable_check>, nullptr,
     prepare_check<gicable_check, kAddress, kCommand>},
    {Special::LegoLrc, "", finish_check<lego_lrc>, nullptr,
     prepare_check<lego_lrc, kAddress, kCommand>},
    {Special::XiaomiXor, "", finish_check<xiaomi_xor>, nullptr,
     prepare_check<xiaomi_xor, kAddress, kCommand>},
    {Special::Dish, "", finish_dish, nullptr, prepare_dish},
    {Special::TotoXor, "", finish_check<toto_xor>, nullptr, prepare_check<toto_xor, kCommand>},
    {Special::Gi4dtv, "", finish_gi4dtv, nullptr, prepare_gi4dtv},
    {Special::Somfy, "", finish_check<somfy_check>, nullptr,
     prepare_check<somfy_check, kAddress, kCommand>},
};

constexpr bool in_enum_order() {
    for (std::size_t k = 0; k < std::size(kSteps); ++k)
        if (static_cast<std::size_t>(kSteps[k].special) != k)
            return false;
    return true;
}
static_assert(in_enum_order() && std::size(kSteps) == 24, "one row per Special, in its order");

}  // namespace

const SpecialSteps& special_steps(Special special) {
    return kSteps[static_cast<std::size_t>(special)];
}

Special special_named(std::string_view protocol) {
    for (const SpecialSteps& s : kSteps)
        if (!s.other_name.empty() && s.other_name == protocol)
            return s.special;
    return Special::None;
}

std::optional<ProtocolError> write_step_bits(const EncodeStep& step, std::uint64_t& bits) {
    Field failed = kCommand;
    if (write_fields(step.row, step.fields, bits, &failed))
        return std::nullopt;
    if (auto missing = need(step, failed))
        return missing;
    return too_wide(step, failed);
}

}  // namespace lumivex::protocols
