// The OpenAL backend on OpenAL Soft's silent output: clips are uploaded once, engine sources
// map to OpenAL sources with their volume, pitch, loop, pause and position, one-shots play on
// a bounded pool, and sources that go are silenced.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/desktop/openal_audio.h"

using namespace engine;

namespace {

std::shared_ptr<const AudioClip> Tone(const char* name, float seconds) {
    const int rate = 22050;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.25f);
    return std::make_shared<AudioClip>(name, rate, 1, std::move(samples));
}

class OpenAlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // OpenAL Soft's "null" output mixes without a sound card.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        audio = app::OpenAlAudio::Open(error);
        unsetenv("ALSOFT_DRIVERS");
        if (!audio) GTEST_SKIP() << "OpenAL Soft has no null output here: " << error;
    }
    void Submit(std::vector<AudioSourceState> sources, std::vector<AudioOneShotStart> shots = {},
                bool paused = false) {
        AudioFrame frame;
        frame.sources = sources;
        frame.oneShots = shots;
        frame.listenerPaused = paused;
        audio->Submit(frame);
    }
    static AudioSourceState Playing(int id, std::shared_ptr<const AudioClip> clip) {
        AudioSourceState s;
        s.sourceId = id;
        s.clip = std::move(clip);
        s.playing = true;
        return s;
    }
    std::unique_ptr<app::OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, SourcesPlayPauseAndStopWithTheirSettings) {
    auto music = Tone("music", 2);
    AudioSourceState a = Playing(1, music);
    a.volume = 0.4f;
    a.pitch = 1.5f;
    a.loop = true;
    AudioSourceState b = Playing(2, music);
    b.spatialBlend = 1;
    b.position = {1, 2, 3};
    Submit({a, b});
    EXPECT_EQ(audio->bufferCount(), 1);  // one clip, one upload
    ASSERT_TRUE(audio->Voice(1));
    EXPECT_TRUE(audio->Voice(1)->playing);
    EXPECT_NEAR(audio->Voice(1)->gain, 0.4f, 1e-5f);
    EXPECT_NEAR(audio->Voice(1)->pitch, 1.5f, 1e-5f);
    EXPECT_TRUE(audio->Voice(1)->looping);
    EXPECT_FALSE(audio->Voice(1)->positional);
    // A spatial source sits where it is, in OpenAL's right-handed space.
    EXPECT_TRUE(audio->Voice(2)->positional);
    EXPECT_EQ(audio->Voice(2)->position, (Vector3{1, 2, -3}));

    a.paused = true;
    a.playing = false;
    b.playing = false;
    Submit({a, b});
    EXPECT_TRUE(audio->Voice(1)->paused);
    EXPECT_FALSE(audio->Voice(2)->playing);
    EXPECT_FALSE(audio->Voice(2)->paused);
    a.paused = false;
    a.playing = true;
    Submit({a, b});
    EXPECT_TRUE(audio->Voice(1)->playing);

    // A source that leaves the frame, or is removed, is silenced and forgotten.
    Submit({a});
    EXPECT_FALSE(audio->Voice(2));
    audio->SourceRemoved(1);
    EXPECT_FALSE(audio->Voice(1));
    EXPECT_EQ(audio->voiceCount(), 0);
    EXPECT_EQ(audio->bufferCount(), 1);
}

TEST_F(OpenAlAudioTest, OneShotsUseABoundedPoolAndHoldForTheListenersPause) {
    auto shot = Tone("shot", 2);
    std::vector<AudioOneShotStart> shots(40);
    for (int i = 0; i < 40; ++i) {
        shots[static_cast<std::size_t>(i)].sourceId = 7;
        shots[static_cast<std::size_t>(i)].clip = shot;
    }
    Submit({}, shots);
    EXPECT_EQ(audio->oneShotsSounding(), 32);  // the oldest voices were taken over
    Submit({}, {}, true);
    EXPECT_EQ(audio->oneShotsSounding(), 0);
    Submit({}, {}, false);
    EXPECT_EQ(audio->oneShotsSounding(), 32);
    audio->SourceRemoved(7);  // they stop with their source
    EXPECT_EQ(audio->oneShotsSounding(), 0);
}

TEST_F(OpenAlAudioTest, EmptyOrSilentClipsAndPitchZeroDoNotPlay) {
    auto empty = std::make_shared<AudioClip>("empty", 22050, 1, std::vector<float>{});
    AudioSourceState s = Playing(3, empty);
    Submit({s});
    EXPECT_FALSE(audio->Voice(3)->playing);
    EXPECT_EQ(audio->bufferCount(), 0);
    s = Playing(3, Tone("held", 1));
    s.pitch = 0;  // holds its position
    Submit({s});
    EXPECT_FALSE(audio->Voice(3)->playing);
    s.pitch = 1;
    Submit({s});
    EXPECT_TRUE(audio->Voice(3)->playing);
}

}  // namespace
