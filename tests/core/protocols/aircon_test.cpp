// Air-conditioner rows: every row's state written, sent, distorted as real
// receivers do and read back; checksums that fail flag the frame; frames of
// other protocols and noise are never claimed.
#include "core/protocols/aircon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/protocols/encode.h"
#include "core/protocols/identify.h"
#include "core/protocols/protocol_table.h"

namespace lumivex::protocols {
namespace {

AcValue flag(std::string_view key, bool on) {
    return AcValue{key, AcKind::Flag, on ? 1.0 : 0.0, {}};
}
AcValue number(std::string_view key, double n) {
    return AcValue{key, AcKind::Number, n, {}};
}
AcValue choice(std::string_view key, std::string_view name) {
    return AcValue{key, AcKind::Choice, 0, name};
}

// Whether the frame is named `name`: first, or as another protocol it may
// be as well.
bool names(const IdentifiedFrame& f, std::string_view name) {
    return f.protocol == name || std::find(f.also.begin(), f.also.end(), name) != f.also.end();
}

struct StateCase {
    std::string_view protocol;
    AcState state;
    std::string_view bytes;  // the frame these values give, as identify shows it
};

const StateCase kStates[] = {
    {"Gree",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", true), flag("light", true)},
     "49 08 20 50 00 40 00 00"},
    {"Gree",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "high"), flag("turbo", true), flag("xfan", true), flag("sleep", true)},
     "B4 0E B0 50 00 40 00 00"},
    {"Midea",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("sleep", false)},
     "A1 98 47 FF FF 00 5E 67 B8 00 00 FF"},
    {"Midea",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "low")},
     "A1 0B 4D FF FF 00 5E F4 B2 00 00 FF"},
    {"TCL112",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", false)},
     "23 CB 26 01 00 24 03 07 00 00 00 00 00 00"},
    {"TCL112",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 22.5),
      choice("fan", "high"), flag("swing", true), flag("econo", true), flag("turbo", true)},
     "23 CB 26 01 00 A4 41 09 3D 00 00 00 20 00"},
    {"Fujitsu",
     {choice("mode", "heat"), number("temperature_c", 27), choice("fan", "quiet"),
      flag("swing", true), flag("swing_horizontal", false)},
     "14 63 00 10 10 FE 09 30 B0 04 14 00 00 00 20 00"},
    {"Electra",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", false), flag("swing_horizontal", false)},
     "C3 87 E0 00 A0 00 20 00 00 20 00 08 00"},
    {"Electra",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "low"), flag("swing", true), flag("swing_horizontal", true),
      flag("turbo", true), flag("clean", true)},
     "C3 B0 00 00 60 40 80 00 00 04 00 08 00"},
    {"Whirlpool",
     {choice("mode", "cool"), number("temperature_c", 25), choice("fan", "high"),
      flag("sleep", true), flag("light", true)},
     "83 06 09 72 00 00 80 00 00 00 00 00 00 00 00 02 00 00 00 00 00"},
    {"Whirlpool",
     {choice("mode", "heat"), number("temperature_c", 30), choice("fan", "low"),
      flag("light", false)},
     "83 06 03 C0 00 00 A0 00 00 00 00 00 00 00 00 02 00 00 00 00 00"},
    {"Kelon168",
     {choice("mode", "cool"), number("temperature_c", 24), choice("fan", "medium")},
     "83 06 06 62 00 00 83 36 00 00 0C 80 19 00 00 01 00 00 00 00 00"},
    {"Kelon",
     {choice("mode", "cool"), number("temperature_c", 26), choice("fan", "low"),
      flag("sleep", true)},
     "83 06 0B 82 00 00"},
    {"Carrier64",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 22),
      choice("fan", "medium"), flag("swing", true), flag("sleep", false)},
     "84 55 90 26 10 00 90 10"},
    {"Trotec",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("sleep", true)},
     "12 34 39 86 00 00 00 00 00"},
    {"Trotec3550",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 20), choice("fan", "low"),
      flag("swing", true)},
     "55 43 00 0D 00 00 12 88 00"},
    {"SanyoAc",
     {choice("mode", "heat"), number("temperature_c", 28), choice("fan", "medium"),
      flag("sleep", true)},
     "6A 78 00 00 13 80 08 00 00"},
    {"ArgoWREM3",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "medium"), flag("sleep", true), flag("econo", false), flag("turbo", true),
      flag("light", true)},
     "0B 75 96 A8 C2 00"},
    {"VestelAc",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "high"), flag("health", true)},
     "01 02 F0 01 C0 4B C4"},
    {"Neoclima",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "medium"), flag("swing_horizontal", true), flag("turbo", true),
      flag("light", true), flag("health", true), flag("sleep", false)},
     "00 04 00 09 00 00 00 4A 00 8E A5 00"},
    {"Rhoss",
     {choice("mode", "heat"), number("temperature_c", 28), choice("fan", "medium"),
      flag("swing", true)},
     "AA 0C 60 00 12 81 54 00 00 00 00 00"},
    {"Airton",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 22),
      choice("fan", "high"), flag("turbo", false), flag("swing", true), flag("econo", false),
      flag("sleep", true), flag("health", true), flag("light", true)},
     "D3 11 4C 06 01 C6 00"},
    {"TechnibelAc",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 27),
      choice("fan", "high"), flag("sleep", true), flag("swing", true)},
     "18 88 34 1B 00 00 00"},
    {"SamsungAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 21),
      choice("fan", "high"), flag("swing", true), flag("light", true)},
     "02 02 00 00 00 00 F0 01 02 A0 71 50 4B F0"},
    {"SamsungAC",
     {flag("power", false), choice("mode", "cool"), number("temperature_c", 30),
      choice("fan", "auto"), flag("swing", false), flag("econo", true)},
     "02 02 00 00 00 00 C0 01 02 F0 7F E0 11 C0"},
    {"SamsungAC168",
     {flag("power", false), choice("mode", "cool"), number("temperature_c", 25),
      choice("fan", "medium"), flag("turbo", false)},
     "02 02 00 00 00 00 C0 01 02 00 00 00 00 00 01 02 F0 71 90 19 C0"},
    {"ToshibaAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 25),
      choice("fan", "medium")},
     "F2 0D 03 FC 01 80 83 00 00"},
    {"ToshibaAC",
     {flag("power", false), number("temperature_c", 20), choice("fan", "auto")},
     "F2 0D 03 FC 01 30 07 00 00"},
    {"ToshibaAC80",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 22),
      choice("fan", "max"), flag("turbo", true)},
     "F2 0D 04 FB 09 50 C1 00 01 00"},
    {"ToshibaAC56", {choice("swing_key", "toggle")}, "F2 0D 01 FE 21 04 00"},
    {"HitachiAC",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 26),
      choice("fan", "high"), flag("swing", true), flag("swing_horizontal", false)},
     "01 10 30 40 BF 01 FE 11 12 08 04 34 00 04 07 06 00 80 00 00 00 00 00 00 01 00 00 00"},
    {"HitachiAC",
     {flag("power", false), choice("mode", "fan"), choice("fan", "low")},
     "01 10 30 40 BF 01 FE 11 12 08 0C 2E 00 02 06 06 00 00 00 00 00 00 00 00 01 00 00 00"},
    {"HitachiAC296",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "quiet")},
     "01 10 00 40 BF FF 00 CC 33 92 6D 13 EC 70 8F 00 FF 00 FF 00 FF 00 FF 00 FF 16 E9 F1 0E 00 "
     "FF 00 FF 00 FF 03 FC"},
    {"HitachiAC424",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 20),
      choice("fan", "low")},
     "01 10 00 40 BF FF 00 CC 33 00 FF 13 EC 50 AF 00 FF 00 FF 00 FF 00 FF 00 FF 25 DA E1 1E 00 "
     "FF 00 FF 80 7F 03 FC 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF"},
    {"HitachiAC344",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "max"), flag("swing", true)},
     "01 10 00 40 BF FF 00 CC 33 00 FF 13 EC 60 9F 00 FF 00 FF 00 FF 00 FF 00 FF 63 9C F1 0E 00 "
     "FF 00 FF 80 7F 03 FC 20 DF 00 FF 00 FF"},
    {"HitachiAC264",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "auto")},
     "01 10 00 40 BF FF 00 CC 33 00 FF 13 EC 70 8F 00 FF 00 FF 00 FF 00 FF 00 FF 56 A9 F1 0E 00 "
     "FF 00 FF"},
    {"HaierAC",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 22),
      choice("fan", "high"), flag("sleep", true)},
     "A5 61 20 00 00 C0 20 40 00"},
    {"HaierAC",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "auto"), flag("health", true)},
     "A5 E0 20 00 20 00 60 00 00"},
    {"HaierACYRW02",
     {flag("power", true), choice("mode", "fan"), number("temperature_c", 18), choice("fan", "low"),
      flag("swing", true), flag("turbo", true)},
     "A6 2C 00 00 40 60 40 C0 00 00 00 00 05 00"},
    {"HaierAC176",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 26),
      choice("fan", "medium"), flag("swing", false), flag("sleep", true)},
     "A6 A0 00 00 00 40 00 40 80 00 00 00 05 00 B7 00 00 00 00 00 00 00"},
    {"HaierAC160",
     {flag("power", true), number("temperature_c", 27), choice("fan", "high"), flag("clean", true),
      flag("health", true)},
     "A6 B0 00 02 40 20 00 20 00 00 10 00 05 00 B5 00 00 00 00 00"},
    {"SharpAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 22),
      choice("fan", "max"), flag("clean", true)},
     "AA 5A CF 10 C7 31 79 00 08 80 00 E0 00"},
    {"SharpAC",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 30),
      choice("fan", "auto")},
     "AA 5A CF 10 CF 21 23 00 08 80 00 E0 00"},
    {"Kelvinator",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 25),
      choice("fan", "medium"), flag("swing", true), flag("light", true), flag("turbo", false)},
     "69 09 20 50 00 00 00 00 69 09 20 70 00 00 00 00"},
    {"LGAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "high")},
     "88 04 BA 00"},
    {"LGAC2",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "min")},
     "88 C1 30 00"},
    {"Daikin",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 22),
      choice("fan", "quiet"), flag("swing", true), flag("swing_horizontal", false),
      flag("turbo", false), flag("econo", true), flag("comfort", true)},
     "11 DA 27 00 C5 00 10 00 11 DA 27 00 42 00 00 00 11 DA 27 00 00 39 2C 00 BF 00 00 06 60 00 "
     "00 C0 04 00 00"},
    {"Daikin",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "max"), flag("quiet", true), flag("clean", true)},
     "11 DA 27 00 C5 00 00 00 11 DA 27 00 42 00 00 00 11 DA 27 00 00 48 3C 00 70 00 00 06 60 20 "
     "00 C0 00 02 00"},
    {"Daikin2",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 19), choice("fan", "min"),
      flag("turbo", true), flag("clean", true)},
     "11 DA 27 00 01 00 C0 70 08 0C 80 04 B0 16 24 00 00 BE D0 00 11 DA 27 00 00 29 26 00 30 00 "
     "00 06 60 01 00 C1 80 60 00"},
    {"Daikin216",
     {flag("power", true), choice("mode", "fan"), number("temperature_c", 26),
      choice("fan", "medium"), flag("swing", false), flag("swing_horizontal", true),
      flag("turbo", true)},
     "11 DA 27 F0 00 00 00 00 11 DA 27 00 00 61 34 00 50 0F 00 00 00 01 00 C0 00 00 00"},
    {"Daikin160",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "auto")},
     "11 DA 27 F0 0D 00 00 11 DA 27 00 D3 41 11 00 00 24 0A 08 00"},
    {"Daikin176",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "min")},
     "11 DA 17 18 04 00 00 11 DA 17 18 00 23 00 20 00 00 12 15 00 20 00"},
    {"Daikin128",
     {choice("mode", "heat"), choice("fan", "quiet"), number("temperature_c", 27),
      flag("power_toggle", true), flag("swing", true), flag("sleep", false), flag("econo", true)},
     "16 98 00 00 00 00 27 0D A1 04 00 00 00 00 00 00"},
    {"Daikin64",
     {choice("mode", "fan"), choice("fan", "high"), number("temperature_c", 30),
      flag("power_toggle", false), flag("swing", false), flag("sleep", true)},
     "16 24 20 07 16 16 30 06"},
    {"Daikin152",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 23),
      choice("fan", "low"), flag("swing", true), flag("quiet", true), flag("econo", false),
      flag("comfort", false)},
     "11 DA 27 00 00 39 2E 00 4F 00 00 00 00 20 00 C5 00 00 00"},
    {"MitsubishiAC",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("swing", true)},
     "23 CB 26 01 00 20 18 08 30 3B 00 00 00 00 00 00 00 00"},
    {"MitsubishiAC",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "auto"), flag("swing", false)},
     "23 CB 26 01 00 00 08 0E 30 00 00 00 00 00 00 00 00 00"},
    {"Mitsubishi136",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "min")},
     "23 CB 26 21 00 40 25 C1 04 00 00 BF DA 3E FB FF FF"},
    {"MitsubishiHeavy88",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "max"), flag("clean", true)},
     "AD 51 3C D9 26 20 DF C0 3F 9C 63"},
    {"MitsubishiHeavy152",
     {flag("power", true), choice("mode", "dry"), number("temperature_c", 20), choice("fan", "min"),
      flag("turbo", false), flag("sleep", true), flag("quiet", false)},
     "AD 51 3C E5 1A 0A F5 03 FC 06 F9 00 FF 00 FF 40 BF 80 7F"},
    {"PanasonicAC",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 27),
      choice("fan", "low"), flag("swing", false)},
     "02 20 E0 04 00 00 00 06 02 20 E0 04 00 41 36 80 40 00 00 0E E0 00 00 81 00 00 00"},
    {"PanasonicACShort", {}, "02 20 E0 04 00 00 00 06 02 20 E0 04 00 00 00 00"},
    {"Mitsubishi112",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "low"), flag("swing", true)},
     "23 CB 26 01 00 24 03 07 3B 00 00 00 30 00"},
    {"Mitsubishi112",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "max"), flag("swing", false)},
     "23 CB 26 01 00 20 01 01 00 00 00 00 30 00"},
    {"Teco",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "medium"), flag("swing", true), flag("sleep", false)},
     "6C 0A 00 50"},
    {"Teco",
     {flag("power", false), choice("mode", "cool"), number("temperature_c", 18),
      choice("fan", "auto"), flag("sleep", true)},
     "81 02 00 50"},
    {"ArgoWREM2",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 26),
      choice("fan", "high"), flag("turbo", true)},
     "AC F5 A0 1D 00 00 00 00 00 28 02 00"},
    {"ArgoWREM2",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 20),
      choice("fan", "low"), flag("sleep", true)},
     "AC F5 08 0C 00 00 00 00 00 04 02 00"},
    {"CarrierAC128", {}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"Daikin200", {}, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"Daikin312",
     {},
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00"},
    // Panasonic's 32-bit frames: each byte twice, each block of 4 twice.
    {"PanasonicAC32",
     {choice("mode", "cool"), number("temperature_c", 24), choice("fan", "auto"),
      flag("power_toggle", false), flag("swing_horizontal", false)},
     "F9 F9 0A 0A F9 F9 0A 0A F4 F4 36 36 F4 F4 36 36"},
    {"PanasonicAC32",
     {choice("mode", "heat"), number("temperature_c", 30), choice("fan", "low"),
      flag("power_toggle", true)},
     "3F 3F 04 04 3F 3F 04 04 FC FC 36 36 FC FC 36 36"},
    {"PanasonicAC32Short", {}, "86 86 35 35 86 86 35 35 86 86 35 35"},
    {"HitachiAC1",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("swing", false), flag("swing_horizontal", false),
      flag("power_toggle", false)},
     "4D 75 B2 89 0F 46 23 00 00 00 00 04 00"},
    {"HitachiAC1",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "auto"), flag("swing", true), flag("swing_horizontal", true),
      flag("power_toggle", true)},
     "4D 75 B2 89 0F 89 2F 00 00 00 00 0B 00"},
    {"HitachiAC3",
     {},
     "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0 15 EA 00 FF 00 FF 4B B4 18 E7 00 FF"},
    {"HitachiAC3_184", {}, "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0 15 EA 00 FF 00 FF 4B B4"},
    {"HitachiAC3_168", {}, "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0 15 EA 00 FF 00 FF"},
    {"HitachiAC3_136", {}, "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0 15 EA"},
    {"HitachiAC3_120", {}, "01 10 00 40 BF FF 00 E8 17 89 76 0B F4 3F C0"},
    {"SanyoAc88",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("swing", true), flag("turbo", false), flag("sleep", false)},
     "AA 55 A3 58 00 00 00 01 00 00 10 AA 55 A3 58 00 00 00 01 00 00 10 AA 55 A3 58 00 00 00 01 "
     "00 00 10"},
    {"SanyoAc88",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 10),
      choice("fan", "auto"), flag("turbo", true), flag("sleep", true)},
     "AA 55 40 0A 00 00 00 01 00 00 58 AA 55 40 0A 00 00 00 01 00 00 58 AA 55 40 0A 00 00 00 01 "
     "00 00 58"},
    {"CoronaAc",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "high"), flag("econo", false)},
     "28 61 3D 13 EC B8 47 28 61 6D FF 00 FF 00 28 61 CD FF 00 FF 00"},
    {"CoronaAc",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "auto"), flag("econo", true)},
     "28 61 3D 18 E7 2E D1 28 61 6D FF 00 FF 00 28 61 CD FF 00 FF 00"},
    {"CoronaAcShort", {}, "28 61 9D 10 EF 00 FF"},
    {"Amcor",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "max")},
     "01 31 30 00 00 30 00 00"},
    {"Amcor",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 12),
      choice("fan", "auto")},
     "01 44 18 00 00 C0 00 00"},
    {"Voltas",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "auto"), flag("swing", true), flag("turbo", false), flag("sleep", false),
      flag("econo", false), flag("light", false)},
     "33 E8 87 18 3B 3B 3B 11 00 00"},
    {"Voltas",
     {flag("power", false), choice("mode", "heat"), number("temperature_c", 30),
      choice("fan", "low"), flag("swing", false), flag("econo", true), flag("light", true)},
     "33 82 00 5E 3B 3B 3B 11 20 00"},
    {"Bosch144", {flag("quiet", true)}, "B2 4D 1F E0 C8 37 B2 4D 1F E0 C8 37 D5 65 80 00 00 00"},
    {"Delonghi",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "low"), flag("turbo", true), flag("sleep", false)},
     "53 67 11 00 00 00 00 00"},
    {"Delonghi",
     {flag("power", false), choice("mode", "cool"), number("temperature_c", 32),
      choice("fan", "auto"), flag("sleep", true)},
     "53 0F 20 00 00 00 00 00"},
    {"Goodweather",
     {flag("power", true), choice("mode", "heat"), number("temperature_c", 28),
      choice("fan", "low")},
     "00 FF 00 FF 00 FF 62 9D 8C 73 00 FF"},
    {"Goodweather",
     {flag("power", false), choice("mode", "cool"), number("temperature_c", 16),
      choice("fan", "auto")},
     "00 FF 00 FF 00 FF 00 FF 20 DF 00 FF"},
    {"Truma",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 24),
      choice("fan", "low")},
     "81 F2 EE FF FF FF 00"},
    {"Truma",
     {flag("power", false), choice("mode", "fan"), number("temperature_c", 16),
      choice("fan", "quiet")},
     "81 DF E6 FF FF FF 00"},
    {"York",
     {flag("power", true), choice("mode", "cool"), number("temperature_c", 22),
      choice("fan", "high"), flag("swing", true)},
     "08 10 07 02 40 08 03 13 02 58 00 00 00 01 EC 00 00"},
    {"York",
     {flag("power", false), choice("mode", "dry"), number("temperature_c", 18),
      choice("fan", "low"), flag("swing", false)},
     "08 10 07 02 40 08 03 01 03 48 00 00 00 00 EC 00 00"},
    {"Mirage",
     {choice("mode", "heat"), number("temperature_c", 30)},
     "56 7A 00 00 10 00 00 00 C0 00 00 00 00 00 00"},
    {"Mirage",
     {choice("mode", "dry"), number("temperature_c", 16)},
     "56 6C 00 00 30 00 00 00 C0 00 00 00 00 00 00"},
};

