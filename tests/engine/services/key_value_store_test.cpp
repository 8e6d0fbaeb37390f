/*
 * Checks that stored values survive a reload, a quit and a damaged file. The store's state is
 * static, so Forget drops the in-memory copy and makes the next access read the file again.
 */
#include "engine/services/key_value_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"

namespace {

using engine::KeyValueStore;

class KeyValueStoreTest : public testing_support::EngineTest {
  protected:
    // Forgetting before and after keeps values of one test from leaking into the next through the
    // static store.
    KeyValueStoreTest() { KeyValueStore::Forget(); }
    ~KeyValueStoreTest() override { KeyValueStore::Forget(); }
};

TEST_F(KeyValueStoreTest, ValuesSurviveSaveAndReload) {
    EXPECT_EQ(KeyValueStore::GetInt("Score", 7), 7);
    // Reading with a default of 7 must not store it: the key is still absent, so GetInt gives 0
    // and 1 is saved.
    KeyValueStore::SetInt("Score", KeyValueStore::GetInt("Score") + 1);
    KeyValueStore::Save();
    KeyValueStore::Forget();
    EXPECT_TRUE(KeyValueStore::HasKey("Score"));
    EXPECT_EQ(KeyValueStore::GetInt("Score"), 1);
}

TEST_F(KeyValueStoreTest, QuittingSavesUnsavedValues) {
    KeyValueStore::SetInt("Score", 5);
    engine::Application::Announce(engine::AppEvent::Quitting);
    // Drops the copy in memory, so the 5 read below can only come from the file written on
    // quitting.
    KeyValueStore::Forget();
    EXPECT_EQ(KeyValueStore::GetInt("Score"), 5);
}

TEST_F(KeyValueStoreTest, DamagedFileStartsEmptyWithoutThrowing) {
    // The closing brace is missing, so the whole file is rejected, including the readable Score.
    // The complete version below keeps Score and drops only the entry that is not a number.
    std::ofstream(dataDir() / KeyValueStore::FileName()) << "{\"Score\": 3, \"bad\": \"x\"";
    EXPECT_EQ(KeyValueStore::GetInt("Score", -1), -1);
    std::ofstream(dataDir() / KeyValueStore::FileName()) << "{\"Score\": 3, \"bad\": \"x\"}";
    KeyValueStore::Forget();
    EXPECT_EQ(KeyValueStore::GetInt("Score", -1), 3);
    EXPECT_FALSE(KeyValueStore::HasKey("bad"));
}

}  // namespace
