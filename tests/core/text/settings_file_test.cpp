/*
 * Tests the settings file, which is read as four lines taken by position. parse_settings turns
 * text, or no text at all, into a SettingsRead; settings_text and default_settings_text write the
 * values back with CRLF endings, and clean_settings_value stops a value from splitting a line. Off
 * Windows, a fixture gives each run a fresh folder. probe_settings_file sorts what lies at the
 * settings path, start_settings decides what to do with it, and a damaged file is moved to a
 * ".bad" neighbour. describe turns notices into words in both languages, and settings_path is
 * checked against a fake environment.
 */
#include "core/text/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "core/text/text_file.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lumivex {
namespace {

// One row per parse: the input text and the expected language flag, pass range, sound line and
// coefficient; what names the row through SCOPED_TRACE when a check fails.
struct ReadCase {
    const char* what;
    const char* text;
    int ui_english;
    const char* pass_range;
    const char* sound;
    const char* coefficient;
};

// The rows show the parse rules. Blanks around values are dropped. The sound line is kept as
// written but upper-cased. The second line's key is not checked, and a pass range is kept only
// when the part after any "=" has a "%": "X=7%" gives "7%", "5%=X" gives "". Lines go by position,
// so swapped lines land in the wrong fields. A missing fourth line gives "20".
TEST(SettingsFile, ReadsFourPositionalLines) {
    const ReadCase cases[] = {
        {"defaults as written", "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n", 1, "20%",
         "SOUND=ON", "20"},
        {"small letters and blanks", " language=0 \r\nPASS_RANGE=35%\r\nsound=off\r\n 17 \r\n", 0,
         "35%", "SOUND=OFF", "17"},
        {"other key before =", "LANGUAGE=1\r\nX=7%\r\nSOUND=ON\r\n20\r\n", 1, "7%", "SOUND=ON",
         "20"},
        {"no % sign", "LANGUAGE=1\r\nPASS_RANGE=35\r\nSOUND=ON\r\n20\r\n", 1, "", "SOUND=ON", "20"},
        {"% before =", "LANGUAGE=1\r\n5%=X\r\nSOUND=ON\r\n20\r\n", 1, "", "SOUND=ON", "20"},
        {"no = at all", "LANGUAGE=1\r\n12%\r\nSOUND=ON\r\n20\r\n", 1, "12%", "SOUND=ON", "20"},
        {"only the language line", "LANGUAGE=0", 0, "", "", "20"},
        {"lines 2 and 3 swapped", "LANGUAGE=1\r\nSOUND=OFF\r\nPASS_RANGE=20%\r\n20\r\n", 1, "",
         "PASS_RANGE=20%", "20"},
        {"LF endings", "LANGUAGE=0\nPASS_RANGE=50%\nSOUND=ON\nabc\n", 0, "50%", "SOUND=ON", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsRead read = parse_settings(std::string_view(c.text));
        // None of these rows asks for defaults to be written, not even the one-line file, since a
        // valid first line is enough.
        EXPECT_FALSE(read.write_defaults);
        EXPECT_EQ(read.ui_english, c.ui_english);
        EXPECT_EQ(read.pass_range, c.pass_range);
        EXPECT_EQ(read.sound, c.sound);
        EXPECT_EQ(read.coefficient, c.coefficient);
    }
}

// Defaults come from no text, an empty text, a language value of 2, or a first line whose key is
// not LANGUAGE; each sets write_defaults and the default values.
TEST(SettingsFile, MissingFileOrDamagedFirstLineGivesDefaults) {
    for (std::optional<std::string_view> text :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
          std::optional<std::string_view>{"LANGUAGE=2\r\nPASS_RANGE=35%\r\n"},
          std::optional<std::string_view>{"LANG=0\r\n"}}) {
        const SettingsRead read = parse_settings(text);
        EXPECT_TRUE(read.write_defaults);
        EXPECT_EQ(read.ui_english, 1);
        EXPECT_EQ(read.pass_range, "20%");
        EXPECT_EQ(read.sound, "SOUND=ON");
        EXPECT_FALSE(read.coefficient) << "the coefficient edit keeps its text";
    }
}

TEST(SettingsFile, WritesFourCrLfLines) {
    // Sound is a flag here, written as ON or OFF, and the coefficient is written exactly, leading
    // blank included.
    EXPECT_EQ(default_settings_text("20"), "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n");
    EXPECT_EQ(settings_text(0, "35%", false, " 7x"),
              "LANGUAGE=0\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n 7x\r\n");
    // An empty pass range is written as the default 20%.
    EXPECT_EQ(settings_text(1, "", true, "20"),
              "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n");
}

// Files as other editors save them read like the plain file.
TEST(SettingsFile, ByteOrderMarksUtf16AndCrOnlyLinesReadLikeThePlainFile) {
    // The UTF-16 copies pair each byte of this ASCII text with a zero byte: after it for
    // little-endian, before it for big-endian, each behind its own mark.
    const std::string plain = "LANGUAGE=0\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n17\r\n";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    for (char c : plain) {
        utf16le += c;
        utf16le += '\0';
        utf16be += '\0';
        utf16be += c;
    }
    const std::string files[] = {
        "\xEF\xBB\xBF" + plain,
        utf16le,
        utf16be,
        "LANGUAGE=0\rPASS_RANGE=35%\rSOUND=OFF\r17\r",
    };
    // text_from_bytes does the decoding, so parse_settings must see the same four values for every
    // form, the CR-only file included.
    for (const std::string& bytes : files) {
        const SettingsRead read = parse_settings(text_from_bytes(bytes));
        EXPECT_FALSE(read.write_defaults) << testing::PrintToString(bytes);
        EXPECT_EQ(read.ui_english, 0);
        EXPECT_EQ(read.pass_range, "35%");
        EXPECT_EQ(read.sound, "SOUND=OFF");
        EXPECT_EQ(read.coefficient, "17");
    }
}

// A value typed or pasted with a line break cannot shift the file's lines.
TEST(SettingsFile, ValuesAreWrittenWithoutLineBreaks) {
    // Control characters, here CR, LF and ESC, are dropped, while a leading blank stays.
    EXPECT_EQ(clean_settings_value("35%\r\nX"), "35%X");
    EXPECT_EQ(clean_settings_value("2\n0\x1B"), "20");
    EXPECT_EQ(clean_settings_value(" 7x"), " 7x");
    // With the breaks removed from the pass range and the coefficient, the sound line stays third
    // and the coefficient fourth, as the parse below confirms.
    const std::string text = settings_text(0, "35%\r\nSOUND=OFF", true, "2\r\n0");
    EXPECT_EQ(text, "LANGUAGE=0\r\nPASS_RANGE=35%SOUND=OFF\r\nSOUND=ON\r\n20\r\n");
    // A value that is only a line break cleans to empty, and so the default 20% is written.
    EXPECT_EQ(settings_text(1, "\r\n", true, "20"),
              "LANGUAGE=1\r\nPASS_RANGE=20%\r\nSOUND=ON\r\n20\r\n");
    const SettingsRead read = parse_settings(text);
    EXPECT_EQ(read.sound, "SOUND=ON");
    EXPECT_EQ(read.coefficient, "20");
}

#if !defined(_WIN32)
// Unlike ScratchFolderTest, the folder name holds the process id, so test processes running at
// once get separate folders; path is the settings file inside it.
class SettingsStartTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumivex-settings-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = dir / "IR_SET.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Binary mode writes the bytes exactly, CR and zero bytes included.
    void write(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string contents(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir;
    std::filesystem::path path;
};

// What start-up finds at the settings path, and what it does: values, the
// damaged file kept beside, defaults written or not, saving allowed or not.
TEST_F(SettingsStartTest, EachKindOfPathHasItsPlan) {
    namespace fs = std::filesystem;
    const std::string good = "LANGUAGE=0\r\nPASS_RANGE=35%\r\nSOUND=OFF\r\n17\r\n";
    // may_save says whether later saves may go to this path; in these cases only non-regular paths
    // forbid it.
    struct Case {
        const char* what;
        std::function<void()> make;
        SettingsFileState state;
        bool write_defaults;
        bool may_save;
        bool kept;  // a .bad file beside with the old content
    };
    // Damaged, empty and oversized files are moved aside and defaults are written. Folders, pipes
    // and links to pipes are left alone and never saved to. A dangling link counts as missing, and
    // a link to a good file is read through.
    const Case cases[] = {
        {"missing", [] {}, SettingsFileState::Missing, true, true, false},
        {"good", [&] { write(path, good); }, SettingsFileState::Read, false, true, false},
        {"random bytes", [&] { write(path, std::string("\x00\x9F\xFFgarbage", 10)); },
         SettingsFileState::Damaged, true, true, true},
        {"empty", [&] { write(path, ""); }, SettingsFileState::Damaged, true, true, true},
        {"too large",
         [&] {
             write(path, good);
             // 200u << 20 is 209715200 bytes, 200 MiB.
             fs::resize_file(path, 200u << 20);  // sparse: costs no disk
         },
         SettingsFileState::TooLarge, true, true, true},
        {"folder", [&] { fs::create_directory(path); }, SettingsFileState::NotRegular, false, false,
         false},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, SettingsFileState::NotRegular,
         false, false, false},
        {"link to a pipe",
         [&] {
             // The link is relative, so it resolves inside dir, next to the pipe.
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             fs::create_symlink("pipe", path);
         },
         SettingsFileState::NotRegular, false, false, false},
        {"link to a good file",
         [&] {
             write(dir / "real.txt", good);
             fs::create_symlink("real.txt", path);
         },
         SettingsFileState::Read, false, true, false},
        {"link to nothing", [&] { fs::create_symlink("real.txt", path); },
         SettingsFileState::Missing, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder; otherwise the previous case's file, link or .bad
        // file would still sit at path and change the probe.
        TearDown();
        SetUp();
        c.make();
        const SettingsFileProbe probe = probe_settings_file(path);
        EXPECT_EQ(probe.state, c.state);
        // The size is taken before start_settings, which may move the file aside; a path that is
        // not a regular file counts as 0.
        const std::uintmax_t size_before = fs::is_regular_file(path) ? fs::file_size(path) : 0;
        const SettingsStart start = start_settings(path);
        EXPECT_EQ(start.write_defaults, c.write_defaults);
        EXPECT_EQ(start.may_save, c.may_save);
        // Only the good file says LANGUAGE=0, so every other case must fall back to the default 1.
        EXPECT_EQ(start.values.ui_english, c.state == SettingsFileState::Read ? 0 : 1);
        // A notice is expected when something was kept aside or the path is not a regular file; a
        // missing file gets none.
        EXPECT_EQ(start.notice.has_value(), c.kept || c.state == SettingsFileState::NotRegular);
        // The .bad name is built from probe.file, the file actually examined; the next test shows
        // that behind a link this is the link's target.
        const fs::path bad = probe.file.string() + ".bad";
        EXPECT_EQ(fs::exists(bad), c.kept);
        if (c.kept) {
            EXPECT_FALSE(fs::exists(probe.file));
            EXPECT_EQ(fs::file_size(bad), size_before);
            EXPECT_EQ(describe(*start.notice, Language::English),
                      "The settings file " + path.string() + " holds no settings; it was kept as " +
                          bad.string() + " and the defaults are used.");
        }
    }
}

// The damaged file stays beside the new one; the defaults go through a link.
TEST_F(SettingsStartTest, ADamagedFileBehindALinkIsKeptAndTheLinkStays) {
    namespace fs = std::filesystem;
    // LANGUAGE=7 is not a valid first line, so start-up treats the target as damaged.
    write(dir / "real.txt", "LANGUAGE=7\r\n");
    fs::create_symlink("real.txt", path);
    const SettingsStart start = start_settings(path);
    ASSERT_TRUE(start.write_defaults);
    // Writing the defaults through the link fills real.txt while the link itself survives.
    ASSERT_TRUE(write_file_atomic(path, default_settings_text("20")));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(contents(dir / "real.txt.bad"), "LANGUAGE=7\r\n");
    EXPECT_EQ(contents(dir / "real.txt"), default_settings_text("20"));
}

TEST_F(SettingsStartTest, AFileThatCannotBeReadIsLeftAsItIs) {
    // The file is made write-only for its owner so it cannot be read, and the folder is opened to
    // others so an unprivileged child can still reach the path.
    write(path, "LANGUAGE=0\r\n");
    ::chmod(path.c_str(), 0200);
    ::chmod(dir.c_str(), 0755);
    // Root reads every file: the start runs in a child that is nobody then.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports only through its exit code and leaves with _exit, so it never returns into
    // the test framework or runs its teardown.
    if (child == 0) {
        // The group must change before the user, since once the user is no longer root the group
        // can no longer be changed; exit code 100 marks a failed switch.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        const SettingsStart start = start_settings(path);
        // Left alone means no defaults written, no saving, and an Unreadable notice.
        const bool left_alone = !start.write_defaults && !start.may_save && start.notice &&
                                start.notice->code == SettingsFileError::Code::Unreadable;
        ::_exit(left_alone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".bad"));
    // 12 bytes is the length of "LANGUAGE=0" plus CRLF, showing the file was not rewritten.
    EXPECT_EQ(std::filesystem::file_size(path), 12u);
}

TEST(SettingsFile, EveryNoticeHasWordsInBothLanguages) {
    using Code = SettingsFileError::Code;
    // Every code must name the file path in both languages, and every code except KeptAside must
    // also carry the reason text.
    for (Code code : {Code::KeptAside, Code::Unreadable, Code::NotRegular, Code::CannotKeep}) {
        const SettingsFileError error{code, "/p/IR_SET.txt", "/p/IR_SET.txt.bad", "why"};
        for (Language language : {Language::English, Language::Chinese}) {
            const std::string words = describe(error, language);
            EXPECT_NE(words.find("/p/IR_SET.txt"), std::string::npos) << words;
            if (code != Code::KeptAside) {
                EXPECT_NE(words.find("why"), std::string::npos) << words;
            }
        }
    }
    // The reason appears in parentheses right after the path.
    EXPECT_EQ(describe(SettingsFileError{Code::NotRegular, "/p/IR_SET.txt", {}, "Is a directory"},
                       Language::English),
              "The settings path /p/IR_SET.txt is not a regular file (Is a directory); the "
              "defaults are used and nothing is saved there.");
}
#endif

// The path comes from LUMIVEX_SETTINGS if it is set, else from XDG_CONFIG_HOME plus lumivex, else
// from HOME/.config/lumivex; the last two are checked only off Windows.
TEST(SettingsFile, PathFromEnvironment) {
    std::map<std::string, std::string> env;
    // The lookup reads the map at each call, so later assignments to env change what settings_path
    // sees.
    const EnvLookup lookup = [&](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    };
    env["HOME"] = "/home/op";
#if !defined(_WIN32)
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/home/op/.config/lumivex/IR_SET.txt"));
    env["XDG_CONFIG_HOME"] = "/cfg";
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/cfg/lumivex/IR_SET.txt"));
#endif
    env["LUMIVEX_SETTINGS"] = "/tmp/t/IR_SET.txt";
    EXPECT_EQ(settings_path(lookup), std::filesystem::path("/tmp/t/IR_SET.txt"));
}

}  // namespace
}  // namespace lumivex