// Checksum bytes are left out of the expected text above: they are checked
// by the identifier (a wrong one flags the frame), here only the other bytes.
std::string without_checksum(const AcRow& row, std::string text) {
    // York's CRC-16: its two bytes.
    if (row.checksum == AcChecksum::Crc16)
        text.replace(3 * static_cast<std::size_t>(row.checksum_bytes - 2), 2, "00");
    // Inverted copies are shown whole.
    if (row.checksum == AcChecksum::InvertedPairs || row.checksum == AcChecksum::InvertedHalves ||
        row.checksum == AcChecksum::DoubledBlocks || row.checksum == AcChecksum::RepeatedSections ||
        row.checksum == AcChecksum::SectionPairs)
        return text;
    if (row.checksum == AcChecksum::DaikinNibbles && text.size() > 3 * 15)
        text.replace(3 * 15, 2, "00");
    if (row.checksum == AcChecksum::GreeNibbles || row.checksum == AcChecksum::DaikinNibbles)
        text[21] = '0';  // byte 7's high nibble
    else if (row.checksum == AcChecksum::ArgoWrem2Sum)
        text.replace(text.size() - 5, 5, "02 00");  // the sum across the last two bytes
    else if (row.checksum == AcChecksum::Carrier64Sum)
        text[7] = '0';  // byte 2's low nibble
    else if (row.checksum == AcChecksum::VestelBits)
        text[3] = text[7] = '0';  // byte 1's high nibble, byte 2's low nibble
    else if (row.checksum == AcChecksum::SamsungSections) {
        // Each section's byte 1 high nibble and byte 2 low nibble.
        for (std::size_t at = 0; 3 * at < text.size(); at += 7) {
            text[3 * (at + 1)] = '0';
            text[3 * (at + 2) + 1] = '0';
        }
    } else if (row.checksum == AcChecksum::GreeNibblesPerBlock) {
        text[21] = '0';  // bytes 7 and 15: their high nibbles
        text[45] = '0';
    } else if (row.checksum == AcChecksum::TwoSums) {
        text.replace(3 * static_cast<std::size_t>(row.checksum_first - 1), 2, "00");
        text.replace(3 * static_cast<std::size_t>(row.checksum_bytes - 1), 2, "00");
    } else if (row.checksum == AcChecksum::SectionSums) {
        std::size_t end = 0;
        for (const AcSection& section : row.sections) {
            end += static_cast<std::size_t>(section.bytes);
            if (section.bytes >= 2)
                text.replace(3 * (end - 1), 2, "00");
        }
        return text;
    } else if (row.checksum != AcChecksum::None && row.checksum != AcChecksum::DaikinNibbles) {
        const std::size_t at = 3 * static_cast<std::size_t>(row.checksum_bytes - 1);
        text.replace(at, 2, "00");
    }
    // Midea's inverted copy repeats the checksum inverted.
    if (row.name == "Midea")
        text.replace(3 * 11, 2, "FF");
    // Whirlpool's frames have a second checksum in byte 13.
    if (row.checksum == AcChecksum::WhirlpoolXor)
        text.replace(3 * 13, 2, "00");
    return text;
}

