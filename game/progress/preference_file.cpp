#include "game/progress/preference_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/log.h"

namespace game {
namespace {

constexpr std::string_view kFileName = "a.bin";
constexpr std::string_view kEntrySeparator = " ; ";
constexpr std::string_view kFieldSeparator = " : ";
constexpr std::string_view kIntKind = "System.Int32";
constexpr std::string_view kFloatKind = "System.Single";
constexpr std::string_view kBoolKind = "System.Boolean";
constexpr std::string_view kStringKind = "System.String";
// Longer lines are shortened in the log; the file itself is read whole.
constexpr std::size_t kMaxLoggedLine = 64 * 1024;
constexpr std::size_t kMaxLoggedExcerpt = 200;
// Some editors start UTF-8 text with a byte-order mark; it is no part of the first key.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Kind { Int, Float, Bool, String, Unsupported };

struct Entry {
    std::string key;
    Kind kind = Kind::String;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    // The string value; for an unsupported kind, the value field exactly as read.
    std::string text;
    // Unsupported kinds only: the key field as read and the kind name, written back unchanged.
    std::string rawKey;
    std::string kindName;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
    }
};

struct Store {
    // Entries keep the order they were read or added in, so the file is stable between flushes.
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index;
    bool hashTableChanged = false;
    std::string fileName;
    std::string temporaryName;
    std::string directory;
    std::string serializedOutput;
    std::string serializedInput;
    // What the latest successful flush wrote, for the durable rewrite at the next sync point.
    std::string lastFlushed;
    bool lastFlushFailed = false;
    // The file exists but could not be read: it must never be replaced this run.
    bool fileUnreadable = false;
    bool unsynced = false;
    int listenerId = 0;
};

std::unique_ptr<Store>& StoreSlot() {
    static std::unique_ptr<Store> store;
    return store;
}

int OpenForReading(const char* path) {
    // Non-blocking, so that a named pipe in the file's place cannot hang the game.
    return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

PreferenceFile::FileOpener& Opener() {
    static PreferenceFile::FileOpener opener = OpenForReading;
    return opener;
}

std::string_view KindName(const Entry& entry) {
    switch (entry.kind) {
        case Kind::Int:
            return kIntKind;
        case Kind::Float:
            return kFloatKind;
        case Kind::Bool:
            return kBoolKind;
        case Kind::String:
            return kStringKind;
        case Kind::Unsupported:
            return entry.kindName;
    }
    return entry.kindName;
}

std::string Excerpt(std::string_view text) {
    if (text.size() <= kMaxLoggedExcerpt) return std::string(text);
    return std::string(text.substr(0, kMaxLoggedExcerpt)) + "...";
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == ':' || c == ';') out.push_back('\\');
        // The whole table is one line: a line break would cut off every entry after it.
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    }
}

