// A save must never lose progress: kill a process in the middle of repeated saves, many times,
// and find a complete, loadable file after every kill.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "game/progress/data_centre.h"
#include "game/progress/preference_file.h"
#include "progress_fixture.h"

namespace {

using game::DataCentre;
using game::PreferenceFile;
using game::SavedField;
using Clock = std::chrono::steady_clock;

using SaveInterruptionTest = progress_testing::ProgressTest;

// What the saver writes in its n-th save: every changing field derives from n, so a file that
// mixes two saves, or lost its tail, shows it.
std::string DateFor(int n) {
    return std::string(static_cast<std::size_t>(n % 40), 'd') + ":;";
}

[[noreturn]] void SaveUntilKilled(int base, int readyFd) {
    PreferenceFile::Forget();  // this process writes its own temporary file
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    for (int n = 1;; ++n) {
        DataCentre::Coins = base + n;
        DataCentre::Diamonds = base + n;
        DataCentre::Score = base + n;
        DataCentre::LastDateAd1 = DateFor(n);
        DataCentre::UnlockLevels1.at(static_cast<std::size_t>(n % 10)) = true;
        DataCentre::Save();
        if (n == 1) {
            char ready = 'r';
            if (write(readyFd, &ready, 1) != 1) _exit(2);
        }
        if (Clock::now() > giveUp) _exit(0);  // never outlive a test that went away
    }
}

TEST_F(SaveInterruptionTest, AKillDuringRepeatedSavesLeavesACompleteLoadableFile) {
    DataCentre::Save();  // there is a saved file before the first kill
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const auto started = Clock::now();

    for (int round = 0; round < 40; ++round) {
        const int base = round * 1'000'000;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveUntilKilled(base, ready[1]);
        }
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        const std::string bytes = ReadPrefFile();
        ASSERT_FALSE(bytes.empty()) << "round " << round;
        ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1) << "round " << round;
        ASSERT_EQ(bytes.back(), '\n') << "round " << round;

        ForgetEverything();
        engine::Log::Clear();
        for (const SavedField& field : DataCentre::SavedFields()) {
            for (std::size_t i = 0; i < field.length; ++i) {
                std::string key(field.name);
                if (field.isArray) key += std::to_string(i);
                ASSERT_TRUE(PreferenceFile::HasKey(key)) << key << " round " << round;
            }
        }
        DataCentre::Load();
        EXPECT_EQ(ProblemsLogged(), 0) << "round " << round;
        const int n = DataCentre::Coins - base;
        EXPECT_GE(n, 1) << "the saver's first save is on disk, round " << round;
        EXPECT_EQ(DataCentre::Diamonds, DataCentre::Coins) << "round " << round;
        EXPECT_EQ(DataCentre::Score, DataCentre::Coins) << "round " << round;
        EXPECT_EQ(DataCentre::LastDateAd1, DateFor(n)) << "round " << round;

        for (const auto& item : std::filesystem::directory_iterator(dataDir())) {
            EXPECT_EQ(item.path().filename(), "a.bin") << "leftovers are removed at the next start";
        }
    }
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
