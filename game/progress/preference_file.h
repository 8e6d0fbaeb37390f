#pragma once
// PreferenceFile: the process-wide typed key/value store behind "a.bin" in the persistent-data
// directory. The table lives in memory; only Flush() touches the file.
//
// File layout (one line, one trailing line feed):
//   key : value : System.Int32 ; other\:key : text\; more : System.String
// Keys and values escape ":" as "\:" and ";" as "\;". Floats use the current number culture's
// decimal separator; either separator is accepted on read.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

class PreferenceFile {
  public:
    // Adds the entry or replaces its value (and kind).
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetBool(std::string_view key, bool value);
    static void SetString(std::string_view key, std::string_view value);

    // The stored value, or the default. A missing key is added with the default. A key that
    // holds another kind is left alone: the mismatch is logged and the default returned.
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    static bool GetBool(std::string_view key, bool defaultValue);
    // The stored value's text form (integers, floats and booleans included), or the default.
    static std::string GetString(std::string_view key, std::string_view defaultValue);

    static bool HasKey(std::string_view key);

    // Writes the whole table once anything has ever been added or replaced. The bytes go to a
    // temporary file beside "a.bin" that is renamed over it, so a crash leaves the old file or
    // the new one. Cheap enough to call every frame: it does not wait for the disk.
    static void Flush();
    // True when the latest flush that tried to write could not (the table is kept and the next
    // flush tries again), or was refused because the file could not be read.
    static bool LastFlushFailed();

    // True when "a.bin" exists but could not be read. The store then keeps its table in memory
    // only and never replaces the file, so whatever the file holds is not lost.
    static bool FileUnreadable();

    // Makes the last flushed table durable: written again to a temporary file that reaches the
    // disk before it is renamed over "a.bin", then the directory synced. Runs on its own when
    // the game quits, goes to the background or changes scene.
    static void SyncToDisk();
    // True when a written file has not been synced to disk yet.
    static bool HasUnsyncedWrite();

    // The path of "a.bin" in the current persistent-data directory.
    static std::filesystem::path FilePath();

    // The line a flush would write now (without its line feed).
    static std::string SerializedTable();

    // How the store opens "a.bin" for reading: a descriptor, or -1 with errno set. Tests put in
    // one that fails; null puts back the real one.
    using FileOpener = int (*)(const char* path);
    static void SetFileOpenerForTests(FileOpener opener);

    // Forgets every in-memory entry without writing anything; the next use opens the file
    // again from the (possibly changed) data directory. For tests and the progress command.
    static void Forget();
};

}  // namespace game
