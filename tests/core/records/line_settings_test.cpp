/*
 * Tests line settings: how they are written to JSON text, read back from text and from a file, and
 * how errors are reported. `full_settings` sets every field to a value other than its default, so
 * a round trip shows each field survives. The text cases cover readable defaults, unknown keys,
 * refusals and the ban on passwords. The file cases cover where `line.json` lives, reading when it
 * is absent, writing and reading back, and a folder that cannot be written.
 */
#include "core/records/line_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/core/records/scratch_folder.h"

namespace lumivex {
namespace {

using Code = LineSettingsError::Code;

// Every flag is true and the strings hold non-ASCII text and embedded quotes, so a round trip also
// exercises JSON escaping.
LineSettings full_settings() {
    LineSettings s;
    s.station = "线3-工位2";
    s.operator_name = "Li \"Wei\"";
    s.serial_required = true;
    s.sequence_mode = true;
    s.fail_on_repeat = true;
    s.target = RecordsTarget::Server;
    s.records_file = "/var/lib/lumivex/line3.sqlite";
    s.server = {"10.0.3.5", 6543, "ir_records", "line3", "line3-service", 3, true};
    return s;
}

TEST(LineSettings, TextReadsBackToTheSameSettings) {
    const LineSettings s = full_settings();
    const auto parsed = parse_line_settings(line_settings_text(s));
    ASSERT_TRUE(parsed) << describe(parsed.failure(), Language::English);
    EXPECT_EQ(parsed->station, s.station);
    EXPECT_EQ(parsed->operator_name, s.operator_name);
    EXPECT_TRUE(parsed->serial_required);
    EXPECT_TRUE(parsed->sequence_mode);
    EXPECT_TRUE(parsed->fail_on_repeat);
    // `fail_on_out_of_order` is never set by `full_settings`, so it must come back as its default,
    // false.
    EXPECT_FALSE(parsed->fail_on_out_of_order);
    EXPECT_EQ(parsed->target, RecordsTarget::Server);
    EXPECT_EQ(parsed->records_file, s.records_file);
    EXPECT_EQ(parsed->server.host, "10.0.3.5");
    EXPECT_EQ(parsed->server.port, 6543);
    EXPECT_EQ(parsed->server.database, "ir_records");
    EXPECT_EQ(parsed->server.user, "line3");
    EXPECT_EQ(parsed->server.service, "line3-service");
    EXPECT_TRUE(parsed->server.through_pooler);
    // Writing the parsed settings again must give the same text byte for byte, so output is stable
    // from one save to the next.
    EXPECT_EQ(line_settings_text(*parsed), line_settings_text(s));
    // The saved text must never contain a password key, even with full server settings.
    EXPECT_EQ(line_settings_text(s).find("password"), std::string::npos);
}

// A partial `server` object only replaces the keys it names: `user` changes while `port` keeps its
// default of 5432. The unknown `colour` key does not cause a failure.
TEST(LineSettings, MissingFieldsKeepTheDefaultsAndUnknownOnesAreIgnored) {
    const auto parsed =
        parse_line_settings(R"({"station": "S1", "colour": "blue", "server": {"user": "u"}})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->station, "S1");
    EXPECT_EQ(parsed->operator_name, "");
    EXPECT_FALSE(parsed->serial_required);
    EXPECT_EQ(parsed->target, RecordsTarget::Station);
    EXPECT_EQ(parsed->server.port, 5432);
    EXPECT_EQ(parsed->server.user, "u");
}

// Text that is not JSON, or whose top level is not an object, gives `NotJson` with an empty item.
// A wrong type or value gives `BadField`, naming the innermost key at fault. A `password` key at
// any depth gives `PasswordInFile`.
TEST(LineSettings, RefusesWhatCannotBeUsed) {
    struct Case {
        const char* text;
        Code code;
        const char* item;
    };
    const Case cases[] = {
        {"", Code::NotJson, ""},
        {"{\"station\": ", Code::NotJson, ""},
        {"[1, 2]", Code::NotJson, ""},
        {R"({"station": 5})", Code::BadField, "station"},
        {R"({"serial_required": "yes"})", Code::BadField, "serial_required"},
        {R"({"records": "cloud"})", Code::BadField, "records"},
        {R"({"server": {"port": 0}})", Code::BadField, "port"},
        {R"({"server": {"port": 70000}})", Code::BadField, "port"},
        {R"({"server": "db.local"})", Code::BadField, "server"},
        {R"({"password": "s3cret"})", Code::PasswordInFile, "password"},
        {R"({"server": {"user": "u", "password": "s3cret"}})", Code::PasswordInFile, "password"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_line_settings(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.failure().code, c.code) << c.text;
        EXPECT_EQ(parsed.failure().item, c.item) << c.text;
    }
}

TEST(LineSettings, DescribeNamesTheFieldInBothLanguages) {
    // The fields are code, where, item and the offending value, as the later checks on `where` and
    // `item` show.
    const LineSettingsError error{Code::BadField, "/x/line.json", "port", "0"};
    const std::string en = describe(error, Language::English);
    const std::string zh = describe(error, Language::Chinese);
    for (const std::string& text : {en, zh}) {
        EXPECT_NE(text.find("/x/line.json"), std::string::npos) << text;
        EXPECT_NE(text.find("(port)"), std::string::npos) << text;
    }
    // The two languages must give different texts, so a fallback to English in the Chinese text
    // would be caught.
    EXPECT_NE(en, zh);
    EXPECT_NE(describe({Code::PasswordInFile, {}, {}, {}}, Language::English).find(".pgpass"),
              std::string::npos);
}

TEST(LineSettings, FileBesideTheSettingsFile) {
    test::ScratchFolder scratch;
    // The settings file sits in the same folder as the file it is given: `IR_SET.txt` maps to
    // `line.json` beside it.
    const auto file = line_settings_path(scratch / "IR_SET.txt");
    EXPECT_EQ(file, scratch / "line.json");

    // A file that does not exist is not an error: it reads as default settings.
    const auto missing = read_line_settings(file);
    ASSERT_TRUE(missing);
    EXPECT_EQ(line_settings_text(*missing), line_settings_text(LineSettings{}));

    ASSERT_TRUE(write_line_settings(file, full_settings()));
    const auto read = read_line_settings(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(line_settings_text(*read), line_settings_text(full_settings()));

    // Overwrites the saved file with a wrong-typed field. The failure must carry the file's path
    // in `where`, so the message can name the file.
    std::ofstream(file) << "{\"station\": 1}";
    const auto damaged = read_line_settings(file);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.failure().code, Code::BadField);
    EXPECT_EQ(damaged.failure().where, file.string());
}

TEST(LineSettings, UnwritableFolderGivesNotSaved) {
    test::ScratchFolder scratch;
    // A plain file stands where a folder is needed, so creating `line.json` under it must fail and
    // report `NotSaved`.
    std::ofstream(scratch / "plain-file") << "x";
    const auto saved = write_line_settings(scratch / "plain-file" / "line.json", LineSettings{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.failure().code, Code::NotSaved);
}

}  // namespace
}  // namespace lumivex
