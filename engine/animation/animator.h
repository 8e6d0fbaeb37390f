#pragma once
// Animator: parameters (bool, int, float, trigger) driving a small state graph built in code.
// Game code sets parameters and asks which state plays and whether a transition runs; states
// can carry a clip (its events reach the object as messages) and a root velocity (root motion).
//
// Hooks sent to the animator's object after each step, as messages:
//   "OnAnimatorMove"       (no argument) — when a behaviour takes it, root motion is left to
//                          it (read deltaPosition/deltaRotation) instead of moving the object;
//   "OnAnimatorIK"(int)    — the layer; set the look-at target and weights inside it.
// So a behaviour declares Receiver("OnAnimatorIK", &T::OnAnimatorIK) with `void (int layer)`.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameterHash = 0;
    float threshold = 0;
};

// A transition to `destination`, taken when every condition holds (and, with an exit time,
// once the source state's normalized time reaches it). Builder methods return *this.
struct AnimatorStateTransition {
    std::string destination;
    int destinationHash = 0;
    std::vector<AnimatorCondition> conditions;
    float duration = 0.25f;  // seconds of blend
    bool hasExitTime = false;
    float exitTime = 1;                // normalized time of the source state
    float offset = 0;                  // normalized start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorStateTransition& When(std::string_view parameter, AnimatorConditionMode mode,
                                  float threshold = 0);
    // Bool true or trigger set / bool false.
    AnimatorStateTransition& If(std::string_view parameter) {
        return When(parameter, AnimatorConditionMode::If);
    }
    AnimatorStateTransition& IfNot(std::string_view parameter) {
        return When(parameter, AnimatorConditionMode::IfNot);
    }
    AnimatorStateTransition& Duration(float seconds) {
        duration = seconds;
        return *this;
    }
    AnimatorStateTransition& ExitTime(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    float length = 1;  // seconds at speed 1
    float speed = 1;
    bool loop = true;
    // Root motion the state's animation carries, in the object's local frame.
    Vector3 rootVelocity;        // metres per second
    float rootAngularSpeed = 0;  // degrees per second about the up axis
    // Optional clip; its events fire as the state plays.
    std::shared_ptr<const AnimationClip> clip;
    std::deque<AnimatorStateTransition> transitions;
};

// The state graph, shared by every Animator that plays it. One layer, "Base Layer".
class AnimatorController {
  public:
    explicit AnimatorController(std::string name = "Controller");

    const std::string& name() const { return name_; }
    const std::string& layerName() const { return layerName_; }

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddInt(std::string name, int defaultValue = 0);
    AnimatorController& AddFloat(std::string name, float defaultValue = 0);
    AnimatorController& AddTrigger(std::string name);

    // The first state added is the default until SetDefaultState names another.
    AnimatorState& AddState(std::string name, float length = 1, bool loop = true);
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
    void SetDefaultState(std::string_view name);
    // Throws std::invalid_argument when `from` is not a state (a builder mistake).
    AnimatorStateTransition& AddTransition(std::string_view from, std::string to);
    AnimatorStateTransition& AddAnyStateTransition(std::string to);

    const AnimatorState* FindState(int nameHash) const;
    const AnimatorState* defaultState() const;
    const std::deque<AnimatorState>& states() const { return states_; }
    const std::deque<AnimatorStateTransition>& anyStateTransitions() const { return anyState_; }
    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
    int FullPathHash(const AnimatorState& state) const;

  private:
    AnimatorController& AddParameter(AnimatorControllerParameter p);

    std::string name_;
    std::string layerName_ = "Base Layer";
    std::vector<AnimatorControllerParameter> parameters_;
    std::deque<AnimatorState> states_;
    std::deque<AnimatorStateTransition> anyState_;
    int defaultStateHash_ = 0;
};

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    int nameHash = 0;  // same as fullPathHash
    // Seconds of state time / length: the fraction is the progress through the current loop.
    float normalizedTime = 0;
    float length = 0;  // seconds per loop at the state's speed
    float speed = 1;
    bool loop = false;
    // The state's name; valid while the animator keeps its controller.
    std::string_view name;

    // Matches the short name ("Closed") or the full path ("Base Layer.Closed").
    bool IsName(std::string_view stateName) const;
};

