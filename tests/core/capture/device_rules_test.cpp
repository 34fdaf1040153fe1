/*
 * Checks the capture device rules: how a HID device is named for display, how the capture box is
 * picked out of a list of product strings, the history and error lines, the cleanup of system
 * messages, report-id text, output report sizing, and how DeviceScanner turns device lists into
 * removal and arrival events. Most tests call free functions directly on HidDeviceInfo values
 * built by the device helper. Only the scanner test depends on call order, because each scan is
 * compared with the list kept from the scan before it.
 */
#include "core/capture/device_rules.h"

#include <gtest/gtest.h>

namespace lumivex {
namespace {

// Leaves the second field default-initialised and the path "p" unless given, so each case spells
// out only the ids, product and serial that the naming rules read.
HidDeviceInfo device(std::uint16_t vid, std::uint16_t pid, std::string product,
                     std::string serial = {}, std::string path = "p") {
    return HidDeviceInfo{std::move(path), {}, vid, pid, std::move(product), std::move(serial)};
}

// A non-empty product string is used as it stands, trailing blanks included. An empty one falls
// back to the ids, each as four upper-case hex digits with zero padding (0x00ab becomes 00AB). A
// non-empty serial adds a blank and "(Serial=...)" after either form.
TEST(DeviceDisplayName, ProductStringOrIdsWithSerialAppended) {
    struct Case {
        HidDeviceInfo device;
        std::string name;
    };
    const Case cases[] = {
        {device(0x1209, 0x0001, "Lumivex       "), "Lumivex       "},
        {device(0x046d, 0xc31c, ""), "Device VID=046D PID=C31C"},
        {device(0x0001, 0x00ab, ""), "Device VID=0001 PID=00AB"},
        {device(0x046d, 0xc31c, "", "A1b"), "Device VID=046D PID=C31C (Serial=A1b)"},
        {device(0x1209, 0x0001, "Lumivex       ", "0001"), "Lumivex        (Serial=0001)"},
        // The product string ends at its first NUL.
        {device(1, 2, std::string("Mouse\0junk", 10)), "Mouse"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device_display_name(c.device), c.name);
}

// Only a product string equal to kRecognitionString counts: the seven-letter name followed by
// exactly seven blanks. Six or eight blanks, a leading blank, lower case or a display name with a
// serial all miss.
TEST(FindCaptureBox, OnlyTheExactStringAndTheFirstOfSeveral) {
    const std::string exact(kRecognitionString);
    EXPECT_EQ(exact, "Lumivex" + std::string(7, ' '));
    const std::vector<std::string> none{"Lumivex",
                                        "Lumivex" + std::string(6, ' '),
                                        "Lumivex" + std::string(8, ' '),
                                        " Lumivex      ",
                                        "lumivex       ",
                                        exact + " (Serial=1)"};
    EXPECT_EQ(find_capture_box(none), -1);
    EXPECT_EQ(find_capture_box(std::vector<std::string>{}), -1);
    // There are matches at indexes 1 and 3, and the lower index is returned.
    const std::vector<std::string> two{"Keyboard", exact, "Mouse", exact};
    EXPECT_EQ(find_capture_box(two), 1);
}

// Error lines put the message first and the code last in parentheses, as upper-case hex without
// padding: 13 becomes D and 0x1F stays 1F. The write error's message loses its final full stop and
// CR LF, as system_message_text does. An empty message leaves two blanks between the colon and the
// parentheses.
TEST(HistoryLines, TextsAndUpperCaseHexCodes) {
    EXPECT_EQ(arrival_line(0x046d, 0xc31c), "Device VID=046D PID=C31C");
    EXPECT_EQ(removal_line("Lumivex       "), "Removal of Lumivex       ");
    EXPECT_EQ(read_error_line({5, "Input/output error"}), "READ ERROR: Input/output error (5)");
    EXPECT_EQ(write_error_line({0x1F, "A device attached to the system is not functioning.\r\n"}),
              "WRITE ERROR: A device attached to the system is not functioning (1F)");
    EXPECT_EQ(read_error_line({0xC000009A, ""}), "READ ERROR:  (C000009A)");
    EXPECT_EQ(open_error_line("Lumivex       ", {13, "Permission denied"}),
              "OPEN ERROR: Lumivex       : Permission denied (D)");
}

// Line breaks become blanks, so CR LF gives two blanks. Trailing blanks and full stops are
// trimmed, and inner dots as in v1.2 stay. A 300-byte message is cut to 256 bytes.
TEST(SystemMessageText, CutCleanedAndTrimmed) {
    EXPECT_EQ(system_message_text("The device is not ready. \r\n"), "The device is not ready");
    EXPECT_EQ(system_message_text("Line one\r\nline two."), "Line one  line two");
    EXPECT_EQ(system_message_text("..."), "");
    EXPECT_EQ(system_message_text("v1.2 failed"), "v1.2 failed");
    EXPECT_EQ(system_message_text(std::string(300, 'x')).size(), 256u);
    // A cut inside a multi-byte character drops the whole character.
    const std::string chinese = std::string(255, 'x') + "设备";
    // With 255 ASCII bytes first, the first three-byte character would straddle byte 256, so both
    // characters go and the 255 bytes remain.
    EXPECT_EQ(system_message_text(chinese), std::string(255, 'x'));
}

// Hex digits in either case are read after trimming blanks, and only the low byte is kept: 1FF
// gives 0xFF and 100 gives 0x00. A non-hex digit, a sign, a 0x prefix, the empty string or the
// nine digits 123456789 all give 0, the same as a parsed zero, rather than a low byte.
TEST(ReportId, HexadecimalTextOrZero) {
    struct Case {
        const char* text;
        std::uint8_t id;
    };
    const Case cases[] = {{"", 0},     {"0", 0},      {"1f", 0x1F},  {"1F", 0x1F},
                          {"A", 0x0A}, {"1FF", 0xFF}, {"100", 0x00}, {" 7 ", 0x07},
                          {"G1", 0},   {"-1", 0},     {"0x10", 0},   {"123456789", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_report_id(c.text), c.id) << c.text;
    // report_id_text always writes two upper-case hex digits, zero-padded.
    EXPECT_EQ(report_id_text(0), "00");
    EXPECT_EQ(report_id_text(0xAB), "AB");
    EXPECT_EQ(report_id_text(7), "07");
}

// output_report_bytes copies the OutReport into a buffer of the device's length. A longer length
// pads with zeros (bytes 64..69 here), a shorter one truncates, and 0 gives an empty buffer.
TEST(OutputReport, TakesTheDeviceLengthPaddedWithZeros) {
    OutReport out{};
    out[0] = 0x05;
    out[kOutReportModeByte] = 2;
    out[63] = 0x77;
    const auto longer = output_report_bytes(out, 70);
    ASSERT_EQ(longer.size(), 70u);
    EXPECT_EQ(longer[0], 0x05);
    // Index 9 is kOutReportModeByte, as the tenth byte of the 10-byte result also shows.
    EXPECT_EQ(longer[9], 2);
    EXPECT_EQ(longer[63], 0x77);
    for (std::size_t i = 64; i < 70; ++i)
        EXPECT_EQ(longer[i], 0) << i;
    const auto shorter = output_report_bytes(out, 10);
    EXPECT_EQ(shorter, (std::vector<std::uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_TRUE(output_report_bytes(out, 0).empty());
}

// scan compares the new list with the one it kept. Entries that are gone go into removed, and new
// ones go into arrived in list order. device_change is set only when either is non-empty, except
// on the first scan. devices() then holds the new list in the order given.
TEST(DeviceScanner, RemovalsThenArrivalsAndChangeOnlyWhenSomethingChanged) {
    DeviceScanner scanner;
    // The first scan always reports a change, even with nothing present.
    ScanEvents first = scanner.scan({});
    EXPECT_TRUE(first.device_change);
    EXPECT_TRUE(first.removed.empty());
    EXPECT_TRUE(first.arrived.empty());

    const HidDeviceInfo a = device(1, 1, "A", {}, "a");
    const HidDeviceInfo b = device(2, 2, "B", {}, "b");
    const HidDeviceInfo c = device(3, 3, "C", {}, "c");
    ScanEvents two = scanner.scan({a, b});
    ASSERT_EQ(two.arrived.size(), 2u);
    EXPECT_EQ(two.arrived[0].path, "a");
    EXPECT_EQ(two.arrived[1].path, "b");
    EXPECT_TRUE(two.device_change);

    ScanEvents same = scanner.scan({a, b});
    EXPECT_FALSE(same.device_change);
    EXPECT_TRUE(same.removed.empty() && same.arrived.empty());

    // b stays, a leaves and c arrives, all in one scan.
    ScanEvents swap = scanner.scan({b, c});
    ASSERT_EQ(swap.removed.size(), 1u);
    EXPECT_EQ(swap.removed[0].path, "a");
    ASSERT_EQ(swap.arrived.size(), 1u);
    EXPECT_EQ(swap.arrived[0].path, "c");
    EXPECT_TRUE(swap.device_change);
    ASSERT_EQ(scanner.devices().size(), 2u);
    EXPECT_EQ(scanner.devices()[0].path, "b");

    // The same node plugged in again is another device.
    HidDeviceInfo replugged = c;
    replugged.instance = "0003:1209:0001.0007";
    // replugged differs from c only in its instance, yet c is reported removed and replugged
    // arrived, so the scanner tells devices apart by more than their path.
    ScanEvents again = scanner.scan({b, replugged});
    ASSERT_EQ(again.removed.size(), 1u);
    ASSERT_EQ(again.arrived.size(), 1u);
    EXPECT_EQ(again.arrived[0].instance, "0003:1209:0001.0007");
}

}  // namespace
}  // namespace lumivex
