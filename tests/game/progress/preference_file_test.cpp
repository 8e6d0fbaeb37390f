/*
 * Checks how the preference store keeps typed values in memory and exchanges them with one text
 * line in "a.bin", where key, value and kind are joined by " : " and entries by " ; ". Setters and
 * getters work on a static table that is loaded from the file at first use. Flush writes that
 * table out, and an application event such as quitting makes the last flush durable. Because the
 * table stays loaded, the tests call Forget or Reopen before they expect a changed file to be
 * seen. Later tests swap the file opener to force read failures and truncate the file to imitate a
 * power cut.
 */
#include "game/progress/preference_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "progress_fixture.h"

namespace {

using engine::Log;
using game::PreferenceFile;

class PreferenceFileTest : public progress_testing::ProgressTest {
  protected:
    // Forgets the table so the next use reads the file again.
    static void Reopen() { PreferenceFile::Forget(); }

    // Lists whatever lies in the data directory besides "a.bin", so an empty result means that a
    // flush left no temporary file behind.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dataDir())) {
            std::string name = item.path().filename().string();
            if (name != "a.bin") names.push_back(name);
        }
        return names;
    }
};

TEST_F(PreferenceFileTest, WritesEveryKindInTheFileLayout) {
    PreferenceFile::SetInt("Coins", 250);
    PreferenceFile::SetBool("isTutorialWatched", false);
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(),
              "Coins : 250 : System.Int32 ; isTutorialWatched : False : System.Boolean\n");

    // The second flush keeps the order of first insertion: isTutorialWatched changes from False to
    // True but stays second, and new keys go to the end. One third is written with seven digits,
    // and the separators inside "12:30;x" get a backslash so that they do not end the field.
    PreferenceFile::SetInt("Debt", -42);
    PreferenceFile::SetFloat("MUSIC", 87.5f);
    PreferenceFile::SetFloat("Third", 1.0f / 3.0f);
    PreferenceFile::SetBool("isTutorialWatched", true);
    PreferenceFile::SetString("LastDateAd1", "12:30;x");
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(),
              "Coins : 250 : System.Int32 ; isTutorialWatched : True : System.Boolean ; "
              "Debt : -42 : System.Int32 ; MUSIC : 87.5 : System.Single ; "
              "Third : 0.3333333 : System.Single ; LastDateAd1 : 12\\:30\\;x : System.String\n");
    EXPECT_TRUE(TemporaryFiles().empty());
}

// The entries put separators, backslashes, leading and trailing spaces and empty text into keys
// and values, since each of these could move a field boundary when the line is split again.
TEST_F(PreferenceFileTest, AwkwardKeysAndValuesSurviveAFlushAndReload) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a : b", "x : y"},    {"semi;colon", "v;w"}, {" ; ", " ; "},
        {"back\\slash", "\\"}, {"esc\\:aped", "\\;"}, {"", "empty key"},
        {"trail\\", "lead "},  {"empty value", ""},   {":;:;", ";:;:"},
    };
    for (const auto& [key, value] : entries) PreferenceFile::SetString(key, value);
    PreferenceFile::Flush();
    const std::string text = ReadPrefFile();
    EXPECT_NE(text.find("x \\: y"), std::string::npos);
    EXPECT_NE(text.find("semi\\;colon : v\\;w"), std::string::npos);

    // Without the reopen the checks below would be answered from memory and would say nothing
    // about parsing.
    Reopen();
    Log::Clear();
    for (const auto& [key, value] : entries) {
        // HasKey has to come before GetString, because a getter adds a missing key with its
        // default and would make the key exist.
        EXPECT_TRUE(PreferenceFile::HasKey(key)) << key;
        EXPECT_EQ(PreferenceFile::GetString(key, "missing"), value) << key;
    }
}

// Each line break character turns into one space, so "a\r\nb" becomes "a  b" with two spaces. A
// raw line feed would end the entry line early and lose Coins, which is stored after it.
TEST_F(PreferenceFileTest, LineBreaksInTextCannotSplitTheLine) {
    PreferenceFile::SetString("multi\nline", "a\r\nb");
    PreferenceFile::SetInt("Coins", 7);
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "multi line : a  b : System.String ; Coins : 7 : System.Int32\n");
    Reopen();
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 7);
}