std::vector<double> scaled(std::vector<double> l, double f) {
    for (double& d : l)
        d *= f;
    return l;
}
std::vector<double> stretched(std::vector<double> l, double by) {
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = std::max(20.0, l[i] + (i % 2 == 0 ? by : -by));
    return l;
}
std::vector<double> quantised(std::vector<double> l, double step) {
    for (double& d : l)
        d = std::max(step, std::round(d / step) * step);
    return l;
}
std::vector<double> jittered(std::vector<double> l, double fraction) {
    std::uint32_t seed = 777;
    for (double& d : l) {
        seed = seed * 1664525U + 1013904223U;
        d *= 1 + fraction * ((seed >> 8) / 8388608.0 - 1);
    }
    return l;
}

struct Distortion {
    const char* name;
    std::function<std::vector<double>(std::vector<double>)> apply;
};

// The edges of what the identifier tolerates: the whole signal 10 % off,
// marks stretched or shortened by 200 us, jitter, sampling.
const Distortion kDistortions[] = {
    {"nominal", [](std::vector<double> l) { return l; }},
    {"10% slow", [](std::vector<double> l) { return scaled(l, 1.1); }},
    {"10% fast", [](std::vector<double> l) { return scaled(l, 0.9); }},
    {"marks stretched 200 us", [](std::vector<double> l) { return stretched(l, 200); }},
    {"marks shortened 150 us", [](std::vector<double> l) { return stretched(l, -150); }},
    {"3% jitter", [](std::vector<double> l) { return jittered(l, 0.03); }},
    {"sampled at 10 kHz, 5% slow",
     [](std::vector<double> l) { return quantised(scaled(l, 1.05), 100); }},
};

const AcValue* find(const AcState& state, std::string_view key) {
    for (const AcValue& v : state)
        if (v.key == key)
            return &v;
    return nullptr;
}

// Whether a protocol the frame is named beside `own` reads the value of
// `want`'s key otherwise (or not at all) from the frame's bytes.
bool read_otherwise(const IdentifiedFrame& f, std::string_view own, const AcValue& want) {
    std::vector<std::string_view> all{f.protocol};
    all.insert(all.end(), f.also.begin(), f.also.end());
    for (const std::string_view name : all) {
        const AcRow* row = aircon_row(name);
        if (name == own || row == nullptr)
            continue;
        const AcState theirs = decode_state(*row, f.bytes);
        const AcValue* v = find(theirs, want.key);
        if (v == nullptr ||
            (want.kind == AcKind::Choice ? v->choice != want.choice : v->number != want.number))
            return true;
    }
    return false;
}

TEST(AirConditioner, StateToFrameToIdentifyRoundTrips) {
    for (const StateCase& c : kStates) {
        const AcRow* row = aircon_row(c.protocol);
        ASSERT_NE(row, nullptr) << c.protocol;
        const auto bytes = encode_state(*row, c.state);
        ASSERT_TRUE(bytes.has_value()) << c.protocol;
        const std::vector<double> levels = aircon_levels(*row, *bytes);
        for (const Distortion& d : kDistortions) {
            const Identification found = identify(d.apply(levels));
            ASSERT_EQ(found.frames.size(), 1u) << c.protocol << ", " << d.name;
            const IdentifiedFrame& f = found.frames.front();
            EXPECT_TRUE(names(f, c.protocol))
                << c.protocol << " is " << f.protocol << ", " << d.name;
            EXPECT_FALSE(f.checksum_wrong) << c.protocol << ", " << d.name;
            EXPECT_EQ(f.first_level, 0);
            EXPECT_EQ(f.level_count, static_cast<int>(levels.size()))
                << c.protocol << ", " << d.name;
            EXPECT_EQ(without_checksum(*row, bytes_text(f)), c.bytes)
                << c.protocol << ", " << d.name;
            for (const AcValue& want : c.state) {
                const AcValue* got = find(f.state, want.key);
                // A frame named twice leaves out a value only where another
                // of its names reads it otherwise.
                if (got == nullptr && !f.also.empty()) {
                    EXPECT_TRUE(read_otherwise(f, c.protocol, want))
                        << c.protocol << ", " << want.key << ", " << d.name;
                    continue;
                }
                ASSERT_NE(got, nullptr) << c.protocol << ", " << want.key << ", " << d.name;
                if (want.kind == AcKind::Choice) {
                    EXPECT_EQ(got->choice, want.choice) << c.protocol << ", " << want.key;
                } else {
                    EXPECT_EQ(got->number, want.number) << c.protocol << ", " << want.key;
                }
            }
            // (measured against the timing of the name given first)
            if (std::string_view(d.name) == "nominal" && f.protocol == c.protocol) {
                EXPECT_LT(f.deviation_percent, 1.0) << c.protocol;
            }
        }
    }
}

std::vector<std::uint8_t> parse_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size() + 1; i += 3)
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

constexpr std::string_view kDaikin280 =
    "11 DA 27 00 C5 00 00 D7 11 DA 27 00 42 00 00 54 11 DA 27 00 00 49 1E 00 B0 00 00 06 60 00 00 "
    "C0 00 00 4F";
constexpr std::string_view kDaikin2Frame =
    "11 DA 27 00 01 00 C0 70 08 0C 80 04 B0 16 24 00 00 BE D0 53 11 DA 27 00 00 08 00 00 A0 00 00 "
    "06 60 00 00 C1 80 60 C1";

