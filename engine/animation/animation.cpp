/*
 * Plays animation clips on a transform hierarchy by blending the states that are enabled. Playing
 * or cross-fading only sets times, weights and fade rates; Step does the work, first advancing
 * each state and sending its clip events, then writing one blended pose, then stopping the states
 * that ended. Each state stores its time as of its last clock reading, so its current time can be
 * asked for between steps. Event handlers may call back into the component, which is why the order
 * of updates and the deferred removal matter.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/animation/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Float frame deltas summed in double land within this of the exact clip end.
constexpr double kEndTolerance = 1e-6;

}  // namespace

AnimationState::AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
    : name_(std::move(name)), clip_(std::move(clip)) {}

// A state that no Animation owns reads its clock as 0, so its time does not advance.
double AnimationState::Now() const {
    return owner_ != nullptr ? owner_->engine().time().time : 0.0;
}

// Adds what has passed since the last step: time_ 0.5 taken at clock 2.0, read at 2.1 with speed
// 2, gives 0.7. A negative speed counts as 0, so time does not run backwards.
double AnimationState::CurrentTime() const {
    if (!enabled_) return time_;
    return time_ + std::max(0.0, Now() - clock_) * std::max(0.0f, speed);
}

float AnimationState::time() const {
    double t = CurrentTime();
    // Between steps the sum can pass the end of a clip that plays once, so it is held at the
    // length. In the other modes the time keeps growing over the repeats.
    if (owner_ != nullptr && owner_->ModeOf(*this) == WrapMode::Once)
        t = std::min(t, double(length()));
    return static_cast<float>(t);
}

bool AnimationState::enabled() const {
    return owner_ != nullptr && owner_->Playing(*this);
}

// The clock restarts too, or the time already elapsed would be added to the new position.
// fromStart_ lets the next step include events exactly at that position. On a stopped state the
// seek lasts only until it is played, because StartState begins at 0.
void AnimationState::SetTime(float seconds) {
    time_ = std::max(0.0f, seconds);
    clock_ = Now();
    fromStart_ = true;
}

float AnimationState::normalizedTime() const {
    float L = clip_->length();
    // A clip of zero length gives 0 instead of a division by zero. Repeats are not wrapped: 2.5
    // seconds of a 2 second clip gives 1.25.
    return L > 0 ? time() / L : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) {
    SetTime(t * clip_->length());
}

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::SetClip(std::shared_ptr<const AnimationClip> clip) {
    clip_ = std::move(clip);
    // A state already registered under this name is kept with its own clip, and Play() finds that
    // state by name. A null clip clears the default and leaves the states alone.
    if (clip_ && FindState(clip_->name()) == nullptr) AddClip(clip_);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) {
        Log::Warning("Animation.AddClip: the clip is empty");
        return;
    }
    // Copied before the call, because moving the clip and reading its name in one argument list
    // would depend on evaluation order.
    std::string name = clip->name();
    AddClip(std::move(clip), std::move(name));
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) {
        Log::Warning("Animation.AddClip: the clip is empty");
        return;
    }
    // A known name keeps its state object, so pointers to it, its speed and its wrap mode survive
    // the new clip. The cached targets are dropped because they are indexed by the old clip's
    // curves.
    if (AnimationState* existing = FindState(name)) {
        StopState(*existing);
        existing->clip_ = std::move(clip);
        existing->curveTargets_.clear();
        return;
    }
    states_.push_back(std::make_unique<AnimationState>(std::move(name), std::move(clip)));
    states_.back()->owner_ = this;
}

void Animation::RemoveClip(std::string_view name) {
    AnimationState* s = FindState(name);
    if (s == nullptr) return;
    StopState(*s);
    // FindState skips a removed state at once, so an event handler can add the same name again and
    // get a new state. Step erases the old one when it ends.
    if (stepping_) {
        s->removed_ = true;  // the step loop may hold it
        return;
    }
    std::erase_if(states_, [&](const auto& p) { return p.get() == s; });
}

AnimationState* Animation::FindState(std::string_view name) {
    for (auto& s : states_) {
        if (!s->removed_ && s->name_ == name) return s.get();
    }
    return nullptr;
}

const AnimationState* Animation::FindState(std::string_view name) const {
    return const_cast<Animation*>(this)->FindState(name);
}

// Throws for an unknown name, where FindState returns null.
AnimationState& Animation::State(std::string_view name) {
    if (AnimationState* s = FindState(name)) return *s;
    throw std::out_of_range("Animation on '" + gameObject().name() + "' has no clip named '" +
                            std::string(name) + "'");
}

const AnimationState& Animation::State(std::string_view name) const {
    return const_cast<Animation*>(this)->State(name);
}

bool Animation::Play() {
    if (!clip_) {
        Log::Warning("Animation on '" + gameObject().name() + "' has no default clip to play");
        return false;
    }
    return Play(clip_->name());
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = FindState(name);
    if (target == nullptr) {
        Log::Warning("The animation state " + std::string(name) +
                     " could not be played because it couldn't be found!");
        return false;
    }
    // Must come before the loop that stops the others, or a clip that ended since the last step
    // would lose its final events. With length 1.0, last stepped at 0.98 and now at 1.01, the
    // events from 0.98 to 1.0 are still sent.
    FinishRunOutStates();
    for (auto& s : states_) {
        if (s.get() != target && s->enabled_) StopState(*s);
    }
    // A target still playing keeps its time and only goes to full weight; one that had run out was
    // stopped just above and starts again from 0.
    if (target->enabled_) {
        target->weight_ = 1;
        target->fadeTarget_ = 1;
        target->fadeRate_ = 0;
    } else {
        StartState(*target, 1);
    }
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* target = FindState(name);
    if (target == nullptr) {
        Log::Warning("The animation state " + std::string(name) +
                     " could not be played because it couldn't be found!");
        return;
    }
    // With no fade length the rates below would divide by zero, so the switch is immediate.
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    FinishRunOutStates();
    for (auto& s : states_) {
        if (s.get() == target || !s->enabled_) continue;
        s->fadeTarget_ = 0;
        // Each state gets the rate that brings it to 0 in fadeLength: weight 0.5 over 0.25 s is 2
        // per second. The floor keeps the rate above 0 for a state of weight 0, since AdvanceState
        // takes a rate of 0 as no fade and would never stop it.
        s->fadeRate_ = std::max(s->weight_, 1e-3f) / fadeLength;
    }
    if (!target->enabled_) StartState(*target, 0);
    target->fadeTarget_ = 1;
    // Only the missing weight is faded in: from 0.25 over 0.3 s the rate is 2.5 per second.
    target->fadeRate_ = target->weight_ < 1 ? (1 - target->weight_) / fadeLength : 0;
}

void Animation::Stop() {
    for (auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = FindState(name)) StopState(*s);
}

// Only the time changes; playing states go on playing with their weights and fades.
void Animation::Rewind() {
    for (auto& s : states_) s->SetTime(0);
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = FindState(name)) s->SetTime(0);
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = FindState(name);
    return s != nullptr && Playing(*s);
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(),
                       [this](const auto& s) { return Playing(*s); });
}

// Uses the current time, not the last stepped one, so it also sees an end passed since the last
// step.
bool Animation::RunOut(const AnimationState& s) const {
    return s.enabled_ && ModeOf(s) == WrapMode::Once &&
           s.CurrentTime() + kEndTolerance >= s.clip_->length();
}

void Animation::FinishRunOutStates() {
    // Indexed, because an event handler may add states and so invalidate iterators.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!RunOut(s)) continue;
        // Copied before StopState clears them; the shared pointer keeps the clip alive if a
        // handler replaces it.
        const double from = s.time_;
        const bool includeStart = s.fromStart_;
        std::shared_ptr<const AnimationClip> clip = s.clip_;
        StopState(s);  // first: the events may play clips again
        clip->SendEvents(gameObject(), WrapMode::Once, from, clip->length(), includeStart);
    }
}

void Animation::StartState(AnimationState& s, float weight) {
    s.enabled_ = true;
    s.time_ = 0;
    s.weight_ = weight;
    s.fadeTarget_ = 1;
    s.fadeRate_ = 0;
    s.fromStart_ = true;
    s.finishing_ = false;
    // Time is counted from this moment, so the period in which the state was stopped does not
    // count.
    s.clock_ = engine().time().time;
}

void Animation::StopState(AnimationState& s) {
    s.enabled_ = false;
    s.time_ = 0;
    s.weight_ = 0;
    s.fadeRate_ = 0;
    s.fadeTarget_ = 1;
    s.fromStart_ = false;
    s.finishing_ = false;
}

// The state's own mode wins unless it is Default; then the clip's and the component's modes
// decide.
WrapMode Animation::ModeOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    return ResolveWrapMode(s.clip_->wrapMode, wrapMode);
}

void Animation::AdvanceState(AnimationState& s) {
    const double now = engine().time().time;
    const double dt = std::max(0.0, now - s.clock_);
    s.clock_ = now;
    const WrapMode mode = ModeOf(s);
    const double L = s.clip_->length();
    const double from = s.time_;
    double to = from + dt * std::max(0.0f, s.speed);
    const bool reachesEnd = (mode == WrapMode::Once) && to + kEndTolerance >= L;
    // An end reached only within the tolerance, such as 0.9999995 of 1.0, is raised to the length
    // so that the event range covers the end. A real overshoot stays.
    if (reachesEnd) to = std::max(to, L);
    s.time_ = to;
    const bool includeStart = s.fromStart_;
    // Cleared before the events go out, so that a handler that restarts the state can set it
    // again.
    s.fromStart_ = false;
    // Keep the clip alive: an event may replace it.
    std::shared_ptr<const AnimationClip> clip = s.clip_;
    clip->SendEvents(gameObject(), mode, from, to, includeStart);
    // Going on would apply this step's fade and end to the new playback.
    if (!s.enabled_ || s.time_ != to) return;  // an event stopped or restarted it

    if (s.fadeRate_ > 0) {
        // Fades follow the clock and ignore the state's speed: a rate of 4 over 0.016 s moves the
        // weight by 0.064.
        const float step = static_cast<float>(s.fadeRate_ * dt);
        s.weight_ = s.fadeTarget_ > s.weight_ ? std::min(s.fadeTarget_, s.weight_ + step)
                                              : std::max(s.fadeTarget_, s.weight_ - step);
        // Exact comparison works because min and max above return the target itself once it is
        // reached.
        if (s.weight_ == s.fadeTarget_) {
            s.fadeRate_ = 0;
            if (s.fadeTarget_ <= 0) {
                StopState(s);
                return;
            }
        }
    }
    // Stopping is left to Step, since Sample skips disabled states and the last pose would not be
    // written.
    if (reachesEnd) s.finishing_ = true;
}

void Animation::Step() {
    // Reset even when an event's exception leaves the step early.
    struct SteppingFlag {
        bool& flag;
        explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
        ~SteppingFlag() { flag = false; }
    } steppingFlag(stepping_);
    // Indexed because handlers can append states, which this loop then reaches as well. The states
    // are held by pointer and removal is deferred, so the reference stays valid while the vector
    // grows.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (s.enabled_ && !s.finishing_) AdvanceState(s);
    }
    Sample();
    for (auto& s : states_) {
        if (s->finishing_) StopState(*s);
    }
    std::erase_if(states_, [](const auto& s) { return s->removed_; });
}

// The reference holds only until the next call, which may grow the vector.
Animation::Blend& Animation::BlendFor(Transform* target) {
    for (Blend& b : blends_) {
        if (b.target == target) return b;
    }
    blends_.push_back(Blend{target, {}, Quaternion::identity(), 0, 0});
    return blends_.back();
}

void Animation::Sample() {
    blends_.clear();
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        const auto& curves = s.clip_->curves();
        if (!s.enabled_ || s.weight_ <= 0 || curves.empty()) continue;
        const WrapMode mode = ModeOf(s);
        const float t = s.clip_->WrappedTime(s.time_, mode);
        s.curveTargets_.resize(curves.size());
        for (std::size_t c = 0; c < curves.size(); ++c) {
            const TransformCurve& curve = curves[c];
            Ref<Transform>& target = s.curveTargets_[c];
            // Targets are looked up by path once and kept. An empty path means the component's own
            // transform; a path that finds nothing is skipped and tried again at the next sample.
            if (!target) {
                target = curve.path.empty() ? Ref<Transform>(&transform())
                                            : Ref<Transform>(transform().Find(curve.path));
            }
            Transform* tr = target.get();
            if (tr == nullptr) continue;
            Blend& b = BlendFor(tr);
            Vector3 p;
            if (curve.SamplePosition(t, p)) {
                // Keeps a running weighted mean. With x = 0 at weight 0.5 and then x = 3 at 0.25,
                // the step is 0.25 / 0.75 and x becomes 1. The first contribution is taken whole.
                const float total = b.positionWeight + s.weight_;
                b.position =
                    b.positionWeight <= 0 ? p : Vector3::Lerp(b.position, p, s.weight_ / total);
                b.positionWeight = total;
            }
            Quaternion q;
            if (curve.SampleRotation(t, q)) {
                const float total = b.rotationWeight + s.weight_;
                b.rotation =
                    b.rotationWeight <= 0 ? q : Quaternion::Slerp(b.rotation, q, s.weight_ / total);
                b.rotationWeight = total;
            }
        }
    }
    // Below full weight (fading in from rest) the pose blends with the transform's own.
    for (const Blend& b : blends_) {
        // A weight of 0 means no curve gave a position, so the transform keeps its own.
        if (b.positionWeight > 0) {
            // A total of 0.25 moves the transform a quarter of the way to the blend; 1 or more
            // replaces its position.
            b.target->SetLocalPosition(Vector3::Lerp(b.target->localPosition(), b.position,
                                                     std::min(1.0f, b.positionWeight)));
        }
        if (b.rotationWeight > 0) {
            b.target->SetLocalRotation(Quaternion::Slerp(b.target->localRotation(), b.rotation,
                                                         std::min(1.0f, b.rotationWeight)));
        }
    }
}

void Animation::OnEnable() {
    engine().System<AnimationSystem>().Add(*this);
    if (playAutomatically && clip_) Play();
}

void Animation::OnDisable() {
    // Stopping resets each state, so enabling the component again does not resume where it left
    // off.
    Stop();
    if (auto* system = engine().FindSystem<AnimationSystem>()) system->Remove(*this);
}

}  // namespace engine
