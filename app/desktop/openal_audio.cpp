/*
 * Plays the engine's audio frames through OpenAL. Submit places the listener, matches the engine's
 * sources to voices_ by id, lets Update bring each voice in line, deletes voices whose source is
 * no longer listed and then starts the frame's one-shots. Looped and long-lived sounds keep their
 * own OpenAL source, while one-shots borrow from a fixed pool. Both get their sample data from
 * BufferFor, which caches uploads by clip address, so a buffer may be shared by several sources
 * and must be detached from them before it is deleted.
 */
#include "app/desktop/openal_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

using engine::Vector3;

namespace {

// While opening the device, the sound libraries write their own lines about missing cards to
// standard error; the program says it once, in its log, instead.
class QuietStandardError {
  public:
    // Points file descriptor 2 at /dev/null for the object's lifetime, which affects the whole
    // process. The flush comes first so that text already waiting still reaches the real standard
    // error.
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the original was saved, since otherwise the destructor could not
        // bring it back.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        // Flushed while the descriptor still leads to /dev/null, so lines the libraries left in
        // the buffer do not appear after the restore.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(std::string& error) {
    QuietStandardError quiet;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        error = "no audio device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The context has to be current before the constructor runs, because that already makes OpenAL
    // calls. On failure the context goes before the device it belongs to.
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the audio device would not start";
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(device, context));
}

OpenAlAudio::OpenAlAudio(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {
    // Gain falls as reference distance over distance: with a reference of 2 a source 8 away plays
    // at 2/8 = 0.25. Past the maximum distance it stops falling, rather than going silent.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The pool is made once here, so StartOneShot never creates a source.
    for (OneShotVoice& v : oneShots_) alGenSources(1, &v.source);
    samples_.reserve(48000);
}

// Sources go before buffers, as OpenAL refuses to delete a buffer still attached to one. The
// context is then released as current before it is destroyed, and the device closes last.
OpenAlAudio::~OpenAlAudio() {
    for (auto& [id, voice] : voices_) {
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
    }
    for (OneShotVoice& v : oneShots_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlAudio::DropBuffer(ALuint buffer) {
    // A buffer can only go once no source holds it.
    for (auto& [id, voice] : voices_) {
        if (voice.buffer != buffer) continue;
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        // With 0 recorded here, the voice's next Update sees a different buffer and attaches the
        // right one afresh.
        voice.buffer = 0;
        voice.started = false;
    }
    for (OneShotVoice& v : oneShots_) {
        ALint held = 0;
        // One-shot voices do not record their buffer, so OpenAL is asked. A voice that has
        // finished playing still holds its buffer and must let go too.
        alGetSourcei(v.source, AL_BUFFER, &held);
        if (static_cast<ALuint>(held) != buffer) continue;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.owner = 0;
    }
    alDeleteBuffers(1, &buffer);
}

// Returns the clip's buffer, uploading on first use, or 0 for a null or empty clip or a failed
// upload; callers take 0 as nothing to play.
ALuint OpenAlAudio::BufferFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    if (!clip || clip->samples() <= 0 || clip->frequency() <= 0) return 0;
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        // The key is a bare address, which a new clip can reuse once the old one is freed. The
        // weak pointer tells them apart without keeping the clip alive.
        if (it->second.clip.lock() == clip) return it->second.id;
        DropBuffer(it->second.id);  // a new clip where an old one lived
        buffers_.erase(it);
    }
    const auto& data = clip->data();
    samples_.resize(data.size());
    std::transform(data.begin(), data.end(), samples_.begin(), [](float s) {
        // Samples that are not finite become silence and the rest are clamped, so the conversion
        // cannot overflow a short: 0.5 becomes 16384 and 2.0 becomes 32767.
        float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        return static_cast<short>(std::lround(v * 32767.0f));
    });
    const ALenum format = clip->channels() >= 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // samples() counts per channel, so stereo doubles it: 48000 samples make 96000 shorts, or
    // 192000 bytes. The upload below is also capped at the data really present.
    const std::size_t frames = static_cast<std::size_t>(clip->samples()) *
                               static_cast<std::size_t>(clip->channels() >= 2 ? 2 : 1);
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, format, samples_.data(),
                 static_cast<ALsizei>(std::min(frames, samples_.size()) * sizeof(short)),
                 clip->frequency());
    // A failed upload is not cached, so the next call for this clip tries again.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffers_[clip.get()] = Buffer{clip, id};
    return id;
}

