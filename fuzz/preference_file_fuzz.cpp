// The preference file's reader and its save round trip: whatever "a.bin" holds, loading the
// progress record and saving it gives a file that loads to the same record and saves to the
// same bytes.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "fuzz/fuzz_support.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"

namespace {

using game::DataCentre;
using game::PreferenceFile;

std::string ReadRecordFile() {
    std::ifstream in(fuzzing::ScratchDirectory() / "a.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every saved value as text; floats with enough digits to tell any two apart.
std::string Snapshot() {
    std::string out;
    for (const game::SavedField& field : DataCentre::SavedFields()) {
        for (std::size_t i = 0; i < field.length; ++i) {
            std::visit(
                [&](auto* first) {
                    using T = std::remove_pointer_t<decltype(first)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        out += first[i];
                    } else if constexpr (std::is_same_v<T, float>) {
                        out += engine::FormatFloat(first[i]);
                    } else {
                        out += std::to_string(first[i]);
                    }
                },
                field.first);
            out += '\n';
        }
    }
    return out;
}

// Loads the record from the file as the game does at start, then saves it.
void LoadAndSave() {
    PreferenceFile::Forget();
    DataCentre::ResetToInitialValues();
    DataCentre::Load();
    DataCentre::Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::WriteScratchFile("a.bin", data, size);
    LoadAndSave();
    const std::string firstFile = ReadRecordFile();
    const std::string firstRecord = Snapshot();
    if (firstFile.empty() || firstFile.back() != '\n' ||
        firstFile.find('\n') != firstFile.size() - 1) {
        fuzzing::Fail("a save is not one line with one line feed");
    }

    LoadAndSave();
    if (Snapshot() != firstRecord) fuzzing::Fail("the saved record loads to other values");
    if (ReadRecordFile() != firstFile) fuzzing::Fail("saving the loaded record changes the file");

    PreferenceFile::Forget();
    engine::Log::Clear();
    return 0;
}
