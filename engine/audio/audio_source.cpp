/*
 * A source stores a position plus the audio-clock time at which it was true, and works out the
 * present position from the two on demand. Queries such as isPlaying and time only read; Advance
 * folds the elapsed time into the stored values and drops what has ended. The clip and the
 * one-shots share one pause flag and the source's pitch, but each one-shot keeps its own position
 * and clock.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Float frame deltas summed in double land within this of the exact clip end.
constexpr double kEndTolerance = 1e-6;
// A source keeps at most this many one-shots; a new one beyond it replaces the oldest.
constexpr std::size_t kMaxOneShots = 32;

double OneShotPosition(const AudioSource::OneShot& s, double now, float pitch, bool paused) {
    if (paused) return s.position;
    return s.position + std::max(0.0, now - s.clock) * std::max(0.0f, pitch);
}

// Relies on PlayOneShot turning null clips away, since the clip is dereferenced unchecked.
bool OneShotOver(const AudioSource::OneShot& s, double position) {
    return position + kEndTolerance >= s.clip->length();
}

}  // namespace

double AudioSource::Now() const {
    return engine().System<AudioSystem>().Now();
}

// With position_ 2, clock_ 10, pitch 2 and a clock now at 10.5 this gives 3. Negative pitch or
// elapsed time counts as 0, so playback never runs backwards.
double AudioSource::Position() const {
    if (!playing_ || paused_) return position_;
    return position_ + std::max(0.0, Now() - clock_) * std::max(0.0f, pitch);
}

bool AudioSource::RunOut() const {
    if (!clip_) return true;
    return !loop && Position() + kEndTolerance >= clip_->length();
}

// paused_ is left alone because the one-shots share it.
void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    playing_ = false;
    position_ = 0;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + gameObject().name() + "')");
        return;
    }
    if (!clip_) return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    clock_ = Now();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot was called with a null audio clip ('" + gameObject().name() +
                     "')");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + gameObject().name() + "')");
        return;
    }
    // One-shots are appended in start order, so the front one is the oldest.
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back(OneShot{std::move(clip), volumeScale, 0, Now(), false});
}

void AudioSource::Pause() {
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    const double now = Now();
    // Must be read before paused_ is set: from then on Position() returns the stored position_ and
    // the time since clock_ would be lost.
    position_ = Position();
    for (OneShot& s : oneShots_) {
        s.position = OneShotPosition(s, now, pitch, false);
        s.clock = now;
    }
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    const double now = Now();
    paused_ = false;
    // Restarting the clocks leaves the paused span out. A clip paused at 1.5 s for 30 s goes on
    // from 1.5, not 31.5.
    clock_ = now;
    for (OneShot& s : oneShots_) s.clock = now;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    // playing_ stays true after the clip's end until the next Advance, hence the RunOut check.
    if (playing_ && !RunOut()) return true;
    if (oneShots_.empty()) return false;
    const double now = Now();
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) {
        return !OneShotOver(s, OneShotPosition(s, now, pitch, false));
    });
}

float AudioSource::time() const {
    if (!clip_ || clip_->length() <= 0) return 0;
    const double L = clip_->length();
    const double p = Position();
    // Wraps without changing position_: for L = 2 and p = 5, two whole loops come off and 1 is
    // left.
    if (loop) return static_cast<float>(p - std::floor(p / L) * L);
    if (playing_ && p + kEndTolerance >= L) return 0;  // over: back at the start
    return static_cast<float>(std::min(p, L));
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the range is empty and the position becomes 0.
    const double L = clip_ ? clip_->length() : 0.0;
    position_ = std::clamp(static_cast<double>(seconds), 0.0, L);
    clock_ = Now();
}

void AudioSource::Advance(double now) {
    if (playing_ && !paused_) {
        position_ += std::max(0.0, now - clock_) * std::max(0.0f, pitch);
        clock_ = now;
        const double L = clip_ ? clip_->length() : 0.0;
        if (!clip_ || (!loop && position_ + kEndTolerance >= L)) {
            playing_ = false;
            position_ = 0;
        } else if (loop && L > 0 && position_ >= L) {
            // Keeps the overshoot, so the loop stays in time even when one step spans several
            // rounds.
            position_ -= std::floor(position_ / L) * L;
        }
    }
    // Paused one-shots keep their old clocks here; UnPause renews them before time counts again.
    if (paused_) return;
    for (OneShot& s : oneShots_) {
        s.position = OneShotPosition(s, now, pitch, false);
        s.clock = now;
    }
    std::erase_if(oneShots_, [](const OneShot& s) { return OneShotOver(s, s.position); });
}

void AudioSource::OnEnable() {
    engine().System<AudioSystem>().Add(*this);
    if (playOnAwake && clip_) Play();
}

// Stopping also clears the position and the one-shots, so nothing resumes when the source is
// enabled again.
void AudioSource::OnDisable() {
    Stop();
    if (auto* system = engine().FindSystem<AudioSystem>()) system->Remove(*this);
}

}  // namespace engine