void OpenAlAudio::Place(ALuint source, Vector3 p, float spatialBlend, float minDistance,
                        float maxDistance) {
    // The blend works as a switch, not a mix: 0.5 and above is placed in the world, anything less
    // is not.
    if (spatialBlend >= 0.5f) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.01f));
        alSourcef(source, AL_MAX_DISTANCE, std::max(maxDistance, minDistance));
    } else {
        // A position of zero relative to the listener moves along with it, so the sound is neither
        // panned nor weakened by distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

// The match is case-sensitive and finds the word anywhere in the name: "menu_music_2" counts,
// "Music" does not.
bool IsMusic(const engine::AudioClip* clip) {
    return clip != nullptr && clip->name().find("music") != std::string::npos;
}

void OpenAlAudio::SetMasterGains(float music, float sound) {
    // Only stored here. Source voices pick the gains up in their next Update, while one-shots
    // already sounding keep the gain they started with.
    musicGain_ = std::clamp(music, 0.0f, 1.0f);
    soundGain_ = std::clamp(sound, 0.0f, 1.0f);
}

float OpenAlAudio::GainFor(const engine::AudioClip* clip) const {
    return IsMusic(clip) ? musicGain_ : soundGain_;
}

void OpenAlAudio::Update(SourceVoice& voice, const engine::AudioSourceState& s) {
    const ALuint buffer = BufferFor(s.clip);
    // OpenAL does not let a playing source change its buffer, hence the stop first. Leaving an
    // unchanged buffer alone keeps the sound running from frame to frame.
    if (buffer != voice.buffer) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
        voice.buffer = buffer;
        voice.started = false;
        voice.music = IsMusic(s.clip.get());
    }
    alSourcef(voice.source, AL_GAIN, s.volume * (voice.music ? musicGain_ : soundGain_));
    // OpenAL cannot hold a source at pitch 0; a paused source holds its position the same way.
    alSourcef(voice.source, AL_PITCH, std::clamp(s.pitch, 0.01f, 4.0f));
    alSourcei(voice.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    Place(voice.source, s.position, s.spatialBlend, s.minDistance, s.maxDistance);

    ALint state = AL_INITIAL;
    // Asked of OpenAL because a source that does not loop stops by itself at the end of its clip.
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    const bool sounding = s.playing && !s.paused && s.pitch > 0 && buffer != 0;
    if (sounding) {
        if (state == AL_PLAYING) {
            // Follow the engine when it jumped (Play again, SetTime).
            ALfloat at = 0;
            // Small differences are left alone, as each correction is a jump in the sound: with
            // the engine at 2.0 s, 2.1 s is tolerated but 2.2 s is moved back.
            alGetSourcef(voice.source, AL_SEC_OFFSET, &at);
            if (std::fabs(at - s.playPosition) > 0.15f)
                alSourcef(voice.source, AL_SEC_OFFSET, s.playPosition);
        } else if (state == AL_PAUSED) {
            // Carries on from where it was paused; if the engine has moved on, the check above
            // corrects it in a later frame.
            alSourcePlay(voice.source);
        } else {
            // A stopped or new source plays from the beginning, so it is then moved to the
            // engine's position.
            alSourcePlay(voice.source);
            alSourcef(voice.source, AL_SEC_OFFSET, s.playPosition);
        }
        voice.started = true;
    } else if (s.paused || (s.playing && s.pitch <= 0)) {
        // A voice that has not started is left as it is, and takes the engine's position when it
        // first sounds.
        if (state == AL_PLAYING) alSourcePause(voice.source);
    } else if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourceStop(voice.source);
        voice.started = false;
    }
}

