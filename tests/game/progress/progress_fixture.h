#pragma once
// A fresh engine and data directory with the preference file forgotten and the progress record
// at its initial values, plus helpers to read and write "a.bin" directly.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "support/engine_fixture.h"

namespace progress_testing {

class ProgressTest : public testing_support::EngineTest {
  protected:
    ProgressTest() { ForgetEverything(); }
    ~ProgressTest() override {
        ForgetEverything();
        engine::NumberCulture::SetDecimalSeparator('.');
    }

    static void ForgetEverything() {
        game::PreferenceFile::Forget();
        game::DataCentre::ResetToInitialValues();
    }

    std::filesystem::path prefPath() const { return dataDir() / "a.bin"; }

    std::string ReadPrefFile() const {
        std::ifstream file(prefPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void WritePrefFile(std::string_view bytes) const {
        std::ofstream file(prefPath(), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Warnings and errors logged since the last Log::Clear().
    static int ProblemsLogged() {
        int problems = 0;
        for (const engine::LogLine& line : engine::Log::Lines()) {
            if (line.level != engine::LogLevel::Info) ++problems;
        }
        return problems;
    }
};

}  // namespace progress_testing