TEST_F(PreferenceFileTest, ACarriageReturnInsideTheLineReadsAsTheSpaceASaveWouldWrite) {
    // Found by the fuzzer: the value held in memory differed from the one the save wrote.
    WritePrefFile("Note : 12\\:30 a\rb : System.String ; Coins : 7 : System.Int32\n");
    Reopen();
    EXPECT_EQ(PreferenceFile::GetString("Note", ""), "12:30 a b");
    // A change to another key is needed here: after a load, Flush writes nothing until something
    // has been set. The second reopen then reads Note from the rewritten file.
    PreferenceFile::SetInt("Coins", 8);
    PreferenceFile::Flush();
    Reopen();
    EXPECT_EQ(PreferenceFile::GetString("Note", ""), "12:30 a b");
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 8);
}

TEST_F(PreferenceFileTest, TheFileIsOneLineWithOneTrailingLineFeed) {
    for (int entries : {1, 2, 150}) {
        // The table is not cleared between rounds, so it grows from 1 to 2 to 150 entries, and the
        // earlier keys are simply set again.
        for (int i = 0; i < entries; ++i) PreferenceFile::SetInt("k" + std::to_string(i), i);
        PreferenceFile::Flush();
        const std::string text = ReadPrefFile();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << entries;
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST_F(PreferenceFileTest, AMissingKeyReadWithADefaultIsAddedAndWritten) {
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 500), 500);
    EXPECT_FLOAT_EQ(PreferenceFile::GetFloat("SOUND", 0.5f), 0.5f);
    EXPECT_TRUE(PreferenceFile::GetBool("AUTOFIRING", true));
    EXPECT_EQ(PreferenceFile::GetString("LastDateAd1", "never"), "never");
    EXPECT_TRUE(PreferenceFile::HasKey("Coins"));
    EXPECT_FALSE(std::filesystem::exists(prefPath())) << "nothing reaches the disk before a flush";

    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(),
              "Coins : 500 : System.Int32 ; SOUND : 0.5 : System.Single ; "
              "AUTOFIRING : True : System.Boolean ; LastDateAd1 : never : System.String\n");
    // A second read returns the stored value, not the new default.
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 7), 500);
}

// Loading a file does not count as a change, so a flush after reads of existing keys leaves the
// disk alone. After the first set, later flushes write again even if nothing new was set.
TEST_F(PreferenceFileTest, FlushWritesOnlyOnceSomethingChangedAndThenEveryTime) {
    WritePrefFile("Coins : 5 : System.Int32\n");
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 5);
    // Replaces the file behind the loaded table. These bytes would disappear if the flush below
    // wrote anything.
    WritePrefFile("someone else's bytes\n");
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "someone else's bytes\n") << "no change yet, so no write";

    PreferenceFile::SetInt("Coins", 6);
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "Coins : 6 : System.Int32\n");
    std::filesystem::remove(prefPath());
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "Coins : 6 : System.Int32\n") << "rewritten without a new change";
}

// A key has one entry whatever its kind, so the string takes over the integer's place and no
// second "k" appears in the line.
TEST_F(PreferenceFileTest, SettingAKeyWithAnotherKindReplacesValueAndKind) {
    PreferenceFile::SetInt("k", 1);
    PreferenceFile::SetString("k", "one");
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "k : one : System.String\n");
}