// "\:" becomes ":" and "\;" becomes ";". One pass gives the same result as the two ordered
// replacements: neither produces a backslash, and a backslash precedes at most one of them.
std::string Unescape(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ':' || text[i + 1] == ';')) {
            ++i;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Calls `piece` for each part of `text` between separators, in order.
template <typename PieceFn>
void ForEachPiece(std::string_view text, std::string_view separator, PieceFn&& piece) {
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            piece(text.substr(start));
            return;
        }
        piece(text.substr(start, at - start));
        start = at + separator.size();
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

Entry* Find(Store& store, std::string_view key) {
    auto it = store.index.find(key);
    return it == store.index.end() ? nullptr : &store.entries[it->second];
}

Entry& Add(Store& store, std::string_view key) {
    store.index.emplace(std::string(key), store.entries.size());
    Entry& entry = store.entries.emplace_back();
    entry.key = std::string(key);
    return entry;
}

void LogBadEntry(std::string_view why, std::string_view key, std::string_view text) {
    engine::Log::Warning("PlayerPrefs:Deserialize() " + std::string(why) + " for key \"" +
                         Excerpt(key) + "\": \"" + Excerpt(text) + "\"; entry skipped");
}

// Adds one entry read from the file; a bad one is logged and skipped.
void AddParsedEntry(Store& store, std::string_view keyField, std::string_view textField,
                    std::string_view kindName) {
    std::string key = Unescape(keyField);
    if (Find(store, key) != nullptr) {
        LogBadEntry("duplicate key", key, textField);
        return;
    }
    std::string text = Unescape(textField);
    Entry parsed;
    if (kindName == kStringKind) {
        parsed.kind = Kind::String;
        parsed.text = std::move(text);
    } else if (kindName == kIntKind) {
        std::optional<int> value = engine::ParseInt(text);
        if (!value) return LogBadEntry("unreadable System.Int32", key, text);
        parsed.kind = Kind::Int;
        parsed.intValue = *value;
    } else if (kindName == kFloatKind) {
        std::optional<float> value = engine::ParseFloat(text);
        if (!value) return LogBadEntry("unreadable System.Single", key, text);
        parsed.kind = Kind::Float;
        parsed.floatValue = *value;
    } else if (kindName == kBoolKind) {
        bool isTrue = EqualsIgnoringCase(text, "True");
        if (!isTrue && !EqualsIgnoringCase(text, "False")) {
            return LogBadEntry("unreadable System.Boolean", key, text);
        }
        parsed.kind = Kind::Bool;
        parsed.boolValue = isTrue;
    } else {
        engine::Log::Error("Unsupported type: " + Excerpt(kindName));
        // Written back as read, such a kind would end in " ;" and swallow the entry after it.
        if (kindName == ";" || kindName.ends_with(" ;")) {
            return LogBadEntry("kind \"" + Excerpt(kindName) + "\" cannot be written back", key,
                               textField);
        }
        // Kept as read so that a file written by another build loses nothing.
        parsed.kind = Kind::Unsupported;
        parsed.rawKey = std::string(keyField);
        parsed.text = std::string(textField);
        parsed.kindName = std::string(kindName);
    }
    Entry& entry = Add(store, key);
    parsed.key = std::move(entry.key);
    entry = std::move(parsed);
}

void Parse(Store& store, std::string_view line) {
    ForEachPiece(line, kEntrySeparator, [&](std::string_view piece) {
        std::string_view fields[3];
        std::size_t count = 0;
        ForEachPiece(piece, kFieldSeparator, [&](std::string_view field) {
            if (count < 3) fields[count] = field;
            ++count;
        });
        if (count >= 3) AddParsedEntry(store, fields[0], fields[1], fields[2]);
        // An empty piece (an empty file) is no entry and no fault.
        if (count != 3 && !piece.empty()) {
            engine::Log::Warning("PlayerPrefs:Deserialize() parameterContent has " +
                                 std::to_string(count) + " elements");
        }
    });
}

enum class ReadOutcome { Missing, Read, Failed };

// Reads the file's first line into `line`; on failure `reason` says why.
ReadOutcome ReadFirstLine(const std::string& path, std::string& line, std::string& reason) {
    int fd = Opener()(path.c_str());
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        reason = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
        ::close(fd);
        return ReadOutcome::Failed;
    }
    char buffer[64 * 1024];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (got == 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(got));
        std::size_t lineFeed = chunk.find('\n');
        line.append(chunk.substr(0, lineFeed));
        if (lineFeed != std::string_view::npos) break;
    }
    ::close(fd);
    return ReadOutcome::Read;
}

void ReadFile(Store& store) {
    std::string reason;
    switch (ReadFirstLine(store.fileName, store.serializedInput, reason)) {
        case ReadOutcome::Missing:
            return;
        case ReadOutcome::Failed:
            store.fileUnreadable = true;
            store.serializedInput.clear();
            engine::Log::Error("PlayerPrefs: could not read " + store.fileName + " (" + reason +
                               "); it is left as it is and progress will not be saved this run");
            return;
        case ReadOutcome::Read:
            break;
    }
    std::string& input = store.serializedInput;
    if (!input.empty() && input.back() == '\r') input.pop_back();
    // A save writes a line break inside a text as a space; reading it the same way keeps the
    // record in memory equal to the one the next save writes.
    std::replace(input.begin(), input.end(), '\r', ' ');
    if (input.starts_with(kByteOrderMark)) input.erase(0, kByteOrderMark.size());
    if (input.size() <= kMaxLoggedLine) {
        engine::Log::Info(input);
    } else {
        engine::Log::Info(input.substr(0, kMaxLoggedLine) + "... (" + std::to_string(input.size()) +
                          " bytes)");
    }
    Parse(store, input);
    // The line is not needed again; a huge one should not stay in memory.
    std::string().swap(input);
}

