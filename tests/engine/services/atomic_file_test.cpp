#include "engine/services/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/key_value_store.h"
#include "support/engine_fixture.h"

namespace {

using engine::KeyValueStore;

class AtomicFileTest : public testing_support::EngineTest {
  protected:
    AtomicFileTest() { KeyValueStore::Forget(); }
    ~AtomicFileTest() override { KeyValueStore::Forget(); }
};

TEST_F(AtomicFileTest, ReplacesAndReadsBackWholeFiles) {
    const auto file = dataDir() / "sub" / "x.json";
    ASSERT_TRUE(engine::ReplaceFileContents(file, "one"));
    ASSERT_TRUE(engine::ReplaceFileContents(file, "two"));
    EXPECT_EQ(engine::ReadFileContents(file), std::optional<std::string>("two"));
    EXPECT_EQ(engine::ReadFileContents(dataDir() / "absent"), std::nullopt);
    EXPECT_EQ(engine::Log::Lines().size(), 0u) << "a missing file is no problem";
}

// A link that points at itself cannot be opened, whoever runs the test (unlike a file without
// read permission, which root reads anyway); it stands for any file that is there but unreadable.
TEST_F(AtomicFileTest, AFileThatIsThereButUnreadableIsNeverReplaced) {
    const auto file = dataDir() / KeyValueStore::FileName();
    std::filesystem::create_symlink(file.filename(), file);

    EXPECT_EQ(KeyValueStore::GetInt("Score", -1), -1);
    EXPECT_TRUE(engine::Log::Contains("Could not read " + file.string()));
    KeyValueStore::SetInt("Score", 5);
    KeyValueStore::Save();
    EXPECT_TRUE(engine::Log::Contains("Will not replace " + file.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << "left as it was";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left behind";
}

// Readability is checked once per file per run, but a read that finds the file unreadable takes
// that back: the rule holds for a file that changed under the game.
TEST_F(AtomicFileTest, AFileFoundUnreadableAfterItWasWrittenIsNotReplacedEither) {
    const auto file = dataDir() / "events.jsonl";
    ASSERT_TRUE(engine::ReplaceFileContents(file, "one\n"));
    ASSERT_TRUE(engine::ReplaceFileContents(file, "two\n"));
    std::filesystem::remove(file);
    std::filesystem::create_symlink(file.filename(), file);
    EXPECT_EQ(engine::ReadFileContents(file), std::nullopt);
    EXPECT_TRUE(engine::Log::Contains("Could not read " + file.string()));
    EXPECT_FALSE(engine::ReplaceFileContents(file, "three\n"));
    EXPECT_TRUE(engine::Log::Contains("Will not replace " + file.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << "left as it was";
}

}  // namespace