TEST_F(PreferenceFileTest, FloatsUseTheCultureSeparatorAndReadBackUnderEither) {
    struct Case {
        char writer;
        char reader;
        const char* written;
    };
    // The four cases pair both separators as writer and reader. A file saved under a comma must
    // load under a point and the other way round, as when the player changes the system language.
    for (Case c : {Case{',', ',', "0,75"}, Case{',', '.', "0,75"}, Case{'.', ',', "0.75"},
                   Case{'.', '.', "0.75"}}) {
        engine::NumberCulture::SetDecimalSeparator(c.writer);
        PreferenceFile::SetFloat("MUSIC", 0.75f);
        PreferenceFile::SetFloat("Big", -1234.5f);
        PreferenceFile::Flush();
        const std::string text = ReadPrefFile();
        EXPECT_NE(text.find(std::string("MUSIC : ") + c.written + " : System.Single"),
                  std::string::npos)
            << text;

        // The separator changes before the reload, so the text written under the first one is
        // parsed under the second. The exact comparisons below are sound because 0.75 and -1234.5
        // have exact binary forms.
        engine::NumberCulture::SetDecimalSeparator(c.reader);
        Reopen();
        Log::Clear();
        EXPECT_EQ(PreferenceFile::GetFloat("MUSIC", 0.0f), 0.75f) << c.writer << c.reader;
        EXPECT_EQ(PreferenceFile::GetFloat("Big", 0.0f), -1234.5f);
        EXPECT_EQ(ProblemsLogged(), 0);
        Reopen();
    }
}

TEST_F(PreferenceFileTest, AnUnsupportedKindIsKeptAndWrittenBackUnchanged) {
    WritePrefFile("Big : 12\\:34 : System.Int64 ; Coins : 5 : System.Int32\n");
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 5);
    EXPECT_EQ(Log::Count("Unsupported type: System.Int64"), 1u);
    EXPECT_TRUE(PreferenceFile::HasKey("Big"));

    Log::Clear();
    // The entry exists but has no readable value, so each getter logs an error and returns its
    // default. The default must not be stored, or the flush below would lose the Int64 text.
    EXPECT_EQ(PreferenceFile::GetInt("Big", 3), 3) << "this build cannot read it";
    EXPECT_EQ(PreferenceFile::GetString("Big", "d"), "d");
    EXPECT_EQ(Log::ErrorCount(), 2u);

    // Changing Coins forces a rewrite of the whole line, which shows that the unsupported entry
    // goes back with its escape and its kind intact and in its old place.
    PreferenceFile::SetInt("Coins", 6);
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "Big : 12\\:34 : System.Int64 ; Coins : 6 : System.Int32\n");

    PreferenceFile::SetInt("Big", 9);  // the game may take the key over
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(), "Big : 9 : System.Int32 ; Coins : 6 : System.Int32\n");
}

// A piece needs three fields. Extra fields are logged and ignored, so "a" and "d" still load,
// while "b" with its two fields is logged and dropped. Each message gives the number of fields
// found: 4, 5 and 2.
TEST_F(PreferenceFileTest, PiecesWithTooManyOrTooFewFields) {
    WritePrefFile(
        "a : 1 : System.Int32 : extra ; b : 2 ; c : 3 : System.Int32 ; "
        "d : 4 : System.Int32 : x : y\n");
    EXPECT_EQ(PreferenceFile::GetInt("a", 0), 1) << "added from its first three fields";
    EXPECT_FALSE(PreferenceFile::HasKey("b"));
    EXPECT_EQ(PreferenceFile::GetInt("c", 0), 3);
    EXPECT_EQ(PreferenceFile::GetInt("d", 0), 4);
    EXPECT_EQ(Log::Count("PlayerPrefs:Deserialize() parameterContent has 4 elements"), 1u);
    EXPECT_EQ(Log::Count("PlayerPrefs:Deserialize() parameterContent has 5 elements"), 1u);
    EXPECT_EQ(Log::Count("PlayerPrefs:Deserialize() parameterContent has 2 elements"), 1u);
}

