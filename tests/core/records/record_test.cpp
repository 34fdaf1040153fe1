/*
 * Tests the record building blocks. SHA-256 digests, cleaning of scanned serial numbers, the UTC
 * and local text forms of a timestamp, the escaped text forms of key lists and levels, and record
 * ids are checked. Each text form is checked for an exact read back, and a set of malformed inputs
 * must be refused.
 */
#include "core/records/record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/records/sha256.h"

namespace lumivex {
namespace {

TEST(Sha256, KnownDigestsAcrossThePaddingBoundaries) {
    struct Case {
        std::string bytes;
        const char* digest;
    };
    // SHA-256 pads each message with one byte plus an 8-byte length inside 64-byte blocks. So 55
    // bytes still fits one block, while 56 and 64 bytes need a second, and 119 bytes sits at the
    // same edge one block later. The million-byte case runs over many blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256_hex(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

TEST(Serial, ScannerInputIsCleanedAndControlCharactersAreRefused) {
    struct Case {
        std::string typed;
        std::string serial;  // empty with a code: refused
        std::optional<RecordError::Code> code;
        int position = 0;
    };
    using C = RecordError::Code;
    // Line endings and surrounding spaces are trimmed, while inner spaces are kept. A control
    // character left after trimming, including tab, ESC, an inner CR and DEL, is refused with its
    // 1-based position. An empty scan passes unless a serial is required.
    const Case cases[] = {
        {"SN-0001\r\n", "SN-0001", {}},
        {"  SN 0001 \n", "SN 0001", {}},
        {"序列号-7\r", "序列号-7", {}},
        {"", "", {}},
        {"\r\n", "", {}},
        {"SN\t0001", "", C::SerialControlCharacter, 3},
        {"SN\x1b[A", "", C::SerialControlCharacter, 3},
        {"SN\r0001", "", C::SerialControlCharacter, 3},
        {"\x7f", "", C::SerialControlCharacter, 1},
        {"SN\xff", "", C::SerialNotUtf8},
        {std::string(65, '9'), "", C::SerialTooLong},
    };
    for (const Case& c : cases) {
        const auto cleaned = clean_serial(c.typed);
        if (!c.code) {
            ASSERT_TRUE(cleaned) << c.typed;
            EXPECT_EQ(*cleaned, c.serial);
            continue;
        }
        ASSERT_FALSE(cleaned) << c.typed;
        EXPECT_EQ(cleaned.failure().code, *c.code) << c.typed;
        EXPECT_EQ(cleaned.failure().line, c.position) << c.typed;
    }
    // 64 characters is the longest serial accepted, since 65 was refused above.
    EXPECT_TRUE(clean_serial(std::string(64, '9')));
    // With the required flag, a scan that trims to nothing is `SerialMissing` rather than an empty
    // serial.
    const auto missing = clean_serial(" \r\n", true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().code, RecordError::Code::SerialMissing);
}

TEST(Serial, RefusalIsDescribedWithItsPosition) {
    const auto refused = clean_serial("AB\tC");
    ASSERT_FALSE(refused);
    EXPECT_EQ(describe(refused.failure(), Language::English),
              "The serial number holds a control character (character 3)");
    EXPECT_NE(describe(refused.failure(), Language::Chinese).find("控制字符"), std::string::npos);
}

TEST(Stamp, TextFormsReadBackToTheSameInstantAndOffset) {
    struct Case {
        Stamp stamp;
        const char* utc;
        const char* local;
    };
    const Case cases[] = {
        {{0, 0}, "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000+00:00"},
        {{1714552200123, 480}, "2024-05-01T08:30:00.123Z", "2024-05-01T16:30:00.123+08:00"},
        // Local time on the day before UTC's, with a half-hour zone.
        {{1709251199999, -210}, "2024-02-29T23:59:59.999Z", "2024-02-29T20:29:59.999-03:30"},
        {{1709251200000, 345}, "2024-03-01T00:00:00.000Z", "2024-03-01T05:45:00.000+05:45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utc_text(c.stamp), c.utc);
        EXPECT_EQ(local_text(c.stamp), c.local);
        EXPECT_EQ(stamp_from_text(c.local), c.stamp) << c.local;
        EXPECT_EQ(stamp_from_text(c.utc), (Stamp{c.stamp.utc_ms, 0})) << c.utc;
    }
    // The day follows local time: 23:59 UTC on 29 February is 20:29 that day at -03:30, but
    // already 1 March at +01:00.
    EXPECT_EQ(local_day({1709251199999, -210}), "2024-02-29");
    EXPECT_EQ(local_day({1709251199999, 60}), "2024-03-01");
    // Refused: an impossible date, a space in place of `T`, no zone, hour 24, and an offset
    // without a colon.
    for (const char* bad :
         {"2024-02-30T00:00:00.000Z", "2024-05-01 08:30:00.000Z", "2024-05-01T08:30:00.000",
          "2024-05-01T24:00:00.000Z", "2024-05-01T08:30:00.000+0800", "yesterday"}) {
        EXPECT_FALSE(stamp_from_text(bad)) << bad;
    }
    // A bare day is read as midnight UTC in milliseconds, 8.5 hours before the 08:30 stamp used in
    // other tests.
    EXPECT_EQ(since_from_text("2024-05-01"), 1714521600000);
    EXPECT_FALSE(since_from_text("2024-13-01"));
}

TEST(Stamp, NowCarriesAWholeMinuteOffsetWithinADay) {
    const Stamp now = now_stamp();
    EXPECT_GT(now.utc_ms, 1700000000000);
    // Offsets must stay within ±14 hours.
    EXPECT_LE(std::abs(now.utc_offset_minutes), 14 * 60);
}

TEST(RecordText, KeysAndLevelsReadBackExactly) {
    const std::vector<KeyRef> keys = {{3, "VOL+"}, {7, "a;b=c\\d"}, {80, ""}, {12, "音量 W MAX"}};
    // Backslash escapes `;`, `=` and backslash itself, and an empty name is written as `80=`.
    EXPECT_EQ(keys_text(keys), "3=VOL+;7=a\\;b\\=c\\\\d;80=;12=音量 W MAX");
    EXPECT_EQ(keys_from_text(keys_text(keys)), keys);
    EXPECT_EQ(keys_from_text(""), std::vector<KeyRef>{});
    // Refused: no `=`, a non-numeric key, a trailing separator, a dangling backslash and an
    // unescaped `=`.
    for (const char* bad : {"3", "x=VOL", "3=a;", "3=a\\", "3=a=b"})
        EXPECT_FALSE(keys_from_text(bad)) << bad;
    // `key_from_text` takes exactly one key, so a two-key list is refused.
    EXPECT_FALSE(key_from_text("1=a;2=b"));

    const std::vector<double> levels = {9000, 4500, 562.5, 0.1, 1.0 / 3, 40000.1, 1e-300};
    // Levels are separated by single spaces and must read back exactly, including 1/3 and 1e-300.
    EXPECT_EQ(levels_from_text(levels_text(levels)), levels);
    EXPECT_EQ(levels_text(std::vector<double>{9000, 562.5}), "9000 562.5");
    // Leading or trailing spaces, double spaces, a decimal comma and words are all refused.
    for (const char* bad : {"9000 ", " 9000", "9000  4500", "9,5", "nine"})
        EXPECT_FALSE(levels_from_text(bad)) << bad;
}

// Each id is 32 lowercase hex characters, and 1000 calls in a row must give 1000 distinct ids.
TEST(RecordId, IdsAreHexAndDoNotRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = new_record_id();
        ASSERT_EQ(id.size(), 32u);
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
}

}  // namespace
}  // namespace lumivex
