/*
 * Saves and loads the game's progress from one table that ties each preference key to the address
 * of the variable it stores. Save walks the table, writes each value and flushes once at the end;
 * Load walks the same entries in a slightly different order and writes the results back through
 * the pointers. The element type held in each entry picks the matching preference call, and arrays
 * are spread over numbered keys, one per element. A new value of a supported type therefore needs
 * only a new row in the table.
 */
#include "game/progress/data_centre.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "game/progress/preference_file.h"

namespace game {
namespace {

// The default bounds are the full range of a 32-bit int, which a double holds exactly.
SavedField Scalar(std::string_view name, int& value, double minimum = -2147483648.0,
                  double maximum = 2147483647.0) {
    return SavedField{name, &value, 1, false, minimum, maximum};
}
SavedField Scalar(std::string_view name, float& value, double minimum, double maximum) {
    return SavedField{name, &value, 1, false, minimum, maximum};
}
SavedField Scalar(std::string_view name, bool& value) {
    return SavedField{name, &value, 1, false, 0.0, 1.0};
}
// Strings have no numeric range, so both bounds are just zero.
SavedField Scalar(std::string_view name, std::string& value) {
    return SavedField{name, &value, 1, false, 0.0, 0.0};
}
template <std::size_t N>
SavedField Array(std::string_view name, std::array<bool, N>& values) {
    // Stores a pointer to the first element plus the count; the array itself must outlive the
    // table.
    return SavedField{name, values.data(), N, true, 0.0, 1.0};
}
// Ownership and equipment flags hold 0 or 1.
template <std::size_t N>
SavedField FlagArray(std::string_view name, std::array<int, N>& values) {
    return SavedField{name, values.data(), N, true, 0.0, 1.0};
}

// The key of element i: the tag followed by the decimal digits of i. Built in one reused buffer
// so that saving every frame allocates nothing.
std::string_view ElementKey(std::string_view tag, std::size_t index) {
    // The returned view points into this shared buffer, so it is valid only until the next call
    // and must not be kept. The buffer has no lock, so calls must stay on one thread.
    static std::string key;
    key.assign(tag);
    // A 64-bit index has at most 20 decimal digits, so 24 characters are enough and the conversion
    // cannot run out of room.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, index);
    // to_chars writes no terminator, so its end pointer marks where the digits stop. Tag
    // "UnlockPistol" with index 2 gives "UnlockPistol2".
    key.append(digits, result.ptr);
    return key;
}

}  // namespace

// Clamps instead of overflowing, which would be undefined for signed integers: 2147483600 plus 100
// gives 2147483647.
int SaturatingAdd(int balance, int amount) {
    int sum = 0;
    if (!__builtin_add_overflow(balance, amount, &sum)) return sum;
    // A sum can overflow only when both operands have the same sign, so the sign of amount alone
    // tells which limit was passed.
    return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

std::span<const SavedField> DataCentre::SavedFields() {
    // Built on the first call and kept for the rest of the run, so the span and pointers to its
    // entries stay valid. The names are the stored keys: renaming one cuts it off from values
    // already saved.
    static const std::array fields{
        Scalar("Coins", Coins),
        Scalar("RateID", RateID),
        Scalar("EnvID", EnvID, 0, 4),
        Scalar("Diamonds", Diamonds),
        Scalar("isTutorialWatched", isTutorialWatched),
        Scalar("MUSIC", MUSIC, 0.0, 1.0),
        Scalar("SOUND", SOUND, 0.0, 1.0),
        Scalar("AUTOFIRING", AUTOFIRING),
        Scalar("OneTimePopupCoins", OneTimePopupCoins),
        Scalar("OneTimeTotalCoins", OneTimeTotalCoins),
        Scalar("OneTimePopupDiamonds", OneTimePopupDiamonds),
        Scalar("OneTimeTotalDiamonds", OneTimeTotalDiamonds),
        Scalar("CutSceneShown", CutSceneShown),
        Scalar("Score", Score),
        Scalar("LastDateAd1", LastDateAd1),
        Scalar("LastDateAd2", LastDateAd2),
        Scalar("LastDateAd3", LastDateAd3),
        Scalar("LastDateAd4", LastDateAd4),
        Scalar("LastDateAd5", LastDateAd5),
        Scalar("LastDateAd6", LastDateAd6),
        Scalar("LastDateAd7", LastDateAd7),
        Scalar("LastDateAd8", LastDateAd8),
        Array("UnlockLevels1", UnlockLevels1),
        Array("UnlockEnvironment", UnlockEnvironment),
        FlagArray("UnlockPistol", UnlockPistol),
        FlagArray("PistolEquiped", PistolEquiped),
        FlagArray("UnlockShotGun", UnlockShotGun),
        FlagArray("ShotGunEquiped", ShotGunEquiped),
        FlagArray("UnlockRocketLauncher", UnlockRocketLauncher),
        FlagArray("RocketLauncherEquiped", RocketLauncherEquiped),
    };
    return fields;
}

void DataCentre::Save() {
    for (const SavedField& field : SavedFields()) SaveField(field);
    // One flush after the whole walk, so the values are not flushed one by one.
    PreferenceFile::Flush();
}

void DataCentre::Load() {
    // Load reads the score straight after the tutorial flag; otherwise it follows Save's order.
    static const std::vector<const SavedField*> order = [] {
        std::vector<const SavedField*> fields;
        for (const SavedField& field : SavedFields()) fields.push_back(&field);
        // The results are used without a check for the end, so "Score" and "isTutorialWatched"
        // must both stay in the table.
        auto named = [&](std::string_view name) {
            return std::find_if(fields.begin(), fields.end(),
                                [&](const SavedField* f) { return f->name == name; });
        };
        auto score = named("Score");
        // Copied out before the erase, which invalidates the iterator. The tutorial flag is
        // searched for afterwards for the same reason.
        const SavedField* scoreField = *score;
        fields.erase(score);
        fields.insert(named("isTutorialWatched") + 1, scoreField);
        return fields;
    }();
    for (const SavedField* field : order) LoadField(*field);
}

void DataCentre::ResetToInitialValues() {
    // Assigns over the existing record, so pointers into it stay valid. Nothing is written to the
    // preferences until the next Save.
    record_ = DataCentreRecord{};
}

void DataCentre::SaveField(const SavedField& field) {
    std::visit(
        [&](auto* first) {
            using T = std::remove_pointer_t<decltype(first)>;
            // Tested by flag, not by length, because an array of one element still uses a numbered
            // key while a scalar uses the bare name.
            if (field.isArray) {
                SaveArray(std::span<const T>(first, field.length), field.name);
            } else if constexpr (std::is_same_v<T, int>) {
                PreferenceFile::SetInt(field.name, *first);
            } else if constexpr (std::is_same_v<T, float>) {
                PreferenceFile::SetFloat(field.name, *first);
            } else if constexpr (std::is_same_v<T, bool>) {
                PreferenceFile::SetBool(field.name, *first);
            } else {
                PreferenceFile::SetString(field.name, *first);
            }
        },
        field.first);
}

// Mirrors SaveField and must keep the same key and type for each entry. The value now in memory is
// passed to the getter, and the result replaces it.
void DataCentre::LoadField(const SavedField& field) {
    std::visit(
        [&](auto* first) {
            using T = std::remove_pointer_t<decltype(first)>;
            if (field.isArray) {
                LoadArray(std::span<T>(first, field.length), field.name);
            } else if constexpr (std::is_same_v<T, int>) {
                *first = PreferenceFile::GetInt(field.name, *first);
            } else if constexpr (std::is_same_v<T, float>) {
                *first = PreferenceFile::GetFloat(field.name, *first);
            } else if constexpr (std::is_same_v<T, bool>) {
                *first = PreferenceFile::GetBool(field.name, *first);
            } else {
                *first = PreferenceFile::GetString(field.name, *first);
            }
        },
        field.first);
}

void DataCentre::SaveArray(std::span<const bool> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        PreferenceFile::SetBool(ElementKey(tag, i), array[i]);
    }
}

void DataCentre::SaveArray(std::span<const int> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        PreferenceFile::SetInt(ElementKey(tag, i), array[i]);
    }
}

// No table row is a float or string array, but the visitor is compiled for each pointer type the
// entry can hold, so these overloads must exist.
void DataCentre::SaveArray(std::span<const float> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        PreferenceFile::SetFloat(ElementKey(tag, i), array[i]);
    }
}

void DataCentre::SaveArray(std::span<const std::string> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        PreferenceFile::SetString(ElementKey(tag, i), array[i]);
    }
}

// The number of elements read comes from the span, not from the stored data, so a longer array
// also asks for keys that an earlier save may not have written.
void DataCentre::LoadArray(std::span<bool> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        array[i] = PreferenceFile::GetBool(ElementKey(tag, i), array[i]);
    }
}

void DataCentre::LoadArray(std::span<int> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        array[i] = PreferenceFile::GetInt(ElementKey(tag, i), array[i]);
    }
}

void DataCentre::LoadArray(std::span<float> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        array[i] = PreferenceFile::GetFloat(ElementKey(tag, i), array[i]);
    }
}

void DataCentre::LoadArray(std::span<std::string> array, std::string_view tag) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        array[i] = PreferenceFile::GetString(ElementKey(tag, i), array[i]);
    }
}

}  // namespace game