// Each damaged piece sits between two good entries, so both a parser that stops at the damage and
// one that loses its place after it would be noticed.
TEST_F(PreferenceFileTest, DamagedEntriesAreLoggedAndSkippedAndTheRestLoads) {
    struct Case {
        const char* what;
        std::string bad;
    };
    // The stray bytes are built with an explicit length of 12 because they contain a zero byte,
    // where a plain C string would end. In the duplicate case the first entry wins, so Coins stays
    // 7 and does not become 9.
    const std::vector<Case> cases = {
        {"unparseable integer", "Bad : 12x : System.Int32"},
        {"integer out of range", "Bad : 99999999999 : System.Int32"},
        {"unparseable float", "Bad : 1.5.2 : System.Single"},
        {"empty float", "Bad :  : System.Single"},
        {"unparseable boolean", "Bad : yes : System.Boolean"},
        {"stray bytes", std::string("\xff\xfe\0\x01 garbage", 12)},
        {"missing field", "Bad : System.Int32"},
        {"unknown kind", "Bad : 1 : System.Decimal"},
        {"duplicate key", "Coins : 9 : System.Int32"},
    };
    for (const Case& c : cases) {
        WritePrefFile("Coins : 7 : System.Int32 ; " + c.bad + " ; Diamonds : 3 : System.Int32\n");
        Reopen();
        // Loading waits for the next getter, so clearing the log here leaves room for exactly the
        // messages of this load.
        Log::Clear();
        EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 7) << c.what;
        EXPECT_EQ(PreferenceFile::GetInt("Diamonds", 0), 3) << c.what;
        // Counted before "Bad" is read, because for the unknown kind that read could log an error
        // of its own and hide a silent load.
        EXPECT_GE(ProblemsLogged(), 1) << c.what;
        // True when the piece starts with "Bad"; the stray bytes and the duplicate Coins have no
        // such key to ask for.
        if (c.bad.rfind("Bad", 0) == 0) {
            EXPECT_EQ(PreferenceFile::GetInt("Bad", -1), -1) << c.what;
        }
    }
}

TEST_F(PreferenceFileTest, OddFilesOpenNormally) {
    struct Case {
        const char* what;
        std::string bytes;
        int coins;
    };
    // A count of -1 stands for "no Coins in the file", as it is the default passed to GetInt
    // below.
    const std::vector<Case> cases = {
        {"empty file", "", -1},
        {"line feed only", "\n", -1},
        {"no trailing line feed", "Coins : 7 : System.Int32", 7},
        {"carriage return", "Coins : 7 : System.Int32\r\n", 7},
        {"second line ignored", "Coins : 7 : System.Int32\nCoins : 8 : System.Int32\n", 7},
        {"boolean in any case", "Coins : 7 : System.Int32 ; f : tRUE : System.Boolean\n", 7},
    };
    for (const Case& c : cases) {
        WritePrefFile(c.bytes);
        Reopen();
        Log::Clear();
        EXPECT_EQ(PreferenceFile::GetInt("Coins", -1), c.coins) << c.what;
        EXPECT_EQ(ProblemsLogged(), 0) << c.what;
    }
    // Relies on the last case still being loaded: "tRUE" must read as true, and the default of
    // false cannot produce that result.
    EXPECT_TRUE(PreferenceFile::GetBool("f", false));
}

TEST_F(PreferenceFileTest, AHugeLineLoads) {
    // 4 MiB in a single value, to show that neither the line nor a field is cut at some buffer
    // size. The log lines must stay under 128 KiB even if the text is logged.
    const std::string huge(4 * 1024 * 1024, 'z');
    WritePrefFile("Coins : 7 : System.Int32 ; Blob : " + huge + " : System.String\n");
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 7);
    EXPECT_EQ(PreferenceFile::GetString("Blob", "").size(), huge.size());
    for (const engine::LogLine& line : Log::Lines()) {
        EXPECT_LT(line.text.size(), 128u * 1024u) << "the log gets a shortened copy";
    }
}

// A wrong kind differs from a missing key: the default is returned but not stored, so the flush at
// the end still writes the four original values and kinds.
TEST_F(PreferenceFileTest, AGetterOfAnotherKindLogsAndReturnsTheDefault) {
    PreferenceFile::SetString("s", "abc");
    PreferenceFile::SetInt("i", 12);
    PreferenceFile::SetFloat("f", 2.5f);
    PreferenceFile::SetBool("b", true);
    Log::Clear();
    EXPECT_EQ(PreferenceFile::GetInt("s", 5), 5);
    EXPECT_EQ(PreferenceFile::GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(PreferenceFile::GetBool("f", false), false);
    EXPECT_EQ(PreferenceFile::GetInt("b", 8), 8);
    EXPECT_EQ(Log::ErrorCount(), 4u);
    // The stored values are untouched; the string getter gives any kind's text form.
    EXPECT_EQ(PreferenceFile::GetString("s", ""), "abc");
    EXPECT_EQ(PreferenceFile::GetString("i", ""), "12");
    EXPECT_EQ(PreferenceFile::GetString("f", ""), "2.5");
    EXPECT_EQ(PreferenceFile::GetString("b", ""), "True");
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(),
              "s : abc : System.String ; i : 12 : System.Int32 ; f : 2.5 : System.Single ; "
              "b : True : System.Boolean\n");
}

