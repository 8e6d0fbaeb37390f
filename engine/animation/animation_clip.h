#pragma once
// Animation clips: a named length with optional keyframed child transforms and timed events.
// Clips are shared game data; both the legacy clip player (Animation) and the Animator's states
// play them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/messages.h"

namespace engine {

class GameObject;

// How a clip behaves at its end. Default defers to the player (and finally to Once).
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

// A message sent to the animated object when the playhead passes `time` (clip seconds).
// The argument is nothing, a float or an int.
struct AnimationEvent {
    float time = 0;
    MessageId functionName;
    MessageArg argument;
};

struct PositionKey {
    float time = 0;
    Vector3 value;
};

struct RotationKey {
    float time = 0;
    Quaternion value;
};

// Keyframed local pose of one transform below the animated object. `path` names it like
// Transform::Find ("Arm/Hand"); the empty path is the animated object itself.
struct TransformCurve {
    std::string path;
    std::vector<PositionKey> position;  // sorted by time
    std::vector<RotationKey> rotation;  // sorted by time

    // Linear between keys, held before the first and after the last. False without keys.
    bool SamplePosition(float time, Vector3& out) const;
    bool SampleRotation(float time, Quaternion& out) const;
};

class AnimationClip {
  public:
    AnimationClip(std::string name, float length, WrapMode wrapMode = WrapMode::Default);

    const std::string& name() const { return name_; }
    // Seconds at speed 1; never negative.
    float length() const { return length_; }
    WrapMode wrapMode = WrapMode::Default;

    // Events beyond the clip's end are moved to its end (with a warning) so they still fire.
    void AddEvent(float time, MessageId functionName, MessageArg argument = {});
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Adds keys to the curve of `path`, creating it; keys are kept sorted by time.
    void AddPositionKey(std::string_view path, float time, Vector3 value);
    void AddRotationKey(std::string_view path, float time, Quaternion value);
    const std::vector<TransformCurve>& curves() const { return curves_; }

    // The clip time shown at `time` seconds since the start (unwrapped) under `mode`.
    float WrappedTime(double time, WrapMode mode) const;

    // Sends to `target` every event the playhead passes while moving from `from` to `to`
    // (unwrapped seconds since the start, from <= to), once per pass through the clip.
    // `includeStart` also fires events sitting exactly at `from` (the first step after play).
    void SendEvents(GameObject& target, WrapMode mode, double from, double to,
                    bool includeStart) const;

  private:
    TransformCurve& CurveFor(std::string_view path);
    void SendRange(GameObject& target, double lo, double hi, bool includeLo) const;
    void SendRangeBackwards(GameObject& target, double hi, double lo) const;

    std::string name_;
    float length_;
    std::vector<AnimationEvent> events_;  // sorted by time
    std::vector<TransformCurve> curves_;
};

// Once when the mode is Default.
WrapMode ResolveWrapMode(WrapMode clip, WrapMode fallback);

}  // namespace engine