// A temporary file of a writer that died before its rename holds nothing the game committed.
void RemoveLeftoverTemporaryFiles(const Store& store) {
    std::error_code ec;
    const std::string prefix = std::string(kFileName) + ".";
    const std::string ours = std::filesystem::path(store.temporaryName).filename().string();
    // Stepped with error codes: a directory that changes underneath must not throw.
    for (std::filesystem::directory_iterator it(store.directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::directory_entry& item = *it;
        std::string name = item.path().filename().string();
        if (name == ours || name.size() <= prefix.size() + 4) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        std::string_view digits(name);
        digits = digits.substr(prefix.size(), digits.size() - prefix.size() - 4);
        std::optional<int> pid = engine::ParseInt(digits);
        if (!pid || *pid <= 0) continue;
        // A writer that is still running may be about to rename it.
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(item.path(), removeError);
    }
}

Store& OpenStore() {
    std::unique_ptr<Store>& slot = StoreSlot();
    if (slot) return *slot;
    auto store = std::make_unique<Store>();
    const std::filesystem::path& directory = engine::Application::persistentDataPath();
    store->directory = directory.string();
    store->fileName = (directory / kFileName).string();
    store->temporaryName =
        (directory / (std::string(kFileName) + "." + std::to_string(::getpid()) + ".tmp")).string();
    store->serializedOutput.reserve(4096);
    RemoveLeftoverTemporaryFiles(*store);
    ReadFile(*store);
    store->listenerId = engine::Application::AddListener([](engine::AppEvent event) {
        switch (event) {
            case engine::AppEvent::Quitting:
            case engine::AppEvent::Backgrounded:
            case engine::AppEvent::SceneChanging:
                PreferenceFile::SyncToDisk();
                break;
        }
    });
    slot = std::move(store);
    return *slot;
}

void AppendValueText(std::string& out, const Entry& entry) {
    switch (entry.kind) {
        case Kind::Int: {
            char digits[16];
            auto result = std::to_chars(digits, digits + sizeof digits, entry.intValue);
            out.append(digits, result.ptr);
            break;
        }
        case Kind::Float:
            AppendEscaped(out, engine::FormatFloatCulture(entry.floatValue));
            break;
        case Kind::Bool:
            out += entry.boolValue ? "True" : "False";
            break;
        case Kind::String:
            AppendEscaped(out, entry.text);
            break;
        case Kind::Unsupported:
            out += entry.text;
            break;
    }
}

void Serialize(Store& store) {
    std::string& out = store.serializedOutput;
    out.clear();
    for (const Entry& entry : store.entries) {
        if (!out.empty()) out += kEntrySeparator;
        if (entry.kind == Kind::Unsupported) {
            out += entry.rawKey;
        } else {
            AppendEscaped(out, entry.key);
        }
        out += kFieldSeparator;
        AppendValueText(out, entry);
        out += kFieldSeparator;
        out += KindName(entry);
    }
    // The reader skips a byte-order mark at the start; a first key that begins with one keeps
    // it behind a mark of its own.
    if (out.starts_with(kByteOrderMark)) out.insert(0, kByteOrderMark);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool SyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

enum class Durability { Cheap, Durable };

// Writes beside the file and renames over it: readers and crashes see the old bytes or the new.
// A durable write puts the bytes on the disk before the rename and syncs the directory after
// it, so that not even a power cut can leave an empty file behind.
bool WriteReplacing(const Store& store, std::string_view bytes, Durability durability) {
    int fd = ::open(store.temporaryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && durability == Durability::Durable) ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(store.temporaryName.c_str(), store.fileName.c_str()) == 0;
    if (!ok) {
        ::unlink(store.temporaryName.c_str());
        return false;
    }
    if (durability == Durability::Durable) return SyncPath(store.directory, O_RDONLY | O_DIRECTORY);
    return true;
}

void LogKindMismatch(std::string_view key, const Entry& entry, std::string_view wanted) {
    engine::Log::Error("PlayerPrefs: \"" + Excerpt(key) + "\" holds " + Excerpt(KindName(entry)) +
                       ", not " + std::string(wanted) + "; the default is used");
}

// The entry for key, added (and the table marked changed) when missing.
Entry& EntryForSet(std::string_view key, Kind kind) {
    Store& store = OpenStore();
    Entry* entry = Find(store, key);
    if (entry == nullptr) entry = &Add(store, key);
    if (entry->kind != kind) {
        entry->kind = kind;
        entry->text.clear();
        entry->rawKey.clear();
        entry->kindName.clear();
    }
    store.hashTableChanged = true;
    return *entry;
}

}  // namespace

void PreferenceFile::SetInt(std::string_view key, int value) {
    EntryForSet(key, Kind::Int).intValue = value;
}

void PreferenceFile::SetFloat(std::string_view key, float value) {
    EntryForSet(key, Kind::Float).floatValue = value;
}

void PreferenceFile::SetBool(std::string_view key, bool value) {
    EntryForSet(key, Kind::Bool).boolValue = value;
}

void PreferenceFile::SetString(std::string_view key, std::string_view value) {
    EntryForSet(key, Kind::String).text.assign(value);
}

int PreferenceFile::GetInt(std::string_view key, int defaultValue) {
    Store& store = OpenStore();
    const Entry* entry = Find(store, key);
    if (entry == nullptr) {
        SetInt(key, defaultValue);
        return defaultValue;
    }
    if (entry->kind != Kind::Int) {
        LogKindMismatch(key, *entry, kIntKind);
        return defaultValue;
    }
    return entry->intValue;
}

float PreferenceFile::GetFloat(std::string_view key, float defaultValue) {
    Store& store = OpenStore();
    const Entry* entry = Find(store, key);
    if (entry == nullptr) {
        SetFloat(key, defaultValue);
        return defaultValue;
    }
    if (entry->kind != Kind::Float) {
        LogKindMismatch(key, *entry, kFloatKind);
        return defaultValue;
    }
    return entry->floatValue;
}

bool PreferenceFile::GetBool(std::string_view key, bool defaultValue) {
    Store& store = OpenStore();
    const Entry* entry = Find(store, key);
    if (entry == nullptr) {
        SetBool(key, defaultValue);
        return defaultValue;
    }
    if (entry->kind != Kind::Bool) {
        LogKindMismatch(key, *entry, kBoolKind);
        return defaultValue;
    }
    return entry->boolValue;
}

std::string PreferenceFile::GetString(std::string_view key, std::string_view defaultValue) {
    Store& store = OpenStore();
    const Entry* entry = Find(store, key);
    if (entry == nullptr) {
        SetString(key, defaultValue);
        return std::string(defaultValue);
    }
    switch (entry->kind) {
        case Kind::String:
            return entry->text;
        case Kind::Int:
            return std::to_string(entry->intValue);
        case Kind::Float:
            return engine::FormatFloatCulture(entry->floatValue);
        case Kind::Bool:
            return entry->boolValue ? "True" : "False";
        case Kind::Unsupported:
            break;
    }
    LogKindMismatch(key, *entry, kStringKind);
    return std::string(defaultValue);
}

bool PreferenceFile::HasKey(std::string_view key) {
    return Find(OpenStore(), key) != nullptr;
}

void PreferenceFile::Flush() {
    Store& store = OpenStore();
    if (!store.hashTableChanged) return;
    if (store.fileUnreadable) {
        // Said once when the file was opened; saving every frame must not repeat it.
        store.lastFlushFailed = true;
        return;
    }
    Serialize(store);
    store.serializedOutput.push_back('\n');
    bool written = WriteReplacing(store, store.serializedOutput, Durability::Cheap);
    store.lastFlushFailed = !written;
    if (!written) {
        store.serializedOutput.clear();
        // The table stays as it is and hashTableChanged stays set: the next flush tries again.
        engine::Log::Warning("PlayerPrefs:Flush() opening file for writing failed: " +
                             store.fileName);
        return;
    }
    // Both buffers keep their capacity, so flushing every frame allocates nothing.
    std::swap(store.serializedOutput, store.lastFlushed);
    store.serializedOutput.clear();
    store.unsynced = true;
}

bool PreferenceFile::LastFlushFailed() {
    const auto& slot = StoreSlot();
    return slot && slot->lastFlushFailed;
}

bool PreferenceFile::FileUnreadable() {
    return OpenStore().fileUnreadable;
}

void PreferenceFile::SyncToDisk() {
    const auto& slot = StoreSlot();
    if (!slot || !slot->unsynced) return;
    // The cheap flush renamed bytes that may still be in the page cache only; writing them
    // again, synced before the rename, leaves the old file or the new one after a power cut.
    if (WriteReplacing(*slot, slot->lastFlushed, Durability::Durable)) {
        slot->unsynced = false;
    } else {
        engine::Log::Warning("PlayerPrefs: could not sync " + slot->fileName + " to disk");
    }
}

bool PreferenceFile::HasUnsyncedWrite() {
    const auto& slot = StoreSlot();
    return slot && slot->unsynced;
}

std::string PreferenceFile::SerializedTable() {
    Store& store = OpenStore();
    Serialize(store);
    std::string text = store.serializedOutput;
    store.serializedOutput.clear();
    return text;
}

void PreferenceFile::SetFileOpenerForTests(FileOpener opener) {
    Opener() = opener != nullptr ? opener : OpenForReading;
}

std::filesystem::path PreferenceFile::FilePath() {
    return engine::Application::persistentDataPath() / kFileName;
}

void PreferenceFile::Forget() {
    std::unique_ptr<Store>& slot = StoreSlot();
    if (!slot) return;
    engine::Application::RemoveListener(slot->listenerId);
    slot.reset();
}

}  // namespace game