TEST_F(PreferenceFileTest, AFailedWriteWarnsKeepsTheTableAndRetries) {
    PreferenceFile::SetInt("Coins", 1234);
    // The directory is made after SetInt has loaded the table, so it is the write that fails and
    // not the read. It is named "a.bin" and so is not counted by TemporaryFiles.
    std::filesystem::create_directory(prefPath());  // nothing can be renamed over a directory
    Log::Clear();
    PreferenceFile::Flush();
    const std::string warning =
        "PlayerPrefs:Flush() opening file for writing failed: " + prefPath().string();
    EXPECT_EQ(Log::Count(warning), 1u);
    EXPECT_TRUE(PreferenceFile::LastFlushFailed());
    EXPECT_TRUE(TemporaryFiles().empty()) << "the failed temporary file is removed";
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 1234);

    // The flush after this has no new change to save, so 1234 can only reach the disk if the
    // failed flush left the table marked as unsaved.
    std::filesystem::remove(prefPath());
    PreferenceFile::Flush();
    EXPECT_FALSE(PreferenceFile::LastFlushFailed());
    EXPECT_EQ(ReadPrefFile(), "Coins : 1234 : System.Int32\n");
}

TEST_F(PreferenceFileTest, ALeftoverTemporaryFileIsIgnoredAndRemovedAtStart) {
    WritePrefFile("Coins : 7 : System.Int32\n");
    const auto leftover = dataDir() / "a.bin.4194399.tmp";  // above any process id
    // The unnamed stream closes at the end of the statement, so the half-written text is in the
    // file before the first load. It holds Coins 99 to show up if the leftover were ever read.
    std::ofstream(leftover) << "Coins : 99 : Sys";
    // Ends in ".tmp" as well but lacks the "a.bin." start, so a cleanup that went by the suffix
    // alone would delete it.
    const auto unrelated = dataDir() / "notes.tmp";
    std::ofstream(unrelated) << "keep me";

    // The first use of the store triggers both the load and the removal of the leftover, so this
    // call must come before the two checks on the files.
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 7);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST_F(PreferenceFileTest, TheFileIsSyncedWhenTheGameQuitsPausesOrChangesScene) {
    for (engine::AppEvent event : {engine::AppEvent::Quitting, engine::AppEvent::Backgrounded,
                                   engine::AppEvent::SceneChanging}) {
        PreferenceFile::SetInt("Coins", 1);
        PreferenceFile::Flush();
        // A plain flush writes the file without waiting for the disk; the flag records that a sync
        // is still owed, and the announced event settles it.
        EXPECT_TRUE(PreferenceFile::HasUnsyncedWrite());
        engine::Application::Announce(event);
        EXPECT_FALSE(PreferenceFile::HasUnsyncedWrite());
    }
    PreferenceFile::Forget();
    engine::Application::Announce(engine::AppEvent::Quitting);  // no listener left behind
    EXPECT_FALSE(PreferenceFile::HasUnsyncedWrite());
}

TEST_F(PreferenceFileTest, ForgetReopensFromTheCurrentDataDirectory) {
    PreferenceFile::SetInt("Coins", 1);
    PreferenceFile::Flush();
    testing_support::TempDir other;
    engine::Application::SetPersistentDataPath(other.path());
    PreferenceFile::Forget();
    // Asks with HasKey, since a getter would add Coins to the table for the other directory.
    EXPECT_FALSE(PreferenceFile::HasKey("Coins"));
    EXPECT_EQ(PreferenceFile::FilePath(), other.path() / "a.bin");
    // Going back to the first directory must find the value 1 saved there, which the default of 0
    // could not give.
    engine::Application::SetPersistentDataPath(dataDir());
    PreferenceFile::Forget();
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 1);
}

}  // namespace