class Animator : public Behaviour {
  public:
    // The hash parameters and states are known by (stable across runs).
    static int StringToHash(std::string_view name);

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const {
        return controller_;
    }
    // Resets the parameters to the controller's defaults and enters its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    float speed = 1;
    bool applyRootMotion = false;
    // By default deactivation resets parameters and state, as on a fresh object.
    bool keepAnimatorStateOnDisable = false;

    // Unknown parameters log one warning per name and are otherwise ignored.
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Moves the value towards `value`, smoothed over dampTime, as if deltaTime had passed.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    // A trigger stays set until a transition that tests it is taken (or it is reset).
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    bool HasParameter(std::string_view name) const;
    int parameterCount() const { return static_cast<int>(values_.size()); }

    // Layer 0 is the only layer; any other logs an error and reads as empty.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const { return 1; }

    // Jumps to a state (no blend) / blends to it over `seconds`.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = 0);
    // Back to the default state and the default parameter values.
    void Rebind();

    // Root motion of the last step, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    Vector3 velocity() const { return velocity_; }

    // Look-at IK, meant to be set inside OnAnimatorIK; cleared before every IK pass.
    struct LookAt {
        Vector3 position;
        float weight = 0, body = 0, head = 1, eyes = 0, clamp = 0.5f;
    };
    void SetLookAtPosition(Vector3 position) { lookAt_.position = position; }
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1,
                         float eyesWeight = 0, float clampWeight = 0.5f);
    const LookAt& lookAt() const { return lookAt_; }

    // Advances the graph by dt seconds of game time (the animation system calls it).
    void Step(float dt);
    // A component of its object is about to go: the hook receivers are looked for again.
    void ForgetReceivers() { hooks_.components = ~std::size_t{0}; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Value {
        int hash = 0;
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
        float dampVelocity = 0;
    };
    struct Playing {
        const AnimatorState* state = nullptr;
        double time = 0;    // seconds of state time
        bool fresh = true;  // not stepped yet: events at the entry time still fire
    };

    // `name` (when known) makes the warning for a missing parameter readable.
    Value* Find(int id, AnimatorControllerParameterType type, const char* op,
                std::string_view name = {});
    const Value* Find(int id, AnimatorControllerParameterType type, const char* op,
                      std::string_view name = {}) const;
    void WarnOnce(int id, const char* message) const;
    void SetBoolNamed(int id, std::string_view name, bool value);
    bool GetBoolNamed(int id, std::string_view name) const;
    void SetIntegerNamed(int id, std::string_view name, int value);
    int GetIntegerNamed(int id, std::string_view name) const;
    void SetFloatNamed(int id, std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloatNamed(int id, std::string_view name) const;
    void SetTriggerNamed(int id, std::string_view name, bool value);
    bool LayerOk(int layer) const;
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    bool CanTake(const AnimatorStateTransition& t, bool anyState) const;
    void Take(const AnimatorStateTransition& t);
    void BeginTransition(const AnimatorState& destination, float seconds, float offset);
    void TryTransitions();
    void AdvancePlaying(Playing& p, double dt);
    void ApplyRootMotion(float dt);
    bool ObjectTakes(MessageId message) const;
    // Whether the object's behaviours take "OnAnimatorMove" and "OnAnimatorIK", worked out again
    // whenever its list of components changes: asking every frame reads each component, which in
    // a crowd is a cache miss apiece.
    struct HookReceivers {
        std::size_t components = ~std::size_t{0};
        bool move = false;
        bool ik = false;
    };
    const HookReceivers& Receivers();
    AnimatorStateInfo InfoFor(const Playing& p) const;

    HookReceivers hooks_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    mutable std::vector<int> warned_;
    Playing current_;
    Playing next_;
    bool inTransition_ = false;
    double transitionTime_ = 0;
    double transitionDuration_ = 0;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    Vector3 velocity_;
    LookAt lookAt_;
};

}  // namespace engine
