/*
 * Keeps a clip's keys and events sorted by time and answers two questions for a player: what pose
 * a curve has at a given time, and which events the playhead passes when it moves. The playhead
 * comes in as unwrapped seconds since the start; WrappedTime folds it into the clip for posing,
 * while SendEvents cuts the same timeline into passes and hands each one to SendRange or
 * SendRangeBackwards. The clip holds no playhead of its own, so many players can share it, each
 * passing its own times.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A long frame over a very short looping clip walks at most this many passes for events.
constexpr long kMaxEventPasses = 64;

// Index of the first key strictly later than `time`, so a key exactly at `time` counts as already
// reached. The keys must be sorted.
template <class Key>
std::size_t UpperKey(const std::vector<Key>& keys, float time) {
    return static_cast<std::size_t>(
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](float t, const Key& k) { return t < k.time; }) -
        keys.begin());
}

// Inserts after any keys of equal time, so events added for the same moment fire in the order they
// were added, except in a backward pass, which reverses them.
template <class Key>
void InsertSorted(std::vector<Key>& keys, Key key) {
    keys.insert(keys.begin() + static_cast<long>(UpperKey(keys, key.time)), key);
}

}  // namespace

bool TransformCurve::SamplePosition(float time, Vector3& out) const {
    if (position.empty()) return false;
    std::size_t i = UpperKey(position, time);
    if (i == 0) {
        out = position.front().value;
    } else if (i == position.size()) {
        out = position.back().value;
    } else {
        // Here a.time <= time < b.time. With keys at 1 and 3 and time 2, i is 1 and the blend
        // factor is (2 - 1) / 2 = 0.5. Two keys at one time make a jump to the later-added value.
        const PositionKey& a = position[i - 1];
        const PositionKey& b = position[i];
        float span = b.time - a.time;
        out = Vector3::Lerp(a.value, b.value, span > 0 ? (time - a.time) / span : 1.0f);
    }
    return true;
}

bool TransformCurve::SampleRotation(float time, Quaternion& out) const {
    if (rotation.empty()) return false;
    std::size_t i = UpperKey(rotation, time);
    if (i == 0) {
        out = rotation.front().value;
    } else if (i == rotation.size()) {
        out = rotation.back().value;
    } else {
        const RotationKey& a = rotation[i - 1];
        const RotationKey& b = rotation[i];
        float span = b.time - a.time;
        out = Quaternion::Slerp(a.value, b.value, span > 0 ? (time - a.time) / span : 1.0f);
    }
    return true;
}

AnimationClip::AnimationClip(std::string name, float length, WrapMode mode)
    : wrapMode(mode), name_(std::move(name)), length_(std::max(0.0f, length)) {}

// A negative time moves to 0. SendEvents depends on this clamping: its ranges stay within [0,
// length_], so an event outside them would not be reached.
void AnimationClip::AddEvent(float time, MessageId functionName, MessageArg argument) {
    if (time > length_ || time < 0) {
        Log::Warning("Animation event " + functionName.name() + " of clip '" + name_ +
                     "' lies outside the clip; it fires at the nearest end");
        time = std::clamp(time, 0.0f, length_);
    }
    AnimationEvent e{time, functionName, argument};
    InsertSorted(events_, e);
}

// Paths are unique within the clip. The returned reference is for immediate use, as adding another
// curve may move the vector's storage.
TransformCurve& AnimationClip::CurveFor(std::string_view path) {
    for (TransformCurve& c : curves_) {
        if (c.path == path) return c;
    }
    curves_.push_back(TransformCurve{std::string(path), {}, {}});
    return curves_.back();
}

void AnimationClip::AddPositionKey(std::string_view path, float time, Vector3 value) {
    InsertSorted(CurveFor(path).position, PositionKey{time, value});
}

void AnimationClip::AddRotationKey(std::string_view path, float time, Quaternion value) {
    InsertSorted(CurveFor(path).rotation, RotationKey{time, value});
}

float AnimationClip::WrappedTime(double time, WrapMode mode) const {
    if (length_ <= 0) return 0;
    const double L = length_;
    switch (mode) {
        case WrapMode::Loop:
            // With L = 2, time 5 gives 5 - 2 * 2 = 1, and time 4 gives 0 rather than 2. The clamp
            // absorbs rounding at the ends.
            return static_cast<float>(std::clamp(time - std::floor(time / L) * L, 0.0, L));
        case WrapMode::PingPong:
            return Mathf::PingPong(static_cast<float>(time), length_);
        default:
            return static_cast<float>(std::clamp(time, 0.0, L));
    }
}

// Covers (lo, hi], or [lo, hi] with includeLo. Leaving lo out keeps an event on a step boundary
// from firing in both steps.
void AnimationClip::SendRange(GameObject& target, double lo, double hi, bool includeLo) const {
    for (const AnimationEvent& e : events_) {
        if (e.time > hi) break;
        if (e.time > lo || (includeLo && e.time >= lo)) {
            target.SendMessage(e.functionName, e.argument, SendMessageOptions::RequireReceiver);
        }
    }
}

// Covers [lo, hi) from late to early, the mirror of SendRange: the point the playhead starts from
// is excluded and the point it reaches is included.
void AnimationClip::SendRangeBackwards(GameObject& target, double hi, double lo) const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
        if (it->time < lo) break;
        if (it->time < hi) {
            target.SendMessage(it->functionName, it->argument, SendMessageOptions::RequireReceiver);
        }
    }
}

// Handlers run while events_ is being walked, so the caller must keep the clip alive throughout.
void AnimationClip::SendEvents(GameObject& target, WrapMode mode, double from, double to,
                               bool includeStart) const {
    if (events_.empty() || to < from) return;
    const double L = length_;
    if (L <= 0) {
        // With no length every event sits at 0, so they fire once at the start and not on each
        // later step.
        if (includeStart) SendRange(target, 0, 0, true);
        return;
    }
    if (mode != WrapMode::Loop && mode != WrapMode::PingPong) {
        if (from > L) return;
        SendRange(target, from, std::min(to, L), includeStart);
        return;
    }
    // Both ends are reduced to (pass, local time) the same way every step, so consecutive
    // steps tile the timeline and every event fires once per pass.
    const long firstPass = static_cast<long>(std::floor(from / L));
    const long lastPass = static_cast<long>(std::floor(to / L));
    // When the cap applies, the earliest passes are dropped and the latest are kept.
    const long startPass = std::max(firstPass, lastPass - kMaxEventPasses);
    for (long k = startPass; k <= lastPass; ++k) {
        const double start = static_cast<double>(k) * L;
        const double lo = std::clamp(from - start, 0.0, L);
        const double hi = std::clamp(to - start, 0.0, L);
        if (hi < lo) continue;
        const bool atPlayStart = (k == firstPass) && includeStart;
        if (mode == WrapMode::Loop) {
            // For L = 1, moving from 0.8 to 2.3 sends (0.8, 1], then [0, 1], then [0, 0.3]. Passes
            // after the first include their start, so an event at 0 fires on each wrap.
            SendRange(target, lo, hi, atPlayStart || k != firstPass);
        } else if (k % 2 == 0) {
            // Forward pass; its start is the previous backward pass's end, already fired.
            SendRange(target, lo, hi, atPlayStart);
        } else {
            // Local time runs down from L here. For L = 1, moving from 1.3 to 1.6 covers clip
            // times 0.7 down to 0.4. An event at L belongs to the forward pass before.
            SendRangeBackwards(target, L - lo, L - hi);
        }
    }
}

WrapMode ResolveWrapMode(WrapMode clip, WrapMode fallback) {
    if (clip != WrapMode::Default) return clip;
    return fallback != WrapMode::Default ? fallback : WrapMode::Once;
}

}  // namespace engine
