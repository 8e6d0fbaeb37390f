// The preference file's reader and its save round trip: whatever "a.bin" holds, loading the
// progress record and saving it gives a file that loads to the same record and saves to the
// same bytes.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// The saved file's bytes into `out`, whose capacity is kept from input to input.
void ReadRecordFile(std::string& out) {
    static const std::string path = (fuzzing::ScratchDirectory() / "a.bin").string();
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
}

// Every saved value as text into `out`; floats with enough digits to tell any two apart.
void Snapshot(std::string& out) {
    out.clear();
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
    // Reused between inputs: most of a run's time goes to the store itself.
    static std::string firstFile, firstRecord, file, record;
    fuzzing::WriteScratchFile("a.bin", data, size);
    LoadAndSave();
    ReadRecordFile(firstFile);
    Snapshot(firstRecord);
    if (firstFile.empty() || firstFile.back() != '\n' ||
        firstFile.find('\n') != firstFile.size() - 1) {
        fuzzing::Fail("a save is not one line with one line feed");
    }

    // A file that saves to itself would only repeat the round trip just made.
    const bool alreadySaved =
        firstFile.size() == size && std::memcmp(firstFile.data(), data, size) == 0;
    if (!alreadySaved) {
        LoadAndSave();
        Snapshot(record);
        if (record != firstRecord) fuzzing::Fail("the saved record loads to other values");
        ReadRecordFile(file);
        if (file != firstFile) fuzzing::Fail("saving the loaded record changes the file");
    }

    PreferenceFile::Forget();
    engine::Log::Clear();
    return 0;
}
