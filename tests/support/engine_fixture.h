#pragma once
// A fresh engine per test: manual clock at a fixed frame rate, scripted input, a fixed random
// seed and a temporary data directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace testing_support {

// A temporary directory removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;

    engine::Engine& eng() { return *engine_; }
    engine::ScriptedInput& input() { return engine_->input().scripted(); }
    const std::filesystem::path& dataDir() const { return dataDir_.path(); }

    // Frames at the fixed rate (default 1/60 s of real time each).
    void StepFrames(int frames);
    // Enough frames to cover the given real seconds.
    void StepSeconds(double seconds);
    float frameTime = 1.0f / 60.0f;

  private:
    TempDir dataDir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