void OpenAlAudio::StartOneShot(const engine::AudioOneShotStart& shot) {
    const ALuint buffer = BufferFor(shot.clip);
    // Dropped before a voice is chosen, so a shot that cannot sound does not cut off another.
    if (buffer == 0 || shot.pitch <= 0) return;
    // A free voice, else the one that started longest ago.
    OneShotVoice* voice = nullptr;
    for (OneShotVoice& v : oneShots_) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            voice = &v;
            break;
        }
        // Paused voices count as busy and can be taken here. Shots started in the same Submit
        // share a clock_ value, and among equals the earliest in the array goes.
        if (voice == nullptr || v.startedAt < voice->startedAt) voice = &v;
    }
    // The chosen voice may still be sounding, and its buffer can be replaced only after a stop.
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice->source, AL_GAIN, shot.volume * GainFor(shot.clip.get()));
    alSourcef(voice->source, AL_PITCH, std::clamp(shot.pitch, 0.01f, 4.0f));
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    Place(voice->source, shot.position, shot.spatialBlend, shot.minDistance, shot.maxDistance);
    alSourcePlay(voice->source);
    if (shot.offset > 0) alSourcef(voice->source, AL_SEC_OFFSET, shot.offset);
    voice->owner = shot.sourceId;
    voice->startedAt = clock_;
}

void OpenAlAudio::Submit(const engine::AudioFrame& frame) {
    clock_ += 1;
    const Vector3 p = frame.listenerPosition;
    const Vector3 f = frame.listenerRotation * Vector3::forward();
    const Vector3 u = frame.listenerRotation * Vector3::up();
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // The facing direction comes first, then up. With forward as (0, 0, 1), an unrotated listener
    // gives 0, 0, -1 and 0, 1, 0, which is OpenAL's default.
    const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1);  // the listener's volume is in every source's volume

    // Marks are cleared, set for the sources listed this frame, and the voices left unmarked are
    // deleted below.
    for (auto& [id, voice] : voices_) voice.seen = false;
    for (const engine::AudioSourceState& s : frame.sources) {
        auto it = voices_.find(s.sourceId);
        if (it == voices_.end()) {
            SourceVoice v;
            alGenSources(1, &v.source);
            it = voices_.emplace(s.sourceId, v).first;
        }
        it->second.seen = true;
        Update(it->second, s);
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        it = voices_.erase(it);
    }

    // The listener's pause holds the one-shots too.
    if (frame.listenerPaused != paused_) {
        // Acts only when the flag changes, and resumes only voices found paused, so finished shots
        // are not replayed.
        paused_ = frame.listenerPaused;
        for (OneShotVoice& v : oneShots_) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            if (paused_ && state == AL_PLAYING) alSourcePause(v.source);
            if (!paused_ && state == AL_PAUSED) alSourcePlay(v.source);
        }
    }
    for (const engine::AudioOneShotStart& shot : frame.oneShots) StartOneShot(shot);
}

// Silences the source at once instead of waiting for the next Submit to miss it. One-shots it
// launched stop as well, but their OpenAL sources stay in the pool.
void OpenAlAudio::SourceRemoved(int sourceId) {
    if (auto it = voices_.find(sourceId); it != voices_.end()) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }
    for (OneShotVoice& v : oneShots_) {
        if (v.owner != sourceId) continue;
        alSourceStop(v.source);
        v.owner = 0;
    }
}

// Reads the values back from OpenAL rather than from the voice's own fields, so it shows what was
// really accepted, such as a pitch of 5 clamped to 4. Empty when the id has no voice.
std::optional<OpenAlAudio::VoiceInfo> OpenAlAudio::Voice(int sourceId) const {
    auto it = voices_.find(sourceId);
    if (it == voices_.end()) return std::nullopt;
    const ALuint source = it->second.source;
    VoiceInfo info;
    ALint state = AL_INITIAL, looping = 0, relative = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_LOOPING, &looping);
    alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    alGetSourcef(source, AL_GAIN, &info.gain);
    alGetSourcef(source, AL_PITCH, &info.pitch);
    alGetSource3f(source, AL_POSITION, &info.position.x, &info.position.y, &info.position.z);
    info.playing = state == AL_PLAYING;
    info.paused = state == AL_PAUSED;
    info.looping = looping == AL_TRUE;
    info.positional = relative == AL_FALSE;
    return info;
}

int OpenAlAudio::oneShotsSounding() const {
    int count = 0;
    for (const OneShotVoice& v : oneShots_) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Paused one-shots are not counted.
        count += state == AL_PLAYING ? 1 : 0;
    }
    return count;
}

}  // namespace app