namespace {

using game::PreferenceFile;

// Reading "a.bin" fails the way an unreadable file makes it fail, whoever runs the test.
class UnreadableFileTest : public progress_testing::ProgressTest {
  protected:
    // The opener is static and would outlive the test, so it is put back here even when an
    // assertion ends the test early. Passing null restores the normal opener.
    ~UnreadableFileTest() override { PreferenceFile::SetFileOpenerForTests(nullptr); }
};

// Behaves like a failed open(): it returns -1 with errno set. It never looks at the path, so it
// refuses a missing file too.
int RefusePermission(const char*) {
    errno = EACCES;
    return -1;
}
// Opens, but for writing only, so that the read itself fails.
int OpenWithoutReading(const char* path) {
    // Reading from a write-only descriptor fails with EBADF, which is where the expected text "Bad
    // file descriptor" comes from. There is no O_CREAT, so a missing file is not created.
    return ::open(path, O_WRONLY | O_CLOEXEC);
}

// If the old contents could not be read, writing the table would replace the player's progress
// with start values. The store therefore refuses to write until a later load succeeds, and reports
// each flush as failed.
TEST_F(UnreadableFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        PreferenceFile::FileOpener opener;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"open refused", RefusePermission, "Permission denied"},
        {"read fails", OpenWithoutReading, "Bad file descriptor"},
    };
    const std::string saved = "Coins : 900 : System.Int32 ; Diamonds : 3 : System.Int32\n";
    for (const Case& c : cases) {
        WritePrefFile(saved);
        // Forgetting first makes Load below read the file again through the opener of this case,
        // with the failure state of the previous case gone.
        PreferenceFile::Forget();
        PreferenceFile::SetFileOpenerForTests(c.opener);
        engine::Log::Clear();

        game::DataCentre::ResetToInitialValues();
        game::DataCentre::Load();
        EXPECT_TRUE(PreferenceFile::FileUnreadable()) << c.what;
        EXPECT_EQ(game::DataCentre::Coins, 500) << "the game runs on with its start values";
        game::DataCentre::Coins = 7;
        game::DataCentre::Save();
        // Saves a second time so that the error count below can show that the message is not
        // repeated.
        game::DataCentre::Save();
        EXPECT_TRUE(PreferenceFile::LastFlushFailed()) << c.what;
        // Quitting normally makes the last flush durable, so it is a second path by which the file
        // could be overwritten.
        engine::Application::Announce(engine::AppEvent::Quitting);
        EXPECT_EQ(ReadPrefFile(), saved) << c.what;
        // The distance between the begin and end iterators is the number of directory entries; 1
        // leaves room for "a.bin" alone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file either";

        // An assertion and not an expectation, because back() below needs at least one log line.
        ASSERT_EQ(engine::Log::ErrorCount(), 1u) << "said once, not at every save";
        const std::string& said = engine::Log::Lines().back().text;
        EXPECT_NE(said.find("could not read " + prefPath().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("will not be saved"), std::string::npos) << said;
    }
    PreferenceFile::SetFileOpenerForTests(nullptr);
    PreferenceFile::Forget();
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 900) << "readable again, nothing was lost";
    EXPECT_FALSE(PreferenceFile::FileUnreadable());
}

TEST_F(UnreadableFileTest, AMissingFileIsStillAFreshStart) {
    PreferenceFile::SetFileOpenerForTests(RefusePermission);
    PreferenceFile::SetInt("Coins", 7);
    EXPECT_TRUE(PreferenceFile::FileUnreadable()) << "the opener refuses even a missing file";
    // Drops both the unreadable state and the Coins value set under it, so the second half starts
    // from a missing file and the normal opener.
    PreferenceFile::Forget();
    PreferenceFile::SetFileOpenerForTests(nullptr);
    engine::Log::Clear();
    PreferenceFile::SetInt("Coins", 7);
    PreferenceFile::Flush();
    EXPECT_FALSE(PreferenceFile::FileUnreadable());
    EXPECT_EQ(ReadPrefFile(), "Coins : 7 : System.Int32\n");
    EXPECT_EQ(ProblemsLogged(), 0);
}

