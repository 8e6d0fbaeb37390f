/*
 * Builds state machines and runs them. An AnimatorController holds the shared description:
 * parameters, states and transitions, linked by name hash. Each Animator copies the parameter
 * defaults into its own values_ in Rebind and points current_ and next_ at states inside the
 * controller, so a change of controller has to go through Rebind. Game code sets parameters; Step
 * then picks a transition, advances the playing states, which sends their clip events, finishes
 * the transition, and applies root motion before the IK message. Handlers called along the way may
 * change the Animator, so later stages read its members again.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <stdexcept>

#include "engine/animation/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using ParamType = AnimatorControllerParameterType;

constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;
// Slack for rounding in summed frame times, so a state or transition does not run one frame longer
// because its time fell a hair short. It applies to normalized exit times and to transition
// seconds.
constexpr double kTimeTolerance = 1e-6;
// Key of the missing-controller warning in warned_, where it shares one id space with the
// parameter and state hashes.
constexpr int kNoControllerWarning = 0;

// FNV-1a, one byte at a time. Passing h in lets a hash continue over several pieces: hashing "A",
// "." and "B" in turn equals hashing "A.B" whole.
std::uint32_t HashInto(std::uint32_t h, std::string_view text) {
    for (char c : text) {
        // The cast keeps bytes above 127 from being sign-extended, which would change the upper
        // bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= kFnvPrime;
    }
    return h;
}

const char* ParamTypeName(ParamType t) {
    switch (t) {
        case ParamType::Float:
            return "Float";
        case ParamType::Int:
            return "Int";
        case ParamType::Bool:
            return "Bool";
        case ParamType::Trigger:
            return "Trigger";
    }
    return "?";
}

// Callers that look up by hash have no name to give, so the warning shows the number instead.
std::string Label(int id, std::string_view name) {
    return name.empty() ? "with hash " + std::to_string(id) : "'" + std::string(name) + "'";
}

const MessageId& OnAnimatorMoveId() {
    static const MessageId id("OnAnimatorMove");
    return id;
}

const MessageId& OnAnimatorIKId() {
    static const MessageId id("OnAnimatorIK");
    return id;
}

}  // namespace

// ---- controller ----

AnimatorStateTransition& AnimatorStateTransition::When(std::string_view parameter,
                                                       AnimatorConditionMode mode,
                                                       float threshold) {
    // Every condition added to a transition must hold for it to be taken. Just the hash is stored,
    // so the parameter may be added to the controller later.
    conditions.push_back(AnimatorCondition{mode, Animator::StringToHash(parameter), threshold});
    return *this;
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

// A parameter with the same name replaces the earlier one in its place, type and default included.
// Animators already bound keep their own values until their next Rebind.
AnimatorController& AnimatorController::AddParameter(AnimatorControllerParameter p) {
    p.nameHash = Animator::StringToHash(p.name);
    for (auto& existing : parameters_) {
        if (existing.nameHash == p.nameHash) {
            existing = std::move(p);
            return *this;
        }
    }
    parameters_.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = ParamType::Bool;
    p.defaultBool = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddInt(std::string name, int defaultValue) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = ParamType::Int;
    p.defaultInt = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddFloat(std::string name, float defaultValue) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = ParamType::Float;
    p.defaultFloat = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = ParamType::Trigger;
    return AddParameter(std::move(p));
}

// The first state added becomes the default until SetDefaultState picks another. Names are not
// checked for repeats, and FindState returns the first match.
AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop) {
    AnimatorState s;
    s.nameHash = Animator::StringToHash(name);
    s.name = std::move(name);
    s.length = std::max(0.0f, length);
    s.loop = loop;
    if (states_.empty()) defaultStateHash_ = s.nameHash;
    states_.push_back(std::move(s));
    return states_.back();
}

AnimatorState& AnimatorController::AddState(std::string name,
                                            std::shared_ptr<const AnimationClip> clip) {
    const float length = clip ? clip->length() : 1.0f;
    // A clip that leaves its mode at Default loops here, unlike in the Animation player, where it
    // ends as Once. Once, PingPong and ClampForever all give a non-looping state. Without a clip
    // the state lasts 1 second and does not loop.
    const bool loop = clip && ResolveWrapMode(clip->wrapMode, WrapMode::Loop) == WrapMode::Loop;
    AnimatorState& s = AddState(std::move(name), length, loop);
    s.clip = std::move(clip);
    return s;
}

// The state must already have been added; otherwise this throws and the default stays as it was.
void AnimatorController::SetDefaultState(std::string_view name) {
    const int hash = Animator::StringToHash(name);
    if (FindState(hash) == nullptr) {
        throw std::invalid_argument("Animator controller '" + name_ + "' has no state '" +
                                    std::string(name) + "'");
    }
    defaultStateHash_ = hash;
}

// The source state must exist, but the destination is not checked, so states may link to ones
// added later. CanTake looks it up at run time. The order of adding is also the priority when
// several transitions could be taken.
AnimatorStateTransition& AnimatorController::AddTransition(std::string_view from, std::string to) {
    const int hash = Animator::StringToHash(from);
    for (AnimatorState& s : states_) {
        if (s.nameHash != hash) continue;
        AnimatorStateTransition t;
        t.destinationHash = Animator::StringToHash(to);
        t.destination = std::move(to);
        s.transitions.push_back(std::move(t));
        return s.transitions.back();
    }
    throw std::invalid_argument("Animator controller '" + name_ + "' has no state '" +
                                std::string(from) + "' to leave");
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(std::string to) {
    AnimatorStateTransition t;
    t.destinationHash = Animator::StringToHash(to);
    t.destination = std::move(to);
    anyState_.push_back(std::move(t));
    return anyState_.back();
}

const AnimatorState* AnimatorController::FindState(int nameHash) const {
    for (const AnimatorState& s : states_) {
        if (s.nameHash == nameHash) return &s;
    }
    return nullptr;
}

const AnimatorState* AnimatorController::defaultState() const {
    return FindState(defaultStateHash_);
}

// Equals StringToHash of the layer name, a dot and the state name joined, which lets IsName accept
// both the short and the full form.
int AnimatorController::FullPathHash(const AnimatorState& state) const {
    std::uint32_t h = HashInto(kFnvOffset, layerName_);
    h = HashInto(h, ".");
    return static_cast<int>(HashInto(h, state.name));
}

bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    // An info with no state behind it has an empty name and matches nothing, whatever its hash
    // fields hold.
    if (name.empty()) return false;
    const int hash = Animator::StringToHash(stateName);
    return hash == shortNameHash || hash == fullPathHash;
}

// ---- animator ----

int Animator::StringToHash(std::string_view name) {
    // Depends on the text alone, so callers can compute an id once and keep it. The cast can make
    // the id negative.
    return static_cast<int>(HashInto(kFnvOffset, name));
}

// Starts over even when given the controller already in use. Clearing warned_ lets problems in the
// new controller be reported.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    warned_.clear();
    Rebind();
}

// Puts parameters back to their defaults and restarts in the default state. Without a controller
// it leaves no values and a null state, which makes Step return early.
void Animator::Rebind() {
    values_.clear();
    current_ = {};
    next_ = {};
    inTransition_ = false;
    transitionTime_ = transitionDuration_ = 0;
    deltaPosition_ = velocity_ = Vector3::zero();
    deltaRotation_ = Quaternion::identity();
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) {
        values_.push_back(
            Value{p.nameHash, p.type, p.defaultFloat, p.defaultInt, p.defaultBool, 0});
    }
    current_.state = controller_->defaultState();
}

// Parameter calls usually repeat every frame, so each id is logged once until SetController. The
// id is the whole key: a second, different problem with the same id stays silent.
void Animator::WarnOnce(int id, const char* message) const {
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warning(std::string("Animator on '") + gameObject().name() + "': " + message);
}

// Returns null after a warning, which the setters treat as nothing to do and the getters as false
// or 0. The pointer goes into values_ and is good until the next Rebind.
const Animator::Value* Animator::Find(int id, ParamType type, const char* op,
                                      std::string_view name) const {
    if (!controller_) {
        WarnOnce(kNoControllerWarning, "Animator is not playing an AnimatorController");
        return nullptr;
    }
    for (const Value& v : values_) {
        if (v.hash != id) continue;
        // Bool calls also work on triggers, since both live in `b`. The reverse fails: SetTrigger
        // on a Bool parameter warns and changes nothing.
        const bool boolLike =
            type == ParamType::Bool && (v.type == ParamType::Bool || v.type == ParamType::Trigger);
        if (v.type == type || boolLike) return &v;
        WarnOnce(id, (std::string(op) + ": parameter " + Label(id, name) + " is not of type " +
                      ParamTypeName(type))
                         .c_str());
        return nullptr;
    }
    WarnOnce(id, (std::string(op) + ": parameter " + Label(id, name) +
                  " does not exist in controller '" + controller_->name() + "'")
                     .c_str());
    return nullptr;
}

Animator::Value* Animator::Find(int id, ParamType type, const char* op, std::string_view name) {
    // The cast is sound because this overload runs on a non-const Animator, whose values_ are not
    // const either.
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(id, type, op, name));
}

// Does not warn, so it can be used to probe. Without a controller values_ is empty and the answer
// is false.
bool Animator::HasParameter(std::string_view name) const {
    const int id = StringToHash(name);
    return std::any_of(values_.begin(), values_.end(),
                       [id](const Value& v) { return v.hash == id; });
}

// In this and the other accessor pairs, the id form passes an empty name, so a warning shows the
// hash.
void Animator::SetBool(int id, bool value) {
    SetBoolNamed(id, {}, value);
}
void Animator::SetBool(std::string_view name, bool value) {
    SetBoolNamed(StringToHash(name), name, value);
}
void Animator::SetBoolNamed(int id, std::string_view name, bool value) {
    if (Value* v = Find(id, ParamType::Bool, "SetBool", name)) v->b = value;
}

bool Animator::GetBool(int id) const {
    return GetBoolNamed(id, {});
}
bool Animator::GetBool(std::string_view name) const {
    return GetBoolNamed(StringToHash(name), name);
}
bool Animator::GetBoolNamed(int id, std::string_view name) const {
    const Value* v = Find(id, ParamType::Bool, "GetBool", name);
    return v != nullptr && v->b;
}

void Animator::SetInteger(int id, int value) {
    SetIntegerNamed(id, {}, value);
}
void Animator::SetInteger(std::string_view name, int value) {
    SetIntegerNamed(StringToHash(name), name, value);
}
void Animator::SetIntegerNamed(int id, std::string_view name, int value) {
    if (Value* v = Find(id, ParamType::Int, "SetInteger", name)) v->i = value;
}

int Animator::GetInteger(int id) const {
    return GetIntegerNamed(id, {});
}
int Animator::GetInteger(std::string_view name) const {
    return GetIntegerNamed(StringToHash(name), name);
}
int Animator::GetIntegerNamed(int id, std::string_view name) const {
    const Value* v = Find(id, ParamType::Int, "GetInteger", name);
    return v != nullptr ? v->i : 0;
}

void Animator::SetFloat(int id, float value) {
    SetFloatNamed(id, {}, value, 0, 0);
}
void Animator::SetFloat(std::string_view name, float value) {
    SetFloatNamed(StringToHash(name), name, value, 0, 0);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    SetFloatNamed(id, {}, value, dampTime, deltaTime);
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloatNamed(StringToHash(name), name, value, dampTime, deltaTime);
}
void Animator::SetFloatNamed(int id, std::string_view name, float value, float dampTime,
                             float deltaTime) {
    Value* v = Find(id, ParamType::Float, "SetFloat", name);
    if (v == nullptr) return;
    // Without damping the value is set at once, and the stored velocity is cleared so a later
    // damped call starts from rest.
    if (dampTime <= 0) {
        v->f = value;
        v->dampVelocity = 0;
        return;
    }
    // Moves part of the way towards the target. The velocity is kept with the parameter between
    // calls, so the caller repeats the call each frame until the value arrives.
    v->f = Mathf::SmoothDamp(v->f, value, v->dampVelocity, dampTime, deltaTime);
}

float Animator::GetFloat(int id) const {
    return GetFloatNamed(id, {});
}
float Animator::GetFloat(std::string_view name) const {
    return GetFloatNamed(StringToHash(name), name);
}
float Animator::GetFloatNamed(int id, std::string_view name) const {
    const Value* v = Find(id, ParamType::Float, "GetFloat", name);
    return v != nullptr ? v->f : 0.0f;
}

void Animator::SetTrigger(int id) {
    SetTriggerNamed(id, {}, true);
}
void Animator::SetTrigger(std::string_view name) {
    SetTriggerNamed(StringToHash(name), name, true);
}
void Animator::ResetTrigger(int id) {
    SetTriggerNamed(id, {}, false);
}
void Animator::ResetTrigger(std::string_view name) {
    SetTriggerNamed(StringToHash(name), name, false);
}
// A trigger stays set until a transition that tests it is taken or ResetTrigger clears it. Setting
// it twice before then counts once.
void Animator::SetTriggerNamed(int id, std::string_view name, bool value) {
    if (Value* v = Find(id, ParamType::Trigger, value ? "SetTrigger" : "ResetTrigger", name))
        v->b = value;
}

// Layer 0 is the one layer supported. Any other index, negatives included, logs an error on each
// call and makes the caller return an empty result or do nothing.
bool Animator::LayerOk(int layer) const {
    if (layer == 0) return true;
    Log::Error("Invalid Layer Index '" + std::to_string(layer) + "' on animator of '" +
               gameObject().name() + "'");
    return false;
}

AnimatorStateInfo Animator::InfoFor(const Playing& p) const {
    AnimatorStateInfo info;
    if (p.state == nullptr || !controller_) return info;
    const AnimatorState& s = *p.state;
    info.shortNameHash = s.nameHash;
    info.fullPathHash = info.nameHash = controller_->FullPathHash(s);
    // The time is not wrapped, so the whole part counts finished passes. With length 2, speed 0.5
    // and time 3 this gives 1.5, and the reported length is 2 / 0.5 = 4 seconds.
    info.normalizedTime = s.length > 0 ? static_cast<float>(p.time / s.length) : 1.0f;
    info.length = s.speed > 0 ? s.length / s.speed : s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    info.name = s.name;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return LayerOk(layer) ? InfoFor(current_) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    return LayerOk(layer) && inTransition_ ? InfoFor(next_) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    return LayerOk(layer) && inTransition_;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!LayerOk(layer) || !controller_) return;
    const AnimatorState* s = controller_->FindState(StringToHash(stateName));
    if (s == nullptr) {
        Log::Warning("Animator.Play: state '" + std::string(stateName) + "' could not be found");
        return;
    }
    // The start is a fraction of the state's length: 0.25 of a 4-second state starts at 1 second.
    // Negative fractions start at 0. Any transition under way is dropped.
    current_ = Playing{s, std::max(0.0f, normalizedTime) * s->length};
    inTransition_ = false;
    next_ = {};
}

// Bypasses conditions and exit times, and works during a transition too. The destination starts at
// its beginning.
void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer) {
    if (!LayerOk(layer) || !controller_) return;
    const AnimatorState* s = controller_->FindState(StringToHash(stateName));
    if (s == nullptr) {
        Log::Warning("Animator.CrossFade: state '" + std::string(stateName) +
                     "' could not be found");
        return;
    }
    BeginTransition(*s, seconds, 0);
}

// Step clears these weights just before it sends OnAnimatorIK, so they last until the next step
// and have to be set again each frame, normally from that handler.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    lookAt_.weight = Mathf::Clamp01(weight);
    lookAt_.body = Mathf::Clamp01(bodyWeight);
    lookAt_.head = Mathf::Clamp01(headWeight);
    lookAt_.eyes = Mathf::Clamp01(eyesWeight);
    lookAt_.clamp = Mathf::Clamp01(clampWeight);
}

// True when there are no conditions, so a transition with just an exit time can be taken. A
// missing parameter makes the whole test fail.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value* v = nullptr;
        for (const Value& candidate : values_) {
            if (candidate.hash == c.parameterHash) v = &candidate;
        }
        if (v == nullptr) {
            WarnOnce(c.parameterHash, "a transition tests a parameter the controller lacks");
            return false;
        }
        // Int values are compared as floats, which are exact up to 16,777,216. If and IfNot ignore
        // this number and read `b`.
        const float number = v->type == ParamType::Int ? static_cast<float>(v->i) : v->f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v->b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v->b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = number == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Needs a controller and a current state, which Step has checked. It has no side effects beyond
// warnings; triggers are consumed later, in Take.
bool Animator::CanTake(const AnimatorStateTransition& t, bool anyState) const {
    const AnimatorState* destination = controller_->FindState(t.destinationHash);
    if (destination == nullptr) {
        WarnOnce(t.destinationHash,
                 ("a transition leads to the missing state '" + t.destination + "'").c_str());
        return false;
    }
    // Without this check, an any-state transition whose condition stays true would restart its own
    // destination again and again.
    if (anyState && destination == current_.state && !t.canTransitionToSelf) return false;
    if (t.hasExitTime) {
        const AnimatorState& s = *current_.state;
        // Not wrapped, so on a looping state the exit time stays met after the first pass reaches
        // it. With length 2 and exitTime 0.75 the transition opens at 1.5 seconds. A state without
        // length counts as finished.
        const double normalized = s.length > 0 ? current_.time / s.length : 1.0;
        if (normalized + kTimeTolerance < t.exitTime) return false;
    }
    return ConditionsHold(t);
}

// Clears the triggers this transition tested, so one SetTrigger causes one transition. Triggers of
// transitions that were not taken stay set. Call it after CanTake succeeds, since the destination
// is dereferenced unchecked.
void Animator::Take(const AnimatorStateTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        for (Value& v : values_) {
            if (v.hash == c.parameterHash && v.type == ParamType::Trigger) v.b = false;
        }
    }
    BeginTransition(*controller_->FindState(t.destinationHash), t.duration, t.offset);
}

// `offset` is a fraction of the destination's length. Zero or negative seconds switch at once.
// Otherwise current_ keeps playing beside next_, and a transition already under way loses its old
// destination while current_ stays the state being left.
void Animator::BeginTransition(const AnimatorState& destination, float seconds, float offset) {
    Playing entered{&destination, std::max(0.0f, offset) * destination.length};
    if (seconds <= 0) {
        current_ = entered;
        inTransition_ = false;
        next_ = {};
        return;
    }
    next_ = entered;
    inTransition_ = true;
    transitionTime_ = 0;
    transitionDuration_ = seconds;
}

// Takes at most one transition per step, the first that passes. Any-state transitions come before
// those of the current state.
void Animator::TryTransitions() {
    for (const auto& t : controller_->anyStateTransitions()) {
        if (CanTake(t, true)) {
            Take(t);
            return;
        }
    }
    for (const auto& t : current_.state->transitions) {
        if (CanTake(t, false)) {
            Take(t);
            return;
        }
    }
}

void Animator::AdvancePlaying(Playing& p, double dt) {
    const AnimatorState* s = p.state;
    if (s == nullptr) return;
    const double from = p.time;
    const double to = from + dt * std::max(0.0f, s->speed);
    const bool first = p.fresh;
    // Stored before the events are sent, because a handler may call Play and overwrite this very
    // entry; writing afterwards would undo that. The time keeps growing past the end, so a
    // non-looping state's events are not sent again.
    p.time = to;
    p.fresh = false;
    if (s->clip) {
        // Keep the controller (and with it the clip) alive while events run game code.
        auto keep = controller_;
        s->clip->SendEvents(gameObject(), s->loop ? WrapMode::Loop : WrapMode::ClampForever, from,
                            to, first);
    }
}

// Looks through the message tables of all behaviours on the object, stopping at the first that
// handles the message.
bool Animator::ObjectTakes(MessageId message) const {
    for (const auto& c : gameObject().components()) {
        const Behaviour* b = c->asBehaviour();
        if (b == nullptr) continue;
        const MessageTable* table = b->messageTable();
        if (table != nullptr && table->Find(message) != nullptr) return true;
    }
    return false;
}

// Caches the answers so that components are not searched every frame. The search runs again when
// the component count differs from the one stored.
const Animator::HookReceivers& Animator::Receivers() {
    const std::size_t count = gameObject().components().size();
    if (hooks_.components != count) {
        hooks_.move = ObjectTakes(OnAnimatorMoveId());
        hooks_.ik = false;
        for (const auto& c : gameObject().components()) {
            const MessageTable* table = c->receivers();  // what message delivery reads
            if (table != nullptr && table->Find(OnAnimatorIKId()) != nullptr) hooks_.ik = true;
        }
        hooks_.components = count;
    }
    return hooks_;
}

void Animator::ApplyRootMotion(float dt) {
    const AnimatorState* cur = current_.state;
    // Step checked the state already, but an event handler run since then may have removed the
    // controller.
    if (cur == nullptr) return;
    const double scaled = static_cast<double>(dt) * std::max(0.0f, speed);
    // Share of the destination state. A quarter of the way through a transition from velocity 2 to
    // 4, both at speed 1, w is 0.25 and the result is 2 * 0.75 + 4 * 0.25 = 2.5.
    float w = 0;
    if (inTransition_ && next_.state != nullptr && transitionDuration_ > 0) {
        w = static_cast<float>(std::min(1.0, transitionTime_ / transitionDuration_));
    }
    Vector3 localVelocity = cur->rootVelocity * (cur->speed * (1 - w));
    float yawSpeed = cur->rootAngularSpeed * cur->speed * (1 - w);
    if (w > 0) {
        localVelocity += next_.state->rootVelocity * (next_.state->speed * w);
        yawSpeed += next_.state->rootAngularSpeed * next_.state->speed * w;
    }
    Transform& t = transform();
    deltaPosition_ = t.rotation() * (localVelocity * static_cast<float>(scaled));
    deltaRotation_ = Quaternion::AngleAxis(yawSpeed * static_cast<float>(scaled), t.up());
    // Divides by the unscaled dt, so the Animator's speed shows in the velocity: 3 units per
    // second at speed 2 over 0.1 seconds moves 0.6 and gives 6. A dt of 0 gives zero instead of a
    // division by zero.
    velocity_ = dt > 0 ? deltaPosition_ / dt : Vector3::zero();
    // A handler for OnAnimatorMove replaces the built-in motion, even with applyRootMotion set.
    // The deltas are stored first so they are ready when it runs.
    if (Receivers().move) {
        gameObject().SendMessage(OnAnimatorMoveId());
    } else if (applyRootMotion) {
        t.SetPosition(t.position() + deltaPosition_);
        t.SetRotation(deltaRotation_ * t.rotation());
    }
}

void Animator::Step(float dt) {
    // Cleared before the early return, so an Animator with nothing to play reports no motion
    // instead of the last frame's.
    deltaPosition_ = velocity_ = Vector3::zero();
    deltaRotation_ = Quaternion::identity();
    if (!controller_ || current_.state == nullptr) return;
    const double scaled = static_cast<double>(dt) * std::max(0.0f, speed);
    // Checked before time advances, so the decision uses the times left by the last step, and a
    // state entered now already advances in this one. A running transition is not interrupted by
    // conditions.
    if (!inTransition_) TryTransitions();
    AdvancePlaying(current_, scaled);
    // Read again after the current state's events, since a handler may have called Play and ended
    // the transition.
    if (inTransition_) {
        AdvancePlaying(next_, scaled);
        // Runs at the Animator's speed, not the states' own. A 0.25-second transition stepped by
        // 0.1 ends on the third step, at 0.3.
        transitionTime_ += scaled;
        if (transitionTime_ + kTimeTolerance >= transitionDuration_) {
            // Carries over the time next_ has already played, so the destination goes on from
            // there and its start events do not fire again.
            current_ = next_;
            next_ = {};
            inTransition_ = false;
        }
    }
    ApplyRootMotion(dt);
    lookAt_ = LookAt{};
    if (Receivers().ik) gameObject().SendMessage(OnAnimatorIKId(), MessageArg(0));
}

void Animator::OnEnable() {
    engine().System<AnimationSystem>().Add(*this);
    // A state kept through the disable carries on; Rebind runs just when a controller is set but
    // no state has been entered.
    if (controller_ && current_.state == nullptr) Rebind();
}

void Animator::OnDisable() {
    // Uses the lookup that can return null, so disabling works when the system is not there.
    if (auto* system = engine().FindSystem<AnimationSystem>()) system->Remove(*this);
    // Parameters set by game code are lost here too, unless keepAnimatorStateOnDisable is set.
    if (!keepAnimatorStateOnDisable) Rebind();
}

}  // namespace engine
