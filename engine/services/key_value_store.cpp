/*
 * Integers are kept by key in one process-wide map, read from a JSON file on first use. Reads and
 * changes go through Loaded, which fills the map when needed, and changes only mark it dirty. Save
 * writes the whole map back, either when called or on an application event.
 */
#include "engine/services/key_value_store.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/services/atomic_file.h"

namespace engine {
namespace {

struct StoreState {
    bool loaded = false;
    bool dirty = false;
    int listener = 0;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, int, std::less<>> values;
};

StoreState& State() {
    static StoreState state;
    return state;
}

std::filesystem::path FilePath() {
    return Application::persistentDataPath() / KeyValueStore::FileName();
}

StoreState& Loaded() {
    StoreState& s = State();
    if (s.loaded) return s;
    // Set before reading, so a missing or damaged file is not read again on every access.
    s.loaded = true;
    s.values.clear();
    // Forget leaves the listener in place, so loading again does not register a second one.
    if (s.listener == 0) {
        s.listener = Application::AddListener([](AppEvent) { KeyValueStore::Save(); });
    }
    auto text = ReadFileContents(FilePath());
    if (!text) return s;
    // With exceptions off, bad JSON gives a discarded value, which fails the object test below.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::Warning("KeyValueStore: " + FilePath().string() + " is damaged; starting empty");
        return s;
    }
    for (auto& [key, value] : json.items()) {
        if (value.is_number_integer()) {
            s.values[key] = value.get<int>();
        } else {
            Log::Warning("KeyValueStore: skipping non-integer entry " + key);
        }
    }
    return s;
}

}  // namespace

std::string KeyValueStore::FileName() {
    return "engine_store.json";
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) {
    auto& values = Loaded().values;
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    StoreState& s = Loaded();
    s.values[std::string(key)] = value;
    s.dirty = true;
}

bool KeyValueStore::HasKey(std::string_view key) {
    auto& values = Loaded().values;
    return values.find(key) != values.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    StoreState& s = Loaded();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        s.values.erase(it);
        s.dirty = true;
    }
}

void KeyValueStore::Save() {
    StoreState& s = State();
    // Uses State rather than Loaded, so saving never triggers a read, and an unread file is not
    // overwritten with an empty map.
    if (!s.loaded || !s.dirty) return;
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : s.values) json[key] = value;
    // After a failed write the map stays dirty, so the next Save tries again.
    if (ReplaceFileContents(FilePath(), json.dump())) s.dirty = false;
}

// Unsaved changes are dropped, and the next access reads the file afresh.
void KeyValueStore::Forget() {
    State().loaded = false;
    State().dirty = false;
    State().values.clear();
}

}  // namespace engine
