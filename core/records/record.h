// The record of one judged capture or one unit verdict, as the production line
// keeps it: who tested, where, when, which unit, against which test file and
// limits, what was measured and what the verdict was. Records are plain data;
// stores (records/record_store.h) keep them and CSV (records/record_csv.h)
// carries them to other systems.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/result.h"
#include "core/text/words.h"

namespace lumivex {

// --- errors of the records subsystem
struct RecordError {
    enum class Code {
        SerialControlCharacter,  // a control character inside the serial number
        SerialNotUtf8,
        SerialTooLong,
        SerialMissing,    // the station requires a serial and none was given
        CannotOpen,       // the database file cannot be opened or created
        NotADatabase,     // the file exists but is not a database of ours
        ReadOnly,         // the database or its folder cannot be written
        DiskFull,         // the disk (or the database's size limit) is full
        Busy,             // another program holds the database locked
        FileMoved,        // the file at the path is no longer the one open (moved or deleted)
        SpillUnreadable,  // the records left waiting at the last exit cannot be read
        StorageFailed,    // any other failure of the local database
        ServerUnreachable,
        LoginRefused,
        ServerFailed,      // the server answered with an error
        CsvHeader,         // the CSV's header is not the records header
        BadField,          // a field of a CSV row or database row cannot be read
        BadDate,           // a date given on the command line cannot be read
        NoSchema,          // the server has no records tables of this program's version
        NoConnectionSlot,  // the server (or its pooler) has no free connection right now
        RecordRefused,     // the server refuses this record's content (it is set aside)
        Cancelled,         // the user cancelled the reading or writing
    };
    Code code;
    std::string where;   // the file, server or text concerned
    int line = 0;        // CSV line (1-based) or character position (serial)
    std::string item;    // the CSV column
    std::string detail;  // the reason given by the system or library
    // The error came from reading (export, yield), not from sending: nothing
    // is waiting on this station because of it.
    bool reading = false;
};

std::string describe(const RecordError& error, Language language);

template <class T>
using RecordResult = Result<T, RecordError>;
using RecordStatus = StatusOf<RecordError>;

// --- serial numbers
inline constexpr std::size_t kSerialMaxBytes = 64;

// A serial as typed or scanned: blanks around it and the scanner's final Enter
// (CR, LF) are dropped; a control character left inside (tab, escape, another
// CR...), text that is not UTF-8 or more than 64 bytes is refused. An empty
// serial is accepted unless `required`.
RecordResult<std::string> clean_serial(std::string_view typed, bool required = false);

// --- the record
enum class RecordKind { Capture, Unit };
enum class Verdict { Pass, Fail };

struct KeyRef {
    int number = 0;  // 1..80
    std::string name;
    bool operator==(const KeyRef&) const = default;
};

struct Stamp {
    std::int64_t utc_ms = 0;     // milliseconds since 1970-01-01T00:00:00Z
    int utc_offset_minutes = 0;  // the station's local time minus UTC
    bool operator==(const Stamp&) const = default;
};

// The time now, with the offset of the local time zone at that moment.
Stamp now_stamp();

struct Record {
    std::string id;  // unique across stations (random, 32 hex digits)
    RecordKind kind = RecordKind::Capture;
    Stamp time;
    std::string station;
    std::string operator_name;
    std::string serial;
    std::string test_file;               // the test file's name
    std::string test_file_sha256;        // of its content as read
    std::optional<KeyRef> key_expected;  // the key due in sequence mode
    std::vector<KeyRef> keys_matched;    // passed keys; for a unit, the keys that passed
    Verdict verdict = Verdict::Fail;
    // The judged key's largest level deviation from its learned level, in %
    // of the learned level (signed: a capture slower than learned is
    // positive), and that level's number (1-based). For a capture that
    // matched no key, the closest key's. 0 when nothing was compared.
    double worst_deviation_percent = 0;
    int worst_level = 0;
    std::optional<KeyRef> judged_key;  // the key those two belong to
    double pass_range_percent = 0;
    std::vector<double> levels;        // the capture's durations, µs (none for a unit)
    std::vector<KeyRef> keys_missing;  // unit: keys of the order that never passed

    bool operator==(const Record&) const = default;
};

// 32 random hex digits.
std::string new_record_id();

// --- what every store keeps
// A text field as every store keeps it: PostgreSQL's text cannot hold a NUL
// character and SQLite would keep it, so each NUL becomes U+FFFD. Every other
// byte is kept as it is.
std::string storable_text(std::string_view text);
// The record with storable_text applied to every text field (station,
// operator, serial, test file and its hash, key names). Both stores write
// this, so a record reads back the same from either.
Record storable_record(Record record);

// --- text forms shared by CSV and the databases
std::string_view kind_text(RecordKind kind);
std::optional<RecordKind> kind_from_text(std::string_view text);
std::string_view verdict_text(Verdict verdict);
std::optional<Verdict> verdict_from_text(std::string_view text);

// "2024-05-01T08:30:00.123Z" and "2024-05-01T16:30:00.123+08:00".
std::string utc_text(const Stamp& stamp);
std::string local_text(const Stamp& stamp);
// Reads either form back (a local form gives its offset, Z gives 0).
std::optional<Stamp> stamp_from_text(std::string_view text);
// "YYYY-MM-DD" (midnight UTC) or any form stamp_from_text reads.
std::optional<std::int64_t> since_from_text(std::string_view text);
// The local calendar day of a stamp, "YYYY-MM-DD".
std::string local_day(const Stamp& stamp);

// Keys as "3=VOL+;7=CH 2": '\\', ';' and '=' in names are escaped by '\\'.
std::string keys_text(std::span<const KeyRef> keys);
std::optional<std::vector<KeyRef>> keys_from_text(std::string_view text);
std::string key_text(const std::optional<KeyRef>& key);
std::optional<std::optional<KeyRef>> key_from_text(std::string_view text);

// Durations separated by blanks, each in the shortest form that reads back
// to the same double.
std::string levels_text(std::span<const double> levels);
std::optional<std::vector<double>> levels_from_text(std::string_view text);
std::string exact_number_text(double value);
std::optional<double> exact_number_from_text(std::string_view text);

// This area's texts, for the index of every text (core/languages/text_index.h).
void add_record_wordings(std::vector<Wording>& into);

}  // namespace lumivex
