#pragma once
// The audio system: advances every source on the audio clock (real time, frozen while the
// listener is paused) and hands the backend the state of every source once per frame.
// Headless runs use the null backend, which keeps the exact timing and makes no sound.

#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class AudioSource;
class AudioListener;

// One source as the backend should voice it this frame.
struct AudioSourceState {
    int sourceId = 0;
    std::shared_ptr<const AudioClip> clip;
    Vector3 position;
    float volume = 1;  // source volume × listener volume; 0 when muted
    float pitch = 1;
    bool loop = false;
    bool playing = false;    // the clip sounds (not paused, not over)
    bool paused = false;     // held by Pause or by the listener's pause: resume, do not restart
    float playPosition = 0;  // seconds into the clip
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
};

// A one-shot that started since the last frame (fire and forget; it stops with its source).
struct AudioOneShotStart {
    int sourceId = 0;
    std::shared_ptr<const AudioClip> clip;
    Vector3 position;
    float volume = 1;
    float pitch = 1;
    float offset = 0;  // seconds already played when reported
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
};

struct AudioFrame {
    std::span<const AudioSourceState> sources;
    std::span<const AudioOneShotStart> oneShots;
    float listenerVolume = 1;
    bool listenerPaused = false;
    Vector3 listenerPosition;
    Quaternion listenerRotation;
};

// What plays the sound. The windowed program plugs OpenAL in here.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Submit(const AudioFrame& frame) = 0;
    // The source is gone (disabled or destroyed): silence its voices.
    virtual void SourceRemoved(int sourceId) { (void)sourceId; }
};

class NullAudioBackend : public AudioBackend {
  public:
    void Submit(const AudioFrame&) override {}
};

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    void AfterLateUpdate(float dt) override;

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Real seconds since start, not counting time spent with the listener paused.
    double Now() const;

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    bool listenerPaused() const { return pausedSince_ >= 0; }
    void SetListenerPaused(bool paused);

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);
    // The first enabled listener, or empty.
    Ref<AudioListener> listener() const;
    std::size_t sourceCount() const { return sources_.size(); }

  private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<AudioSourceState> states_;          // scratch, reused every frame
    std::vector<AudioOneShotStart> oneShotStarts_;  // scratch, reused every frame
    float listenerVolume_ = 1;
    double pausedTotal_ = 0;
    double pausedSince_ = -1;  // unscaled time the pause began; -1 when not paused
};

}  // namespace engine