// Frames as real remotes sent them (a Gree YAPOF, a Black & Decker portable
// of the TCL112 kind, a COTech portable of Midea's, an Electra remote, a
// Hisense unit's DG11J1 remote, a Kelon AS-24HR4SQJUL's, a Chigo
// CS-21H3A's of Neoclima's kind), frames built from
// the documented layout (the usual state of Carrier64, Trotec, Trotec3550,
// SanyoAc, ArgoWREM3, VestelAc, Rhoss, Airton, TechnibelAc), and each with one bit changed.
TEST(AirConditioner, ChecksumsOfRealFrames) {
    const struct {
        std::string_view protocol;
        std::string_view bytes;
        std::size_t checked;  // a byte the checksum covers (Fujitsu's starts at byte 7)
        std::uint8_t bit;     // and a bit of it (Gree's covers low nibbles of bytes 0-3)
    } frames[] = {
        {"Gree", "7B 09 20 50 10 40 00 30", 1, 0x01},
        {"TCL112", "23 CB 26 01 00 24 03 09 00 00 00 00 C8 0D", 1, 0x10},
        {"Midea", "A1 98 40 FF FF 46 5E 67 BF 00 00 B9", 1, 0x10},
        {"Fujitsu", "14 63 00 10 10 FE 09 30 60 01 00 00 00 00 20 4F", 8, 0x10},
        {"Electra", "C3 47 E6 25 20 00 20 00 00 20 00 05 7A", 1, 0x01},
        {"Whirlpool", "83 06 04 02 00 00 80 00 00 00 00 00 00 86 00 01 00 00 08 00 09", 3, 0x10},
        {"Whirlpool", "83 06 04 02 00 00 80 00 00 00 00 00 00 86 00 01 00 00 08 00 09", 16, 0x02},
        {"Kelon168", "83 06 04 52 00 00 83 34 00 00 0C 80 19 74 00 01 00 00 00 00 01", 12, 0x01},
        {"Carrier64", "84 55 2A 2C 00 00 90 10", 6, 0x10},
        {"Trotec", "12 34 28 07 00 00 00 00 2F", 3, 0x01},
        {"Trotec3550", "55 60 00 0D 00 00 10 88 5A", 3, 0x01},
        {"SanyoAc", "6A 74 00 00 20 80 00 00 25", 4, 0x01},
        {"ArgoWREM3", "0B 35 10 08 C0 18", 2, 0x04},
        {"VestelAc", "01 12 FF 01 80 11 F0", 4, 0x01},
        {"Neoclima", "00 00 00 00 00 00 00 1A 00 27 A5 E6", 9, 0x01},
        {"Rhoss", "AA 05 60 00 20 80 54 00 00 00 00 03", 1, 0x01},
        {"Airton", "D3 11 09 08 00 04 AA", 3, 0x01},
        {"TechnibelAc", "18 01 01 14 00 00 EA", 3, 0x01},
        // A Samsung AR13TYHZCWKN at 24 °C; the "on" frame of its remote; a
        // Toshiba RAS-13SKV2E.
        {"SamsungAC", "02 92 0F 00 00 00 F0 01 02 CF 71 80 11 F0", 11, 0x10},
        {"SamsungAC168", "02 92 0F 00 00 00 F0 01 D2 0F 00 00 00 00 01 E2 BE 71 90 11 F0", 4, 0x01},
        {"ToshibaAC", "F2 0D 03 FC 01 60 01 00 60", 5, 0x10},
        // A Hitachi RAK35 remote's off key; a RAK-18QH8's.
        {"HitachiAC",
         "01 10 30 40 BF 01 FE 11 12 03 02 32 00 01 06 07 00 00 00 00 00 00 00 80 01 0C 00 0A", 11,
         0x02},
        {"HitachiAC296",
         "01 10 00 40 BF FF 00 CC 33 92 6D 13 EC 5C A3 00 FF 00 FF 00 FF 00 FF 00 FF 56 A9 E1 1E "
         "00 "
         "FF 00 FF 00 FF 03 FC",
         13, 0x04},
        // A Haier AS18GD3HRA's off key.
        {"HaierACYRW02", "A6 80 00 00 00 20 00 80 00 00 00 00 05 CB", 1, 0x10},
        // A Sharp CV-P10MX's off key; a Tosot T24H-ILF's (a Kelvinator
        // message: the second block's sum is checked too).
        {"SharpAC", "AA 5A CF 10 DB 21 22 00 08 80 00 F4 21", 4, 0x01},
        {"Kelvinator", "01 07 20 50 00 20 00 40 01 07 20 70 00 00 00 20", 9, 0x01},
        // An LG remote's power key (28 bits: the last byte's low nibble is
        // not sent).
        {"LGAC", "88 00 94 D0", 2, 0x10},
        // Daikin's usual frames as their remotes' documented reset state
        // gives them (a sum closing every section), a bit changed in the
        // first section and in the last.
        {"Daikin", kDaikin280, 4, 0x01},
        {"Daikin", kDaikin280, 22, 0x02},
        {"Daikin2", kDaikin2Frame, 13, 0x04},
        {"Daikin2", kDaikin2Frame, 26, 0x04},
        {"Daikin216",
         "11 DA 27 F0 00 00 00 02 11 DA 27 00 00 00 00 00 00 00 00 00 00 00 00 C0 00 00 D2", 3,
         0x01},
        {"Daikin160", "11 DA 27 F0 0D 00 0F 11 DA 27 00 D3 30 11 00 00 1E 0A 08 56", 16, 0x02},
        {"Daikin176", "11 DA 17 18 04 00 1E 11 DA 17 18 00 73 00 20 00 00 00 16 00 20 E3", 4, 0x01},
        {"Daikin152", "11 DA 27 00 00 00 00 00 00 00 00 00 00 00 00 C5 00 00 D7", 6, 0x02},
        // Nibble sums: Daikin64's documented known-good frame, Daikin128's reset state.
        {"Daikin64", "16 42 20 07 16 16 16 7C", 3, 0x01},
        {"Daikin128", "16 00 00 00 00 00 00 B4 A1 00 00 00 00 00 00 0B", 2, 0x01},
        {"Daikin128", "16 00 00 00 00 00 00 B4 A1 00 00 00 00 00 00 0B", 9, 0x10},
        // Mitsubishi Electric's documented known-good frame; the 136-bit
        // reset state (bytes 5-10, then inverted); Mitsubishi Heavy's reset
        // states (byte pairs).
        {"MitsubishiAC", "23 CB 26 01 00 20 08 06 30 45 67 00 00 00 00 00 00 1F", 9, 0x02},
        {"Mitsubishi136", "23 CB 26 21 00 40 C2 C7 04 00 00 BF 3D 38 FB FF FF", 6, 0x10},
        {"MitsubishiHeavy88", "AD 51 3C D9 26 00 FF 00 FF 00 FF", 9, 0x10},
        // Panasonic's documented known-good state, 0xF4 + the sum of the
        // other bytes closing it.
        {"PanasonicAC",
         "02 20 E0 04 00 00 00 06 02 20 E0 04 00 00 00 80 00 00 00 0E E0 00 00 81 00 00 F5", 15,
         0x01},
        {"MitsubishiHeavy152", "AD 51 3C E5 1A 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 80 7F", 13,
         0x04},
        // Mitsubishi112's reset state, closed by its sum; Argo WREM2's
        // usual state (cool, 24 degrees), 2 + the sum across its last bytes.
        {"Mitsubishi112", "23 CB 26 01 00 24 03 0B 10 00 00 00 30 87", 8, 0x01},
        {"ArgoWREM2", "AC F5 00 05 00 00 00 00 00 20 22 03", 3, 0x01},
        // HitachiAC1's documented known-good state (read least significant
        // bit first); Panasonic's 32-bit known-good state, each byte and
        // block doubled (a copy changed).
        {"HitachiAC1", "4D 75 B2 89 0F 87 25 00 00 00 00 86 24", 6, 0x02},
        {"PanasonicAC32", "F1 F1 0A 0A F1 F1 0A 0A FC FC 36 36 FC FC 36 36", 5, 0x01},
        // Corona's documented example; Amcor's and SanyoAc88's reset states.
        {"CoronaAc", "28 61 3D 19 E6 37 C8 28 61 6D FF 00 FF 00 28 61 CD FF 00 FF 00", 3, 0x01},
        {"Amcor", "01 45 32 00 00 00 00 0F", 1, 0x01},
        {"Voltas", "33 28 00 17 3B 3B 3B 11 00 CB", 3, 0x01},
        {"Delonghi", "53 01 00 00 00 00 00 54", 1, 0x01},
        // Goodweather: cool, 16 °C, fan auto, the temperature-down key (3).
        {"Goodweather", "00 FF 00 FF 03 FC 1A E5 20 DF D5 2A", 8, 0x01},
        {"Truma", "81 E7 E6 FF FF FF 50", 2, 0x01},
        // York's documented known-good state (its CRC-16 F5 F2).
        {"York", "08 10 07 02 40 08 03 18 01 60 00 00 00 00 EC F5 F2", 9, 0x04},
        {"Mirage", "56 74 00 00 20 00 00 00 C0 00 00 00 00 00 24", 1, 0x01},
        {"Bosch144", "B2 4D 1F E0 C8 37 B2 4D 1F E0 C8 37 D5 65 00 00 00 3A", 13, 0x01},
        {"SanyoAc88",
         "AA 55 A0 16 00 00 00 01 00 00 10 AA 55 A0 16 00 00 00 01 00 00 10 AA 55 A0 16 00 00 00 "
         "01 00 00 10",
         13, 0x01},
    };
    for (const auto& f : frames) {
        const AcRow* row = aircon_row(f.protocol);
        ASSERT_NE(row, nullptr);
        auto bytes = parse_bytes(f.bytes);
        EXPECT_TRUE(aircon_checks_pass(*row, bytes)) << f.protocol;
        auto changed = bytes;
        changed[f.checked] ^= f.bit;
        EXPECT_FALSE(aircon_checks_pass(*row, changed)) << f.protocol;
        changed = bytes;
        changed.back() ^= 0x10;
        EXPECT_FALSE(aircon_checks_pass(*row, changed)) << f.protocol;
    }
}

