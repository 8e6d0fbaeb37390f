/*
 * Gives each test its own directory and engine. The constructor resets the shared log, data path,
 * quit request and decimal separator before building the engine, so settings from an earlier test
 * don't carry over.
 */
#include "support/engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, the counter separates directories within
    // one process.
    path_ = std::filesystem::temp_directory_path() /
            ("scrapline-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EngineTest::EngineTest() {
    engine::Log::Clear();
    engine::Application::SetPersistentDataPath(dataDir_.path());
    engine::Application::ClearQuitRequest();
    engine::NumberCulture::SetDecimalSeparator('.');
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{42});
}

EngineTest::~EngineTest() {
    engine_.reset();
}

void EngineTest::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Frame(frameTime);
}

void EngineTest::StepSeconds(double seconds) {
    // The small subtraction stops a quotient just above a whole number from adding a frame.
    StepFrames(static_cast<int>(std::ceil(seconds / frameTime - 1e-6)));
}

}  // namespace testing_support
