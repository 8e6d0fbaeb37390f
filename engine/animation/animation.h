#pragma once
// Animation: the legacy clip player. Holds named clip states, plays, cross-fades and stops
// them, moves keyframed children and sends clip events to its object as messages.
//
// Timing is exact in game time: a state's time is the game time since it started (times its
// speed), read at the moment of asking, so a Once clip of length L at speed s counts as playing
// for exactly L / s seconds whichever callback starts or checks it. Game code paces fire and
// reload rates by clip length this way. Poses and events are produced by the frame's step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"

namespace engine {

class Animation;

// One clip on one Animation: its playhead, speed and blend weight.
class AnimationState {
  public:
    AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip);

    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    const std::shared_ptr<const AnimationClip>& sharedClip() const { return clip_; }

    // Playback speed; negative values are treated as 0.
    float speed = 1;
    // Default means the clip's mode, then the Animation's, then Once.
    WrapMode wrapMode = WrapMode::Default;

    // Seconds of clip time since the state started (not wrapped for looping clips).
    float time() const;
    void SetTime(float seconds);
    float normalizedTime() const;
    void SetNormalizedTime(float t);
    float length() const { return clip_->length(); }
    float weight() const { return weight_; }
    // True while the state plays (including while it fades out).
    bool enabled() const;

  private:
    friend class Animation;
    double Now() const;
    double CurrentTime() const;  // time_ brought forward to now

    Animation* owner_ = nullptr;  // the Animation that owns this state
    std::string name_;
    std::shared_ptr<const AnimationClip> clip_;
    double time_ = 0;   // clip time at game time clock_
    double clock_ = 0;  // game time time_ was last brought up to date
    float weight_ = 0;
    float fadeTarget_ = 1;
    float fadeRate_ = 0;  // weight per second; 0 = no fade
    bool enabled_ = false;
    bool fromStart_ = false;  // the next step fires events sitting at the start time
    bool finishing_ = false;  // a Once clip reached its end this step; stops after sampling
    bool removed_ = false;    // removed during a step; erased when the step ends
    std::vector<Ref<Transform>> curveTargets_;  // resolved per curve, lazily
};

class Animation : public Behaviour {
  public:
    Animation();
    ~Animation() override;

    // The default clip: played by Play() and on enable when playAutomatically is set.
    const std::shared_ptr<const AnimationClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<const AnimationClip> clip);
    bool playAutomatically = true;
    // Used by states whose clip leaves the mode at Default.
    WrapMode wrapMode = WrapMode::Default;

    // Adds a state named after the clip (or `name`); replaces a state of the same name.
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // Plays the state at full weight and stops every other. A state already playing keeps
    // its time. False (and a warning) when there is no such state.
    bool Play();
    bool Play(std::string_view name);
    // Fades the state in and every other state out over fadeLength seconds; the faded-out
    // states stop when their weight reaches 0.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);

    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;

    // The state of a clip by name; throws std::out_of_range naming the clip when missing.
    AnimationState& State(std::string_view name);
    const AnimationState& State(std::string_view name) const;
    AnimationState& operator[](std::string_view name) { return State(name); }
    // Null when missing.
    AnimationState* FindState(std::string_view name);
    const AnimationState* FindState(std::string_view name) const;
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

    // Brings the playing states up to the current game time: events, fades, ends, pose.
    // The animation system calls it once per frame.
    void Step();
    // Applies the playing states' curves to the children now.
    void Sample();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimationState;
    void StartState(AnimationState& s, float weight);
    void StopState(AnimationState& s);
    void AdvanceState(AnimationState& s);
    // A Once state whose time has run out but whose step has not come yet ends now, sending
    // the events left in its pass.
    void FinishRunOutStates();
    bool RunOut(const AnimationState& s) const;
    bool Playing(const AnimationState& s) const { return s.enabled_ && !RunOut(s); }
    WrapMode ModeOf(const AnimationState& s) const;

    struct Blend {
        Transform* target = nullptr;
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    Blend& BlendFor(Transform* target);

    std::shared_ptr<const AnimationClip> clip_;
    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Blend> blends_;  // scratch, reused every step
    bool stepping_ = false;
};

}  // namespace engine