// A frame whose checksum fails keeps its name, flagged, with no state; it is
// never read as a good frame.
TEST(AirConditioner, AFailedChecksumFlagsTheFrame) {
    const struct {
        std::string_view protocol;
        int byte;  // the byte whose bits are flipped
        std::uint8_t bits;
        int also = -1;  // a second byte flipped alike (to keep a sum or XOR right)
    } cases[] = {{"Gree", 1, 0x01},
                 {"Gree", 7, 0x10},
                 {"TCL112", 7, 0x10},
                 {"TCL112", 13, 0x01},
                 {"Mitsubishi112", 7, 0x10},
                 {"Mitsubishi112", 13, 0x01},
                 {"ArgoWREM2", 9, 0x20},
                 {"ArgoWREM2", 10, 0x04},  // the sum's low bit
                 {"Midea", 1, 0x10},
                 {"Midea", 8, 0x01},
                 {"Fujitsu", 9, 0x02},
                 {"Fujitsu", 15, 0x80},
                 {"Electra", 3, 0x01},
                 {"Electra", 12, 0x80},
                 {"Whirlpool", 5, 0x01},
                 {"Whirlpool", 16, 0x04},
                 {"Kelon168", 12, 0x01},
                 {"Carrier64", 5, 0x01},
                 {"Carrier64", 2, 0x01},
                 {"Trotec", 4, 0x01},
                 {"Trotec3550", 2, 0x01},
                 {"SanyoAc", 1, 0x01},
                 {"ArgoWREM3", 2, 0x01},
                 {"VestelAc", 3, 0x02},
                 {"VestelAc", 1, 0x10},
                 {"Neoclima", 9, 0x01},
                 {"Rhoss", 4, 0x02},
                 {"Airton", 2, 0x10},
                 {"TechnibelAc", 3, 0x02},
                 // Each section's own sum: a bit in the first, in a checksum
                 // byte, in the last.
                 {"Daikin", 4, 0x01},
                 {"Daikin", 15, 0x80},
                 {"Daikin", 30, 0x02},
                 {"Daikin2", 9, 0x01},
                 {"Daikin2", 38, 0x01},
                 {"Daikin216", 14, 0x02},
                 {"Daikin160", 3, 0x01},
                 {"Daikin160", 16, 0x02},
                 {"Daikin176", 12, 0x01},
                 {"Daikin152", 6, 0x02},
                 {"Daikin200", 3, 0x01},
                 {"Daikin200", 20, 0x01},
                 {"Daikin312", 30, 0x01},
                 {"Daikin128", 7, 0x40},
                 {"Daikin128", 12, 0x01},
                 {"Daikin64", 6, 0x01},
                 {"Daikin64", 7, 0x80},
                 {"MitsubishiAC", 9, 0x01},
                 {"MitsubishiAC", 17, 0x80},
                 {"Mitsubishi136", 6, 0x10},
                 {"Mitsubishi136", 14, 0x01},
                 {"MitsubishiHeavy88", 7, 0x20},
                 {"MitsubishiHeavy88", 10, 0x01},
                 {"MitsubishiHeavy152", 15, 0x40},
                 {"MitsubishiHeavy152", 8, 0x01},
                 {"PanasonicAC", 14, 0x02},
                 {"PanasonicAC", 26, 0x01},
                 {"PanasonicACShort", 13, 0x01},
                 {"SamsungAC", 12, 0x20},     // the second section's sum
                 {"SamsungAC", 3, 0x01},      // the first section's
                 {"SamsungAC168", 10, 0x80},  // the middle section's
                 {"SamsungAC168", 1, 0x10},   // a stored sum nibble
                 {"ToshibaAC", 6, 0x20},      // the XOR
                 {"ToshibaAC", 3, 0x01, 8},   // length and its inverse disagree
                 {"ToshibaAC80", 8, 0x02},
                 {"ToshibaAC56", 5, 0x04},
                 {"HitachiAC", 10, 0x01},
                 {"HitachiAC", 27, 0x80},
                 {"HitachiAC296", 13, 0x04},  // a byte without its inverse
                 {"HitachiAC296", 36, 0x01},
                 {"HitachiAC424", 27, 0x10},
                 {"HitachiAC344", 38, 0x01},
                 {"HitachiAC264", 26, 0x01},
                 {"HaierAC", 1, 0x10},
                 {"HaierAC", 8, 0x01},
                 {"HaierACYRW02", 7, 0x20},
                 {"HaierAC176", 5, 0x20},   // the first sum
                 {"HaierAC176", 20, 0x01},  // the second
                 {"HaierAC176", 21, 0x80},
                 {"HaierAC160", 10, 0x10},
                 {"HaierAC160", 17, 0x01},
                 {"SharpAC", 6, 0x10},
                 {"SharpAC", 12, 0x01},  // the nibble the checksum covers beside
                                         // it
                 {"Kelvinator", 1, 0x01},
                 {"Kelvinator", 12, 0x10},
                 {"LGAC", 2, 0x01},
                 {"LGAC2", 3, 0x10},
                 {"PanasonicAC32", 0, 0x01},   // a byte and its copy differ
                 {"PanasonicAC32", 13, 0x10},  // a block and its repeat
                 {"PanasonicAC32Short", 9, 0x01},
                 {"HitachiAC1", 6, 0x02},
                 {"HitachiAC1", 12, 0x01},
                 {"HitachiAC3", 9, 0x01},  // a byte without its inverse
                 {"HitachiAC3_120", 14, 0x80},
                 {"SanyoAc88", 13, 0x01},  // a copy differs
                 {"SanyoAc88", 32, 0x10},
                 {"CoronaAc", 4, 0x01},  // a byte and its inverse disagree
                 {"CoronaAc", 19, 0x02},
                 {"CoronaAcShort", 6, 0x01},
                 {"Amcor", 2, 0x02},
                 {"Amcor", 7, 0x01},
                 {"Voltas", 3, 0x01},
                 {"Voltas", 9, 0x80},
                 {"Delonghi", 1, 0x02},
                 {"Delonghi", 7, 0x01},
                 {"Goodweather", 7, 0x01},  // a byte and its inverse disagree
                 {"Goodweather", 11, 0x80},
                 {"Truma", 2, 0x01},
                 {"Truma", 6, 0x02},
                 {"York", 9, 0x04},
                 {"York", 15, 0x01},  // the CRC's low byte
                 {"York", 16, 0x80},
                 {"Mirage", 1, 0x01},
                 {"Mirage", 14, 0x01}};
    for (const auto& c : cases) {
        const AcRow* row = aircon_row(c.protocol);
        ASSERT_NE(row, nullptr);
        const bool has_temperature =
            std::any_of(row->fields.begin(), row->fields.end(),
                        [](const AcField& f) { return f.key == "temperature_c"; });
        auto bytes =
            encode_state(*row, has_temperature ? AcState{number("temperature_c", 25)} : AcState{});
        ASSERT_TRUE(bytes.has_value()) << c.protocol;
        (*bytes)[static_cast<std::size_t>(c.byte)] ^= c.bits;
        if (c.also >= 0)
            (*bytes)[static_cast<std::size_t>(c.also)] ^= c.bits;
        const Identification found = identify(aircon_levels(*row, *bytes));
        ASSERT_EQ(found.frames.size(), 1u) << c.protocol << " byte " << c.byte;
        EXPECT_TRUE(names(found.frames[0], c.protocol)) << c.protocol;
        EXPECT_TRUE(found.frames[0].checksum_wrong) << c.protocol << " byte " << c.byte;
        EXPECT_TRUE(found.frames[0].state.empty()) << c.protocol << " byte " << c.byte;
    }
}

TEST(AirConditioner, StatesThatNoFrameCarries) {
    const AcRow* gree = aircon_row("Gree");
    const AcRow* midea = aircon_row("Midea");
    ASSERT_NE(gree, nullptr);
    ASSERT_NE(midea, nullptr);
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 15)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 32)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {number("temperature_c", 24.5)}).has_value());
    EXPECT_FALSE(encode_state(*gree, {choice("mode", "boost")}).has_value());
    EXPECT_FALSE(encode_state(*gree, {flag("econo", true)}).has_value());  // Gree has none
    EXPECT_FALSE(encode_state(*midea, {number("temperature_c", 16)}).has_value());
    EXPECT_TRUE(encode_state(*midea, {number("temperature_c", 17)}).has_value());
}

// Where each long level a row is told by lies in its frame, with its
// nominal length: the pairs before the first section, then the first lead
// (after Daikin's few bits and their space).
std::vector<std::pair<std::size_t, double>> lead_levels(const AcRow& row) {
    std::vector<std::pair<std::size_t, double>> out;
    std::size_t at = row.header.mark > 0 ? 2 : 0;
    for (const Symbol& pair : row.leader) {
        out.emplace_back(at++, pair.mark);
        out.emplace_back(at++, pair.space);
    }
    for (const AcSection& section : row.sections) {
        if (section.lead) {
            out.emplace_back(at, row.lead.mark);
            out.emplace_back(at + 1, row.lead.space);
            break;
        }
        at += static_cast<std::size_t>(section.bytes * 16 + section.tail_bits * 2 + 2);
    }
    return out;
}

