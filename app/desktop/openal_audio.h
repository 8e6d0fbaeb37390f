#pragma once
// The sound of the windowed program: an audio backend on OpenAL Soft. Each clip is uploaded
// once to a buffer; each engine source gets its own OpenAL source (volume, pitch, loop, pause,
// position for spatial sources); one-shots play on a pool of sources.
//
// The engine's space is left-handed and OpenAL's right-handed: positions and the listener's
// orientation have their Z negated on the way in.

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_system.h"

namespace app {

// Whether the desktop's music volume governs a clip (its name says "music").
bool IsMusic(const engine::AudioClip* clip);

class OpenAlAudio final : public engine::AudioBackend {
  public:
    // Opens the default device; null, with the reason in `error`, when there is none.
    static std::unique_ptr<OpenAlAudio> Open(std::string& error);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    void Submit(const engine::AudioFrame& frame) override;
    // The desktop's volumes on top of the game's: clips named with "music" take the first,
    // every other sound the second; 0 to 1. Applied from the next frame on.
    void SetMasterGains(float music, float sound);
    void SourceRemoved(int sourceId) override;

    // How OpenAL voices an engine source now, for checks and diagnostics.
    struct VoiceInfo {
        bool playing = false;
        bool paused = false;
        bool looping = false;
        float gain = 0;
        float pitch = 0;
        bool positional = false;
        engine::Vector3 position;  // OpenAL's space
    };
    std::optional<VoiceInfo> Voice(int sourceId) const;
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int bufferCount() const { return static_cast<int>(buffers_.size()); }
    int oneShotsSounding() const;

  private:
    OpenAlAudio(ALCdevice* device, ALCcontext* context);

    struct Buffer {
        std::weak_ptr<const engine::AudioClip> clip;
        ALuint id = 0;
    };
    struct SourceVoice {
        ALuint source = 0;
        ALuint buffer = 0;
        bool started = false;  // played since its clip was set
        bool seen = false;     // in this frame's list
        bool music = false;    // its clip follows the music volume (found when the clip is set)
    };
    struct OneShotVoice {
        ALuint source = 0;
        int owner = 0;  // engine source id; 0 when free
        double startedAt = 0;
    };
    static constexpr int kOneShotVoices = 32;

    ALuint BufferFor(const std::shared_ptr<const engine::AudioClip>& clip);
    void Place(ALuint source, engine::Vector3 position, float spatialBlend, float minDistance,
               float maxDistance);
    void Update(SourceVoice& voice, const engine::AudioSourceState& state);
    void StartOneShot(const engine::AudioOneShotStart& shot);
    void DropBuffer(ALuint buffer);
    float GainFor(const engine::AudioClip* clip) const;

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<const engine::AudioClip*, Buffer> buffers_;
    std::unordered_map<int, SourceVoice> voices_;
    std::array<OneShotVoice, kOneShotVoices> oneShots_{};
    std::vector<short> samples_;  // conversion scratch
    bool paused_ = false;
    float musicGain_ = 1;
    float soundGain_ = 1;
    double clock_ = 0;  // frames submitted, for picking the oldest one-shot
};

}  // namespace app
