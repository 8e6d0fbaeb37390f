/*
 * Keeps the lists of sources and listeners, the audio clock and the master volume, and submits one
 * AudioFrame to the backend from each AfterLateUpdate. The clock is unscaled engine time minus the
 * time spent in listener pause, so freezing it holds every source without changing any of them.
 * Each update advances a source first, then records its state and the one-shots not yet reported.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), backend_(std::make_unique<NullAudioBackend>()) {
    states_.reserve(64);
    oneShotStarts_.reserve(32);
}

AudioSystem::~AudioSystem() = default;

// Null selects the silent backend, so backend_ can be called without a check.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

// Stays continuous across a pause. With pausedTotal_ 5, pausing at 30 holds the clock at 25;
// resuming at 40 raises the total to 15, and 40 - 15 is again 25.
double AudioSystem::Now() const {
    const double end = listenerPaused() ? pausedSince_ : engine_.time().unscaledTime;
    return end - pausedTotal_;
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

// Repeating the current state changes nothing, so a second pause call can't move the start of the
// pause.
void AudioSystem::SetListenerPaused(bool paused) {
    const double now = engine_.time().unscaledTime;
    if (paused && !listenerPaused()) {
        pausedSince_ = now;
    } else if (!paused && listenerPaused()) {
        pausedTotal_ += now - pausedSince_;
        pausedSince_ = -1;
    }
}

// A source already listed is skipped, otherwise it would be reported twice per frame.
void AudioSystem::Add(AudioSource& source) {
    for (const auto& r : sources_) {
        if (r.get() == &source) return;
    }
    sources_.emplace_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
    const int id = source.GetInstanceID();
    const auto before = sources_.size();
    // Refs whose source is gone are swept out in the same pass.
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &source; });
    if (sources_.size() != before) backend_->SourceRemoved(id);
}

void AudioSystem::Add(AudioListener& listener) {
    for (const auto& r : listeners_) {
        if (r.get() == &listener) return;
    }
    listeners_.emplace_back(&listener);
}

void AudioSystem::Remove(AudioListener& listener) {
    std::erase_if(listeners_,
                  [&](const Ref<AudioListener>& r) { return !r || r.get() == &listener; });
}

// The earliest added listener that is active and enabled wins; the result is empty if there is
// none.
Ref<AudioListener> AudioSystem::listener() const {
    for (const auto& r : listeners_) {
        if (r && r->isActiveAndEnabled()) return r;
    }
    return {};
}

void AudioSystem::AfterLateUpdate(float) {
    const double now = Now();
    const bool paused = listenerPaused();
    states_.clear();
    oneShotStarts_.clear();
    for (const auto& ref : sources_) {
        AudioSource* s = ref.get();
        if (s == nullptr) continue;
        s->Advance(now);
        // Already includes the master volume: source 0.8 and listener 0.5 give 0.4. A backend that
        // also applied frame.listenerVolume would count it twice.
        const float gain = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * listenerVolume_;
        const Vector3 position = s->transform().position();
        AudioSourceState st;
        st.sourceId = s->GetInstanceID();
        st.clip = s->clip();
        st.position = position;
        st.volume = gain;
        st.pitch = std::max(0.0f, s->pitch);
        st.loop = s->loop;
        st.playing = s->clipPlaying() && !paused;
        // A listener pause reports a running clip as paused rather than stopped; a clip that has
        // ended is neither playing nor paused by it.
        st.paused = s->isPaused() || (paused && s->clipPlaying());
        st.playPosition = s->time();
        st.spatialBlend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
        st.minDistance = s->minDistance;
        st.maxDistance = s->maxDistance;
        states_.push_back(std::move(st));
        for (AudioSource::OneShot& shot : s->oneShots()) {
            if (shot.reported) continue;
            // Set on the stored one-shot through the reference, so later frames skip it and its
            // start is sent once.
            shot.reported = true;
            AudioOneShotStart start;
            start.sourceId = s->GetInstanceID();
            start.clip = shot.clip;
            start.position = position;
            // volumeScale has a floor of 0 but no ceiling, so a scale of 2 turns a gain of 0.4
            // into 0.8.
            start.volume = gain * std::max(0.0f, shot.volumeScale);
            start.pitch = std::max(0.0f, s->pitch);
            start.offset = static_cast<float>(shot.position);
            start.spatialBlend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
            start.minDistance = s->minDistance;
            start.maxDistance = s->maxDistance;
            oneShotStarts_.push_back(std::move(start));
        }
    }
    AudioFrame frame;
    frame.sources = states_;
    frame.oneShots = oneShotStarts_;
    frame.listenerVolume = listenerVolume_;
    frame.listenerPaused = paused;
    if (Ref<AudioListener> l = listener()) {
        frame.listenerPosition = l->transform().position();
        frame.listenerRotation = l->transform().rotation();
    }
    backend_->Submit(frame);
}

}  // namespace engine