// A lead 15 % and 250 us off is still the row's; 25 % off on levels this long
// and 50 % off are not (the windows docs/protocols.md states). Behind a
// header the lead is levels 2 and 3.
TEST(AirConditioner, LeadWindows) {
    for (const AcRow& row : aircon_rows()) {
        const auto bytes = encode_state(row, {});
        ASSERT_TRUE(bytes.has_value()) << row.name;
        const std::vector<double> levels = aircon_levels(row, *bytes);
        for (const auto& [level, nominal] : lead_levels(row)) {
            for (double off : {0.14 * nominal + 240, -(0.14 * nominal + 240), 0.5 * nominal,
                               -0.5 * nominal, 0.25 * nominal + 300}) {
                auto l = levels;
                l[level] += off;
                const Identification found = identify(l);
                bool named = false;
                for (const IdentifiedFrame& f : found.frames)
                    named = named || names(f, row.name);
                const bool inside = std::abs(off) <= 0.15 * nominal + 250;
                // A lead mark cut short is read (a receiver settling) for
                // other rows of 32 bits or more, never for these.
                EXPECT_EQ(named, inside) << row.name << " level " << level << " off " << off;
            }
        }
    }
}

// Frames of every other protocol and noise are not claimed by an
// air-conditioner row; frames of these timings with another layout neither.
TEST(AirConditioner, NeverNamed) {
    auto is_aircon = [](const Identification& found) {
        for (const IdentifiedFrame& f : found.frames)
            if (aircon_row(f.protocol) != nullptr)
                return true;
        return false;
    };
    // Every protocol row's frame (fields small enough for every row).
    int encoded = 0;
    for (const ProtocolRow& row : protocol_rows()) {
        FieldValues fields;
        fields.set(kAddress, row.name == "Coolix" ? 0xB2 : 0x01);
        fields.set(kCommand, 0x01);
        const auto levels = encode_protocol(row.name, fields);
        if (!levels.ok())
            continue;
        ++encoded;
        EXPECT_FALSE(is_aircon(identify(*levels))) << row.name;
    }
    EXPECT_GT(encoded, 40);
    // Noise: levels of random lengths, and random bits behind each row's lead.
    std::uint32_t seed = 99;
    auto next = [&seed](int range) {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int k = 0; k < 300; ++k) {
        std::vector<double> noise;
        for (int i = 0; i < 40 + next(300); ++i)
            noise.push_back(100 + next(5000));
        EXPECT_FALSE(is_aircon(identify(noise))) << k;
    }
    for (const AcRow& row : aircon_rows()) {
        for (int k = 0; k < 100; ++k) {
            std::vector<std::uint8_t> bytes;
            for (const AcSection& s : row.sections)
                for (int b = 0; b < s.bytes; ++b)
                    bytes.push_back(static_cast<std::uint8_t>(next(256)));
            std::vector<double> levels = aircon_levels(row, bytes);
            const Identification found = identify(levels);
            // Random bytes without the row's signature (TCL112, Midea) are
            // not the row's; with it (always for Gree, which has none) their
            // checksum is checked.
            bool signed_bytes = true;
            for (const AcSignature& sig : row.signature)
                signed_bytes = signed_bytes &&
                               (bytes[static_cast<std::size_t>(sig.byte)] & sig.mask) == sig.value;
            for (const IdentifiedFrame& f : found.frames) {
                EXPECT_TRUE(f.protocol != row.name || signed_bytes) << row.name << " " << k;
                if (f.protocol == row.name) {
                    EXPECT_EQ(f.checksum_wrong, !aircon_checks_pass(row, bytes)) << row.name;
                }
            }
        }
    }
    // The right bytes in a frame of another shape: Gree without its
    // connector bits, TCL112 two bits short, Midea with its copy cut off.
    const AcRow* gree = aircon_row("Gree");
    auto g = aircon_levels(*gree, *encode_state(*gree, {}));
    g.erase(g.begin() + 2 + 64, g.begin() + 2 + 70);
    EXPECT_FALSE(is_aircon(identify(g)));
    const AcRow* tcl = aircon_row("TCL112");
    auto t = aircon_levels(*tcl, *encode_state(*tcl, {}));
    t.erase(t.end() - 5, t.end() - 1);
    EXPECT_FALSE(is_aircon(identify(t)));
    const AcRow* midea = aircon_row("Midea");
    auto m = aircon_levels(*midea, *encode_state(*midea, {}));
    m.resize(2 + 96 + 1);
    EXPECT_FALSE(is_aircon(identify(m)));
    // Near misses of Mitsubishi112 and Teco: a Mitsubishi112 frame of
    // message type 2 behind a lead only Mitsubishi112's window takes; a Teco
    // frame whose byte 3 is not 0x50, whose connector bits are 0b110, or
    // whose section is followed 1 ms later by more bits.
    const AcRow* mitsubishi = aircon_row("Mitsubishi112");
    auto type2 = *encode_state(*mitsubishi, {});
    type2[3] = 0x02;
    type2[13] = static_cast<std::uint8_t>(type2[13] + 1);
    auto mt = aircon_levels(*mitsubishi, type2);
    mt[0] = 3950;
    EXPECT_FALSE(is_aircon(identify(mt)));
    const AcRow* teco = aircon_row("Teco");
    auto teco_bytes = *encode_state(*teco, {});
    teco_bytes[3] = 0x51;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*teco, teco_bytes))));
    auto teco_tail = aircon_levels(*teco, *encode_state(*teco, {}));
    teco_tail[2 + 64 + 5] = teco->one_space;  // the third connector bit
    EXPECT_FALSE(is_aircon(identify(teco_tail)));
    auto glued = aircon_levels(*gree, *encode_state(*gree, {}));
    glued[2 + 64 + 6 + 1] = 1000;  // Gree's 20 ms space
    EXPECT_FALSE(is_aircon(identify(glued)));
    // Argo WREM2 near misses: another first byte; a bit set that byte 11
    // keeps clear; a closing mark after the last bit (a frame that ends
    // with a mark is another kind); the frame one bit short.
    const AcRow* argo = aircon_row("ArgoWREM2");
    auto argo_bytes = *encode_state(*argo, {});
    argo_bytes[0] = 0xAD;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*argo, argo_bytes))));
    argo_bytes = *encode_state(*argo, {});
    argo_bytes[11] |= 0x10;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*argo, argo_bytes))));
    auto closed = aircon_levels(*argo, *encode_state(*argo, {}));
    closed.push_back(argo->zero_space);
    closed.push_back(argo->bit_mark);
    EXPECT_FALSE(is_aircon(identify(closed)));
    auto short_argo = aircon_levels(*argo, *encode_state(*argo, {}));
    short_argo.resize(short_argo.size() - 2);
    EXPECT_FALSE(is_aircon(identify(short_argo)));
    // Carrier 128-bit near misses: the second half behind the first half's
    // lead, without the 4.6 ms mark and 6.7 ms space between the halves, or
    // without its closing 4.6 ms mark.
    const AcRow* carrier = aircon_row("CarrierAC128");
    const auto carrier_frame = aircon_levels(*carrier, *encode_state(*carrier, {}));
    const std::size_t second_lead = 2 + 128 + 1 + 1 + 2;
    auto same_lead = carrier_frame;
    same_lead[second_lead] = carrier->lead.mark;
    same_lead[second_lead + 1] = carrier->lead.space;
    EXPECT_FALSE(is_aircon(identify(same_lead)));
    auto no_marker = carrier_frame;
    no_marker.erase(no_marker.begin() + 2 + 128 + 2, no_marker.begin() + second_lead);
    EXPECT_FALSE(is_aircon(identify(no_marker)));
    auto unclosed = carrier_frame;
    unclosed.resize(unclosed.size() - 2);
    EXPECT_FALSE(is_aircon(identify(unclosed)));
    // Electra a byte short.
    const AcRow* electra = aircon_row("Electra");
    auto e = aircon_levels(*electra, *encode_state(*electra, {}));
    e.erase(e.end() - 17, e.end() - 1);
    EXPECT_FALSE(is_aircon(identify(e)));
    // Kelon's 48 bits are Whirlpool's first section: that section cut off
    // after its 8 ms space, or a Kelon frame with a section following that
    // closely, is no Kelon frame.
    const AcRow* whirlpool = aircon_row("Whirlpool");
    auto w = aircon_levels(*whirlpool, *encode_state(*whirlpool, {}));
    w.resize(2 + 96 + 2 + 40);
    EXPECT_FALSE(is_aircon(identify(w)));
    const AcRow* kelon = aircon_row("Kelon");
    auto k = aircon_levels(*kelon, *encode_state(*kelon, {}));
    const auto whole_kelon = k;
    k.push_back(8000);
    k.insert(k.end(), w.begin() + 2, w.begin() + 2 + 20);
    EXPECT_FALSE(is_aircon(identify(k)));
    k = whole_kelon;
    k.push_back(100000);
    k.insert(k.end(), w.begin() + 2, w.begin() + 2 + 20);
    const Identification found = identify(k);
    ASSERT_FALSE(found.frames.empty());
    EXPECT_EQ(found.frames[0].protocol, "Kelon");
    // A Samsung air conditioner's frame: a short mark and an 18 ms space,
    // then sections of Vestel's layout and timing 2.9 ms apart. Its last
    // section alone passes Vestel's checks, but it is no Vestel frame.
    const AcRow* vestel = aircon_row("VestelAc");
    const std::vector<std::uint8_t> first_section = {0x02, 0x92, 0x0F, 0x00, 0x00, 0x00, 0xF0};
    std::vector<double> samsung_frame = {620, 17800};
    for (const auto& section : {first_section, *encode_state(*vestel, {})}) {
        const auto l = aircon_levels(*vestel, section);
        samsung_frame.insert(samsung_frame.end(), l.begin(), l.end());
        samsung_frame.push_back(2900);
    }
    samsung_frame.pop_back();
    for (const IdentifiedFrame& f : identify(samsung_frame).frames)
        EXPECT_NE(f.protocol, "VestelAc");
    // Chigo's other frames (each byte pair a byte and its inverse) in
    // Neoclima's timing.
    const AcRow* neoclima = aircon_row("Neoclima");
    EXPECT_FALSE(is_aircon(
        identify(aircon_levels(*neoclima, parse_bytes("FF 00 FF 00 FD 02 E5 1A D8 27 2A D5")))));
    // Rhoss without its closing 0 bit.
    const AcRow* rhoss = aircon_row("Rhoss");
    auto r = aircon_levels(*rhoss, *encode_state(*rhoss, {}));
    r.erase(r.end() - 3, r.end() - 1);
    EXPECT_FALSE(is_aircon(identify(r)));
    // Trotec3550's timing with another first byte.
    const AcRow* trotec = aircon_row("Trotec3550");
    auto t_bytes = *encode_state(*trotec, {});
    t_bytes[0] = 0x56;
    t_bytes[8] = static_cast<std::uint8_t>(t_bytes[8] + 1);
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*trotec, t_bytes))));
    // Samsung's header and one section alone (its remote's energy key sends
    // that: no row documents it).
    const AcRow* samsung = aircon_row("SamsungAC");
    auto s = aircon_levels(*samsung, *encode_state(*samsung, {}));
    s.resize(2 + 2 + 112 + 1);
    EXPECT_FALSE(is_aircon(identify(s)));
    // A 9-byte Toshiba frame whose length byte says 10 bytes, its inverse
    // and XOR made right; and one cut a byte short.
    const AcRow* toshiba = aircon_row("ToshibaAC");
    auto tb = *encode_state(*toshiba, {});
    tb[2] = 0x04;
    tb[3] = 0xFB;
    tb[8] = 0;
    for (std::size_t k = 0; k < 8; ++k)
        tb[8] ^= tb[k];
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*toshiba, tb))));
    auto tc = aircon_levels(*toshiba, *encode_state(*toshiba, {}));
    tc.erase(tc.end() - 17, tc.end() - 1);
    EXPECT_FALSE(is_aircon(identify(tc)));
    // A 53-byte frame of Hitachi's common timing starting 01 10 30 (the
    // 424-bit row's bytes start 01 10 00), its pairs right; a 296-bit frame a
    // pair short.
    const AcRow* h424 = aircon_row("HitachiAC424");
    auto hb = *encode_state(*h424, {});
    hb[2] = 0x30;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*h424, hb))));
    const AcRow* h296 = aircon_row("HitachiAC296");
    auto hc = aircon_levels(*h296, *encode_state(*h296, {}));
    hc.erase(hc.end() - 33, hc.end() - 1);
    EXPECT_FALSE(is_aircon(identify(hc)));
    // Haier's 22 bytes whose second part does not start B7 (sums right).
    const AcRow* h176 = aircon_row("HaierAC176");
    auto hd = *encode_state(*h176, {});
    hd[14] = 0xB6;
    hd[21] = static_cast<std::uint8_t>(hd[21] - 1);
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*h176, hd))));
    // Sharp's 13 bytes behind another first byte, the checksum right.
    const AcRow* sharp = aircon_row("SharpAC");
    auto sb = *encode_state(*sharp, {});
    sb[0] = 0xAB;
    sb[12] ^= 0x10;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*sharp, sb))));
    // LG's TV remotes send 28 bits of the same timing from another first
    // byte (here 0x20, its nibble sum right); 32 bits from 0x88 are not LG's.
    const AcRow* lg = aircon_row("LGAC");
    auto lb = *encode_state(*lg, {});
    lb[0] = 0x20;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*lg, lb))));
    auto l32 = aircon_levels(*lg, *encode_state(*lg, {}));
    l32.insert(l32.end() - 1, {550, 550, 550, 1600, 550, 550, 550, 1600});
    EXPECT_FALSE(is_aircon(identify(l32)));
    // Daikin's three sections without the five bits before them (its last
    // two sections are 8 + 19 bytes like Daikin216's, 11 DA 27 00 42 where
    // that one has 11 DA 27 F0); Daikin152 with four bits; Daikin64 without
    // its closing 4.6 ms mark; Daikin160 with a byte more (nor Daikin176's).
    const auto levels_of = [](std::string_view name) {
        const AcRow* row = aircon_row(name);
        return aircon_levels(*row, *encode_state(*row, {}));
    };
    // Panasonic's frame with Daikin216's 29 ms between its sections (the
    // same timing, 10 ms there), and Daikin216's with Panasonic's 10 ms.
    auto p = levels_of("PanasonicAC");
    p[2 + 128 + 1] = 29650;
    EXPECT_FALSE(is_aircon(identify(p)));
    auto d216 = levels_of("Daikin216");
    d216[2 + 128 + 1] = 10000;
    EXPECT_FALSE(is_aircon(identify(d216)));
    auto d = levels_of("Daikin");
    d.erase(d.begin(), d.begin() + 12);
    EXPECT_FALSE(is_aircon(identify(d)));
    auto d152 = levels_of("Daikin152");
    d152.erase(d152.begin(), d152.begin() + 2);
    EXPECT_FALSE(is_aircon(identify(d152)));
    auto d64 = levels_of("Daikin64");
    d64.resize(d64.size() - 2);
    EXPECT_FALSE(is_aircon(identify(d64)));
    auto d160 = levels_of("Daikin160");
    const std::vector<double> last_byte(d160.end() - 17, d160.end() - 1);
    d160.insert(d160.end() - 1, last_byte.begin(), last_byte.end());
    EXPECT_FALSE(is_aircon(identify(d160)));
    // Panasonic's 32-bit frame's first section alone (the capture ending
    // after its closing mark), and its 16-bit frame with two blocks, not
    // three.
    auto p32 = levels_of("PanasonicAC32");
    p32.resize(2 + 64 + 2 + 64 + 2 + 1);
    EXPECT_FALSE(is_aircon(identify(p32)));
    auto p16 = levels_of("PanasonicAC32Short");
    p16.erase(p16.begin() + 2 + 64 + 2, p16.begin() + 2 + 64 + 2 + 66);
    EXPECT_FALSE(is_aircon(identify(p16)));
    // HitachiAC1's 13 bytes from another first byte (its nibble sum right);
    // HitachiAC3's 27 bytes a pair short (no length of its).
    const AcRow* h1 = aircon_row("HitachiAC1");
    auto h1b = *encode_state(*h1, {});
    h1b[0] = 0x4C;
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*h1, h1b))));
    auto h3 = levels_of("HitachiAC3");
    h3.erase(h3.end() - 33, h3.end() - 1);
    EXPECT_FALSE(is_aircon(identify(h3)));
    // SanyoAc88 sent once, or twice (it sends three copies); Corona's
    // settings section alone (not its short frame, whose section is named
    // 9D); Amcor's frame closed by a bit's mark, not its 1.9 ms one.
    auto sanyo = levels_of("SanyoAc88");
    sanyo.resize(2 + 176 + 1);
    EXPECT_FALSE(is_aircon(identify(sanyo)));
    sanyo = levels_of("SanyoAc88");
    sanyo.resize(2 * (2 + 176 + 1) + 1);
    sanyo.back() = 500;
    EXPECT_FALSE(is_aircon(identify(sanyo)));
    auto corona = levels_of("CoronaAc");
    corona.resize(2 + 112 + 1);
    EXPECT_FALSE(is_aircon(identify(corona)));
    auto amcor = levels_of("Amcor");
    amcor.back() = 600;
    EXPECT_FALSE(is_aircon(identify(amcor)));
    // Voltas's frame (it has no lead) right after a 5 ms space, as inside
    // another frame, or followed by more bits 8 ms later.
    auto voltas = levels_of("Voltas");
    auto inside = std::vector<double>{560, 5000};
    inside.insert(inside.end(), voltas.begin(), voltas.end());
    EXPECT_FALSE(is_aircon(identify(inside)));
    voltas.insert(voltas.end(), {8000, 1026, 554, 1026, 2553, 1026});
    EXPECT_FALSE(is_aircon(identify(voltas)));
    // Bosch144's two Coolix-like sections without the third.
    auto bosch = levels_of("Bosch144");
    bosch.resize(2 * (2 + 96 + 2) - 1);
    for (const IdentifiedFrame& f : identify(bosch).frames)
        EXPECT_NE(f.protocol, "Bosch144");
    // Nor a whole one whose third section fails its sum: its first two
    // sections are read as the Coolix frames they are.
    const AcRow* bosch_row = aircon_row("Bosch144");
    auto bad_bosch = *encode_state(*bosch_row, {});
    bad_bosch[17] ^= 0x01;
    const Identification bosch_found = identify(aircon_levels(*bosch_row, bad_bosch));
    ASSERT_FALSE(bosch_found.frames.empty());
    for (const IdentifiedFrame& f : bosch_found.frames)
        EXPECT_TRUE(f.protocol != "Bosch144" || f.checksum_wrong);
    EXPECT_EQ(bosch_found.frames[0].protocol, "Coolix");
    // 64 bits under Delonghi's lead that are not its frame: another first
    // byte, or bit 22 set (sums right): never a "Delonghi, checksum wrong".
    const AcRow* delonghi = aircon_row("Delonghi");
    for (const auto& [byte, value] :
         std::vector<std::pair<std::size_t, std::uint8_t>>{{0, 0x52}, {2, 0x40}}) {
        auto db = *encode_state(*delonghi, {});
        db[byte] = value;
        db[7] = 0;
        for (std::size_t k = 0; k < 7; ++k)
            db[7] = static_cast<std::uint8_t>(db[7] + db[k]);
        EXPECT_FALSE(is_aircon(identify(aircon_levels(*delonghi, db)))) << byte;
        db[7] ^= 0x01;
        EXPECT_FALSE(is_aircon(identify(aircon_levels(*delonghi, db)))) << byte;
    }
    // A Neoclima frame with the 7.4 ms space and the mark its remote sends
    // after it has Goodweather's shape (the same timing, the other bit sense):
    // it stays Neoclima, never a Goodweather frame whose pairs fail.
    auto neo = levels_of("Neoclima");
    neo.insert(neo.end(), {7400, 537});
    const Identification neo_found = identify(neo);
    ASSERT_FALSE(neo_found.frames.empty());
    EXPECT_EQ(neo_found.frames[0].protocol, "Neoclima");
    EXPECT_FALSE(neo_found.frames[0].checksum_wrong);
    // Truma's bits (told by their marks) without the 20 ms mark before them.
    auto truma = levels_of("Truma");
    truma.erase(truma.begin(), truma.begin() + 2);
    EXPECT_FALSE(is_aircon(identify(truma)));
    // York's 17 bytes from another first byte (their CRC-16 right).
    const AcRow* york = aircon_row("York");
    auto yb = *encode_state(*york, {});
    yb[0] = 0x09;
    unsigned crc = 0;
    for (std::size_t k = 0; k < 14; ++k) {
        crc ^= yb[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xA001U : crc >> 1;
    }
    yb[15] = static_cast<std::uint8_t>(crc & 0xFFU);
    yb[16] = static_cast<std::uint8_t>(crc >> 8);
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*york, yb))));
    // Mirage's 15 bytes from another first byte (the nibble sum right).
    const AcRow* mirage = aircon_row("Mirage");
    auto mb = *encode_state(*mirage, {});
    mb[0] = 0x57;
    mb[14] = static_cast<std::uint8_t>(mb[14] + 1);
    EXPECT_FALSE(is_aircon(identify(aircon_levels(*mirage, mb))));
    // MitsubishiAC, MitsubishiHeavy152 and PanasonicAC a byte short.
    for (std::string_view name : {"MitsubishiAC", "MitsubishiHeavy152", "PanasonicAC"}) {
        auto cut = levels_of(name);
        cut.erase(cut.end() - 17, cut.end() - 1);
        EXPECT_FALSE(is_aircon(identify(cut))) << name;
    }
}