class PreferenceRoundTripTest : public progress_testing::ProgressTest {};

// If the mark stayed on the first key, Coins would not be found, the getter would return 0 and a
// second Coins entry would be added. The rewritten file no longer has the mark.
TEST_F(PreferenceRoundTripTest, AByteOrderMarkIsNoPartOfTheFirstKey) {
    WritePrefFile(
        "\xEF\xBB\xBF"
        "Coins : 900 : System.Int32 ; Diamonds : 3 : System.Int32\n");
    EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 900);
    EXPECT_EQ(PreferenceFile::GetInt("Diamonds", 0), 3);
    EXPECT_EQ(ProblemsLogged(), 0);
    PreferenceFile::SetInt("RateID", 5);
    PreferenceFile::Flush();
    EXPECT_EQ(ReadPrefFile(),
              "Coins : 900 : System.Int32 ; Diamonds : 3 : System.Int32 ; "
              "RateID : 5 : System.Int32\n");
}

// The lines end in " ;" without the space that completes a separator. If "Extra : v : ;" were
// copied back as it stands and " ; RateID" added, the text would be " : ; ; RateID": the first " ;
// " would match one place too early and leave "; RateID" as the key.
TEST_F(PreferenceRoundTripTest, AnUnsupportedKindCannotSwallowTheEntryAfterIt) {
    const std::vector<std::string> lines = {
        "Coins : 900 : System.Int32 ; Extra : v : System.Decimal ;\n",
        "Coins : 900 : System.Int32 ; Extra : v : ;\n",
        "Extra : v : System.Decimal ; Coins : 900 : System.Int32 ; Odd : w : ;\n",
        "Coins : 900 : System.Int32 ; Extra : v :  ;\n",
    };
    for (const std::string& line : lines) {
        WritePrefFile(line);
        PreferenceFile::Forget();
        EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 900) << line;
        // RateID is a new key and so goes last, directly after the odd entry in the lines that end
        // with one.
        PreferenceFile::SetInt("RateID", 5);
        PreferenceFile::Flush();
        const std::string written = ReadPrefFile();
        PreferenceFile::Forget();
        EXPECT_EQ(PreferenceFile::GetInt("RateID", 0), 5) << line << written;
        EXPECT_EQ(PreferenceFile::GetInt("Coins", 0), 900) << line << written;
        // After the reload the table must give the same bytes that were written, so repeated loads
        // and saves do not keep altering the line. SerializedTable leaves out the final line feed.
        EXPECT_EQ(PreferenceFile::SerializedTable() + "\n", written) << "stable from here on";
    }
}

TEST_F(PreferenceRoundTripTest, TheDurableSaveWritesTheDataItselfBeforeTheRename) {
    PreferenceFile::SetInt("Coins", 1234);
    PreferenceFile::Flush();
    // What a power cut can leave of a renamed file whose data never reached the disk.
    std::filesystem::resize_file(prefPath(), 0);
    for (engine::AppEvent event : {engine::AppEvent::Quitting, engine::AppEvent::Backgrounded,
                                   engine::AppEvent::SceneChanging}) {
        ASSERT_TRUE(PreferenceFile::HasUnsyncedWrite());
        // The table has not changed since the flush, yet the event must write the text again:
        // syncing the emptied file as it is would only make the loss durable.
        engine::Application::Announce(event);
        EXPECT_FALSE(PreferenceFile::HasUnsyncedWrite());
        EXPECT_EQ(ReadPrefFile(), "Coins : 1234 : System.Int32\n");
        // Sets up the next round: the file is emptied, then the flush writes it again and leaves a
        // new unsynced write.
        std::filesystem::resize_file(prefPath(), 0);
        PreferenceFile::Flush();
    }
    PreferenceFile::SetInt("Coins", 99);  // not flushed: a sync point writes only what was
    // The unsynced write from the last round is still pending, so quitting restores its text with
    // 1234. The 99 was set but never flushed and must not appear.
    std::filesystem::resize_file(prefPath(), 0);
    engine::Application::Announce(engine::AppEvent::Quitting);
    EXPECT_EQ(ReadPrefFile(), "Coins : 1234 : System.Int32\n");
}

}  // namespace
