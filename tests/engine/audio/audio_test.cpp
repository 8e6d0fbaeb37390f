/*
 * Checks how audio sources keep time, what the audio system hands to its backend on a frame, and
 * what the shared bank of clips contains. Most source tests play silent clips of a chosen length
 * and step the engine, since isPlaying() and time() depend on the length and not on the sound. A
 * recording backend, given to the system by ownership, stores the submitted frames so that volume,
 * position and one-shots can be compared. The bank tests need no engine and read the sample data
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Makes a mono clip of seconds * rate zero samples, so 0.25 s at the default rate is 250 samples.
// The low rate keeps the buffers small.
std::shared_ptr<const AudioClip> Silence(const char* name, float seconds, int rate = 1000) {
    return std::make_shared<const AudioClip>(
        name, rate, 1, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f));
}

// Keeps what the system hands over, as a real backend would see it.
class RecordingBackend : public AudioBackend {
  public:
    std::vector<AudioSourceState> lastSources;
    std::vector<AudioOneShotStart> oneShots;
    std::vector<int> removed;
    // Starts at a value no test sets, so a check on the volume can pass only after a frame has
    // been submitted.
    float listenerVolume = -1;
    bool listenerPaused = false;
    int frames = 0;
    void Submit(const AudioFrame& frame) override {
        ++frames;
        // The sources are a snapshot that each frame replaces, while the one-shots pile up. A
        // one-shot reported on two frames would therefore leave two entries.
        lastSources.assign(frame.sources.begin(), frame.sources.end());
        oneShots.insert(oneShots.end(), frame.oneShots.begin(), frame.oneShots.end());
        listenerVolume = frame.listenerVolume;
        listenerPaused = frame.listenerPaused;
    }
    void SourceRemoved(int id) override { removed.push_back(id); }
};

class AudioTest : public EngineTest {
  protected:
    AudioSource& MakeSource(std::shared_ptr<const AudioClip> clip = nullptr,
                            const char* name = "speaker") {
        GameObject& go = eng().CreateGameObject(name);
        AudioSource& s = go.AddComponent<AudioSource>();
        // Turned off before the clip is set, so a source keeps silent until a test calls Play or
        // turns this back on.
        s.playOnAwake = false;
        s.SetClip(std::move(clip));
        return s;
    }
};

TEST(AudioClipTest, LengthComesFromFramesAndRate) {
    // With two channels, 101 values make 50 whole frames. The odd value is dropped, which leaves
    // 100, and 50 frames at rate 100 last 0.5 s.
    AudioClip stereo("s", 100, 2, std::vector<float>(101, 0.5f));  // a trailing half frame
    EXPECT_EQ(stereo.samples(), 50);
    EXPECT_EQ(stereo.data().size(), 100u);
    EXPECT_FLOAT_EQ(stereo.length(), 0.5f);
    EXPECT_EQ(stereo.channels(), 2);
}

TEST_F(AudioTest, PlaysForLengthOverPitchInRealTimeEvenAtTimeScaleZero) {
    struct Case {
        float length, pitch, fps, timeScale;
    };
    // The time scale varies from 0 to 1 but takes no part in the expected duration, because
    // sources run on real time.
    const Case cases[] = {
        {0.5f, 1.0f, 60, 0.0f}, {0.5f, 2.0f, 60, 0.0f},  {1.0f, 0.9f, 60, 1.0f},
        {0.3f, 1.0f, 30, 0.5f}, {0.25f, 0.5f, 50, 0.0f},
    };
    for (const Case& k : cases) {
        frameTime = 1.0f / k.fps;
        eng().time().timeScale = k.timeScale;
        AudioSource& s = MakeSource(Silence("shot", k.length));
        s.pitch = k.pitch;
        s.Play();
        const double duration = k.length / k.pitch;
        // Goes on for half a second past the end, so a clip that started again by itself would be
        // caught.
        for (int frame = 1; frame * frameTime < duration + 0.5; ++frame) {
            StepFrames(1);
            // The small margin makes a frame that lands on the end count as ended: 0.5 s at 60 fps
            // plays through frame 29 and is over at frame 30.
            const bool expected = frame * static_cast<double>(frameTime) < duration - 1e-6;
            ASSERT_EQ(s.isPlaying(), expected)
                << "L=" << k.length << " p=" << k.pitch << " fps=" << k.fps << " frame " << frame;
        }
        EXPECT_EQ(s.time(), 0.0f) << "an ended clip is back at its start";
        Destroy(s.gameObject());
    }
}

TEST_F(AudioTest, LoopingWrapsAndStopEnds) {
    AudioSource& s = MakeSource(Silence("walk", 0.5f));
    s.loop = true;
    s.Play();
    StepSeconds(1.25);
    EXPECT_TRUE(s.isPlaying());
    // Two full loops take 1 s of the 1.25 s, which leaves the position at 0.25 s.
    EXPECT_NEAR(s.time(), 0.25f, 0.02f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioTest, OneShotCountsAsPlayingAndLeavesClip) {
    auto loopClip = Silence("walk", 2.0f);
    auto land = Silence("land", 0.25f);
    AudioSource& s = MakeSource(loopClip);
    // A one-shot runs beside the source's own clip: isPlaying() turns true although Play was not
    // called, and clip() stays as it was.
    s.PlayOneShot(land);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip(), loopClip);
    StepSeconds(0.2);
    EXPECT_TRUE(s.isPlaying());
    // This makes 0.3 s, past the 0.25 s one-shot but well inside the 2 s clip, so a clip started
    // by mistake would still be playing.
    StepSeconds(0.1);
    EXPECT_FALSE(s.isPlaying()) << "the one-shot is over and the clip was never played";
    EXPECT_EQ(s.clip(), loopClip);

    s.Play();
    s.PlayOneShot(land, 0.5f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying()) << "Stop silences one-shots too";

    Log::Clear();
    s.PlayOneShot(nullptr);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::Contains("null audio clip"));
}

TEST_F(AudioTest, PauseHoldsThePositionAndUnPauseResumes) {
    AudioSource& s = MakeSource(Silence("music", 1.0f));
    s.Play();
    StepSeconds(0.4);
    s.Pause();
    // A paused source reports that it is not playing, so isPaused() is needed to tell it from a
    // stopped one.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    const float held = s.time();
    EXPECT_NEAR(held, 0.4f, 0.02f);
    StepSeconds(2.0);
    EXPECT_FLOAT_EQ(s.time(), held);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    // 0.4 + 0.5 = 0.9 s have been played, still under the 1 s length. The next 0.15 s brings it to
    // 1.05 s, and the two paused seconds do not count.
    StepSeconds(0.5);
    EXPECT_TRUE(s.isPlaying());
    StepSeconds(0.15);
    EXPECT_FALSE(s.isPlaying()) << "1 s of playing in all";
}

TEST_F(AudioTest, ChangingTheClipStopsItAndPlayNeedsAnEnabledSource) {
    auto walk = Silence("walk", 1.0f);
    auto climb = Silence("climb", 1.0f);
    AudioSource& s = MakeSource(walk);
    s.loop = true;
    s.Play();
    s.SetClip(walk);
    EXPECT_TRUE(s.isPlaying()) << "the same clip again changes nothing";
    s.SetClip(climb);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());

    // Deactivating the object stops its looping source, and Play is then refused with a log line
    // until the object is active again.
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    Log::Clear();
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::Contains("disabled audio source"));

    s.playOnAwake = true;
    s.gameObject().SetActive(true);
    EXPECT_TRUE(s.isPlaying()) << "playOnAwake plays on enable";
}

TEST_F(AudioTest, ListenerPauseFreezesAndVolumeScalesWhatTheBackendGets) {
    auto backendOwned = std::make_unique<RecordingBackend>();
    // The reference is taken before the pointer is moved. The move passes on ownership and leaves
    // the backend at its address, so the test can go on reading it while the system holds it.
    RecordingBackend& backend = *backendOwned;
    eng().System<AudioSystem>().SetBackend(std::move(backendOwned));
    GameObject& ears = eng().CreateGameObject("camera");
    ears.AddComponent<AudioListener>();

    AudioSource& s = MakeSource(Silence("engine", 1.0f));
    s.transform().SetPosition({1, 2, 3});
    s.volume = 0.8f;
    s.pitch = 1.25f;
    s.loop = true;
    s.spatialBlend = 1;
    s.Play();
    AudioListener::SetVolume(0.5f);
    StepFrames(1);
    ASSERT_EQ(backend.lastSources.size(), 1u);
    AudioSourceState st = backend.lastSources[0];
    EXPECT_EQ(st.sourceId, s.GetInstanceID());
    EXPECT_EQ(st.clip, s.clip());
    EXPECT_EQ(st.position, Vector3(1, 2, 3));
    // The source's 0.8 is already multiplied by the listener's 0.5. The frame also carries the
    // listener volume by itself, so a backend that applied both would scale the sound twice.
    EXPECT_FLOAT_EQ(st.volume, 0.4f);
    EXPECT_FLOAT_EQ(st.pitch, 1.25f);
    EXPECT_TRUE(st.loop && st.playing && !st.paused);
    // In one frame the position advances by pitch / 60, which is 1.25 / 60 = 0.021 s.
    EXPECT_NEAR(st.playPosition, 1.25f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(backend.listenerVolume, 0.5f);

    AudioListener::SetPause(true);
    const float held = s.time();
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(s.time(), held);
    EXPECT_TRUE(backend.listenerPaused);
    EXPECT_TRUE(backend.lastSources[0].paused);
    // The listener's pause reaches the backend as a source that is paused and not playing, though
    // Pause was not called on the source.
    EXPECT_FALSE(backend.lastSources[0].playing);
    AudioListener::SetPause(false);
    StepSeconds(0.2);
    // 0.2 s of real time at pitch 1.25 moves the position by 0.25 s.
    EXPECT_NEAR(s.time(), held + 0.25f, 0.03f);

    s.mute = true;
    StepFrames(1);
    EXPECT_EQ(backend.lastSources[0].volume, 0.0f);
    EXPECT_TRUE(backend.lastSources[0].playing) << "muted sources keep time";
}

TEST_F(AudioTest, BackendHearsEachOneShotOnceAndRemovedSources) {
    auto backendOwned = std::make_unique<RecordingBackend>();
    RecordingBackend& backend = *backendOwned;
    eng().System<AudioSystem>().SetBackend(std::move(backendOwned));
    AudioSource& s = MakeSource();
    auto hurt = Silence("hurt", 0.5f);
    s.PlayOneShot(hurt, 0.5f);
    StepFrames(3);
    // Three frames have been submitted, yet the one-shot may appear just once, in the first frame
    // after it was started.
    ASSERT_EQ(backend.oneShots.size(), 1u);
    EXPECT_EQ(backend.oneShots[0].clip, hurt);
    EXPECT_FLOAT_EQ(backend.oneShots[0].volume, 0.5f);
    // Started between frames, it has played one frame by the time it is reported.
    EXPECT_NEAR(backend.oneShots[0].offset, 1.0f / 60, 1e-4f);
    EXPECT_FALSE(backend.lastSources.at(0).playing) << "the clip itself does not play";

    // The id is read first, because the source is gone by the time the backend's list is checked.
    const int id = s.GetInstanceID();
    Destroy(s.gameObject());
    StepFrames(2);  // removed at the end of the first
    EXPECT_EQ(backend.removed, std::vector<int>{id});
    EXPECT_TRUE(backend.lastSources.empty());
}

TEST(AudioClipBankTest, MakesDistinctAudibleShortClips) {
    const AudioClipBank& bank = AudioClipBank::Shared();
    const char* required[] = {
        "pistol_shot",  "shotgun_shot",    "rifle_shot",   "rocket_shot",
        "reload",       "empty_click",     "footstep_1",   "walk_loop",
        "run_loop",     "crouch_loop",     "ladder_loop",  "jump",
        "land",         "hurt_1",          "hurt_2",       "explosion_1",
        "explosion_2",  "impact_concrete", "impact_metal", "impact_wood",
        "impact_flesh", "impact_glass",    "impact_water", "ui_click",
        "menu_music",
    };
    for (const char* name : required) EXPECT_TRUE(bank.Has(name)) << name;

    std::set<std::string> names;
    for (const auto& c : bank.clips()) {
        SCOPED_TRACE(c->name());
        EXPECT_TRUE(names.insert(c->name()).second) << "duplicate name";
        EXPECT_EQ(c->frequency(), AudioClipBank::kFrequency);
        EXPECT_GT(c->length(), 0.04f);
        EXPECT_LE(c->length(), c->name() == "menu_music" ? 10.0f : 2.0f);
        double energy = 0;
        float peak = 0;
        for (float v : c->data()) {
            // A NaN would slip past the peak check, since std::max(peak, NaN) keeps the old peak.
            ASSERT_TRUE(std::isfinite(v));
            energy += static_cast<double>(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 1.0f);
        // Takes the root mean square of the samples, so one loud click in an otherwise silent clip
        // does not count as audible.
        EXPECT_GT(std::sqrt(energy / c->data().size()), 0.02) << "audible";
    }
    // No two clips are the same sound.
    const auto& clips = bank.clips();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Starting at i + 1 compares each pair once and keeps a clip from being compared with
        // itself.
        for (std::size_t j = i + 1; j < clips.size(); ++j) {
            const auto& a = clips[i]->data();
            const auto& b = clips[j]->data();
            double diff = 0;
            for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
                diff = std::max(diff, static_cast<double>(std::fabs(a[k] - b[k])));
            }
            // Clips of different size pass at once. For equal sizes the largest gap between two
            // samples at the same place must exceed 0.05.
            EXPECT_TRUE(a.size() != b.size() || diff > 0.05)
                << clips[i]->name() << " vs " << clips[j]->name();
        }
    }
    // Variants gathers the numbered clips that share a base name, such as hurt_1 and hurt_2. This
    // count is exact, so adding a hurt clip means changing it, while the two below are lower
    // bounds.
    EXPECT_EQ(bank.Variants("hurt").size(), 3u);
    EXPECT_GE(bank.Variants("footstep").size(), 2u);
    EXPECT_GE(bank.Variants("explosion").size(), 2u);
}

TEST(AudioClipBankTest, MissingClipIsNullAndLogged) {
    Log::Clear();
    // A missing clip comes back as a null pointer and its name goes to the log, so a caller has to
    // check the result before using it.
    EXPECT_EQ(AudioClipBank::Shared().Clip("kazoo"), nullptr);
    EXPECT_TRUE(Log::Contains("kazoo"));
    EXPECT_NE(AudioClipBank::Shared().Clip("ui_click"), nullptr);
}

}  // namespace