// A Kelvinator message is two Gree-like blocks 40 ms apart, the second
// marked 0x7? in its byte 3: named Kelvinator, not Gree. A Gree frame sent
// twice 40 ms apart stays two Gree frames.
TEST(AirConditioner, KelvinatorIsToldFromGree) {
    const AcRow* kelvinator = aircon_row("Kelvinator");
    const AcRow* gree = aircon_row("Gree");
    ASSERT_NE(kelvinator, nullptr);
    ASSERT_NE(gree, nullptr);
    const auto k = aircon_levels(*kelvinator, *encode_state(*kelvinator, {}));
    const Identification one = identify(k);
    ASSERT_EQ(one.frames.size(), 1u);
    EXPECT_EQ(one.frames[0].protocol, "Kelvinator");
    EXPECT_FALSE(one.frames[0].checksum_wrong);
    auto g = aircon_levels(*gree, *encode_state(*gree, {number("temperature_c", 25)}));
    std::vector<double> twice = g;
    twice.push_back(40000);
    twice.insert(twice.end(), g.begin(), g.end());
    const Identification two = identify(twice);
    ASSERT_EQ(two.frames.size(), 2u);
    EXPECT_EQ(two.frames[0].protocol, "Gree");
    EXPECT_EQ(two.frames[1].protocol, "Gree");
}

