#pragma once
// The engine's own integer key/value store, kept in "engine_store.json" in the data directory.
// Loaded on first use; written when asked, and whenever the game quits, changes scene or goes to
// the background.

#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
  public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void Save();
    // Forgets the in-memory table; the next use reads the file again (tests, a new data dir).
    static void Forget();
    static std::string FileName();
};

}  // namespace engine