// A header mark that a receiver lost or cut short leaves the frame readable
// from its first lead; a header present belongs to the frame.
TEST(AirConditioner, AFrameWithoutItsHeaderIsStillRead) {
    const AcRow* samsung = aircon_row("SamsungAC");
    ASSERT_NE(samsung, nullptr);
    const auto levels = aircon_levels(*samsung, *encode_state(*samsung, {}));
    const struct {
        const char* name;
        std::vector<double> levels;
        int first_level;
    } cases[] = {
        {"header", levels, 0},
        {"header mark cut to 250 us",
         [&] {
             auto l = levels;
             l[0] = 250;
             return l;
         }(),
         2},
        {"no header", std::vector<double>(levels.begin() + 2, levels.end()), 0},
    };
    for (const auto& c : cases) {
        const Identification found = identify(c.levels);
        ASSERT_EQ(found.frames.size(), 1u) << c.name;
        EXPECT_EQ(found.frames[0].protocol, "SamsungAC") << c.name;
        EXPECT_FALSE(found.frames[0].checksum_wrong) << c.name;
        EXPECT_EQ(found.frames[0].first_level, c.first_level) << c.name;
        EXPECT_EQ(found.frames[0].first_level + found.frames[0].level_count,
                  static_cast<int>(c.levels.size()))
            << c.name;
    }
}

// Where two rows read the same levels and nothing in the frame tells them
// apart, the answer names both (the older row first) and gives the values
// both read alike; a lead only one row's window takes names that row alone.
TEST(AirConditioner, AFrameTwoRowsReadNamesBoth) {
    const AcRow* tcl = aircon_row("TCL112");
    const AcRow* mitsubishi = aircon_row("Mitsubishi112");
    const AcRow* teco = aircon_row("Teco");
    const AcRow* gree = aircon_row("Gree");
    ASSERT_TRUE(tcl != nullptr && mitsubishi != nullptr && teco != nullptr && gree != nullptr);
    const AcState cool24_fan_low = {flag("power", true), choice("mode", "cool"),
                                    number("temperature_c", 24), choice("fan", "low")};
    const auto tcl_frame = aircon_levels(*tcl, *encode_state(*tcl, cool24_fan_low));
    const auto mitsubishi_frame =
        aircon_levels(*mitsubishi, *encode_state(*mitsubishi, cool24_fan_low));
    auto with_lead = [](std::vector<double> l, double mark) {
        l[0] = mark;
        return l;
    };
    auto broken = *encode_state(*tcl, cool24_fan_low);
    broken[7] ^= 0x01;
    const struct {
        const char* name;
        std::vector<double> levels;
        std::string_view protocol;
        std::vector<std::string_view> also;
        bool checksum_wrong = false;
    } cases[] = {
        {"TCL112", tcl_frame, "TCL112", {"Mitsubishi112"}},
        {"Mitsubishi112", mitsubishi_frame, "TCL112", {"Mitsubishi112"}},
        {"Mitsubishi112, 3.95 ms lead", with_lead(mitsubishi_frame, 3950), "Mitsubishi112", {}},
        {"TCL112, 2.5 ms lead", with_lead(tcl_frame, 2500), "TCL112", {}},
        {"TCL112, checksum wrong", aircon_levels(*tcl, broken), "TCL112", {"Mitsubishi112"}, true},
        {"Teco", aircon_levels(*teco, *encode_state(*teco, {})), "Teco", {"Gree"}},
        {"Gree", aircon_levels(*gree, *encode_state(*gree, {})), "Gree", {}},
    };
    for (const auto& c : cases) {
        const Identification found = identify(c.levels);
        ASSERT_EQ(found.frames.size(), 1u) << c.name;
        const IdentifiedFrame& f = found.frames[0];
        EXPECT_EQ(f.protocol, c.protocol) << c.name;
        EXPECT_EQ(f.also, c.also) << c.name;
        EXPECT_EQ(f.checksum_wrong, c.checksum_wrong) << c.name;
    }
    // TCL112 reads the fan bits 2 as low, Mitsubishi112 as min: the fan is
    // left out, the values both read alike are given.
    const IdentifiedFrame twin = identify(tcl_frame).frames.at(0);
    ASSERT_NE(find(twin.state, "power"), nullptr);
    EXPECT_EQ(find(twin.state, "mode")->choice, "cool");
    EXPECT_EQ(find(twin.state, "temperature_c")->number, 24);
    EXPECT_EQ(find(twin.state, "fan"), nullptr);
    // Alone, each row gives its own reading (TCL112's half degrees too).
    const IdentifiedFrame alone = identify(with_lead(mitsubishi_frame, 3950)).frames.at(0);
    EXPECT_EQ(find(alone.state, "fan")->choice, "low");
    const auto half = aircon_levels(*tcl, *encode_state(*tcl, {number("temperature_c", 23.5)}));
    const IdentifiedFrame tcl_alone = identify(with_lead(half, 2500)).frames.at(0);
    EXPECT_EQ(find(tcl_alone.state, "temperature_c")->number, 23.5);
    EXPECT_EQ(find(identify(half).frames.at(0).state, "temperature_c"), nullptr);
}

// Remotes send the frame twice: the second is a repeat of the first.
TEST(AirConditioner, TheSameFrameAgainIsARepeat) {
    const AcRow* tcl = aircon_row("TCL112");
    const auto levels = aircon_levels(*tcl, *encode_state(*tcl, {number("temperature_c", 20)}));
    std::vector<double> twice = levels;
    twice.push_back(40000);
    twice.insert(twice.end(), levels.begin(), levels.end());
    const Identification found = identify(twice);
    ASSERT_EQ(found.frames.size(), 2u);
    EXPECT_FALSE(found.frames[0].repeat);
    EXPECT_TRUE(found.frames[1].repeat);
    EXPECT_EQ(found.frames[1].first_level, static_cast<int>(levels.size()) + 1);
}

}  // namespace
}  // namespace lumivex::protocols
