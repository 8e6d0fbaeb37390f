#pragma once
// Component and Behaviour: what is attached to a GameObject and what the engine calls.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Engine;
struct Collision;
struct ControllerColliderHit;

class Component : public Object {
  public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const { return *engine_; }
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    const std::string& name() const;

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent() const;

    void SendMessage(MessageId name, MessageArg arg = {},
                     SendMessageOptions o = SendMessageOptions::DontRequireReceiver) const;
    void SendMessageUpwards(MessageId name, MessageArg arg = {},
                            SendMessageOptions o = SendMessageOptions::DontRequireReceiver) const;
    void BroadcastMessage(MessageId name, MessageArg arg = {},
                          SendMessageOptions o = SendMessageOptions::DontRequireReceiver) const;

    // Life-cycle hooks, called through the engine's error boundary.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Whether this component counts as enabled (always, unless it is a disabled Behaviour).
    virtual bool isEnabledFlag() const { return true; }

    // This component as a Behaviour, or null: noted once when it is attached, so per-event
    // delivery (messages, contacts) needs no dynamic_cast.
    Behaviour* asBehaviour() const { return behaviour_; }
    // A Behaviour's message table, noted when it was attached (no virtual call per message);
    // null for other components and for behaviours that take no messages.
    const MessageTable* receivers() const { return receivers_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    friend class CallbackLists;
    friend class RoutineScheduler;
    friend class DestructionQueue;
    GameObject* owner_ = nullptr;
    Behaviour* behaviour_ = nullptr;
    // The owner's engine, kept here: scheduling a call or routine needs no trip to the object.
    // It and the table sit next to the byte and the counts below, which a delayed call also
    // touches, and the fields of the behaviour's own class.
    Engine* engine_ = nullptr;
    const MessageTable* receivers_ = nullptr;

    // Why the frame's passes leave this component out, one bit per reason: a behaviour runs
    // its per-frame callbacks when none is set, so a pass reads one byte per behaviour.
    enum Idle : std::uint8_t {
        kAsleep = 1,          // no Awake yet
        kUnstarted = 2,       // no Start yet (set on every component; only behaviours start)
        kDisabled = 4,        // a disabled Behaviour
        kObjectInactive = 8,  // the owner is not active in the hierarchy (kept by the owner)
        kDestroying = 16,     // Destroy was asked for
    };
    std::uint8_t idle_ = kAsleep | kUnstarted;
    void SetIdle(Idle reason, bool on) {
        idle_ = on ? static_cast<std::uint8_t>(idle_ | reason)
                   : static_cast<std::uint8_t>(idle_ & ~reason);
    }
    bool awoken() const { return (idle_ & kAsleep) == 0; }
    bool destroying() const { return (idle_ & kDestroying) != 0; }
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    friend class Behaviour;
};

// Which per-frame callbacks a behaviour class overrides; found at compile time in AddComponent.
enum BehaviourCallback : std::uint8_t {
    kCallStart = 1,
    kCallUpdate = 2,
    kCallLateUpdate = 4,
    kCallFixedUpdate = 8,
    kCallOnGUI = 16,
};

// Which contact hooks a behaviour class overrides, so contact delivery skips the others.
enum ContactHook : std::uint8_t {
    kHookTriggerEnter = 1,
    kHookTriggerStay = 2,
    kHookTriggerExit = 4,
    kHookCollisionEnter = 8,
};

class Behaviour : public Component {
  public:
    bool enabled() const { return (idle_ & kDisabled) == 0; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isEnabledFlag() const override { return enabled(); }

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnGUI() {}

    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
    virtual void OnParticleCollision(GameObject&) {}

    // The receivers of messages and delayed calls; see MESSAGE_TABLE.
    virtual const MessageTable* messageTable() const { return nullptr; }

    // Delayed calls by name, in game time. Game code asks for them every frame, so these two
    // are inline, in engine.h, where the engine they schedule on is complete.
    inline void Invoke(MessageId method, float delay);
    inline void InvokeRepeating(MessageId method, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(MessageId method);
    bool IsInvoking(MessageId method) const;

    // Routines run on this behaviour and stop when its object is deactivated or destroyed.
    // Returns 0 (and logs an error) when the object is inactive.
    std::uint64_t StartCoroutine(Routine routine);
    void StopCoroutine(std::uint64_t id);
    void StopAllCoroutines();

    bool hasStarted() const { return (idle_ & kUnstarted) == 0; }
    std::uint8_t callbacks() const { return callbacks_; }
    std::uint8_t contactHooks() const { return contactHooks_; }

  private:
    friend class Engine;
    friend class GameObject;
    friend class CallbackLists;
    friend class RoutineScheduler;
    friend class InvokeScheduler;
    std::uint8_t callbacks_ = 0;
    std::uint8_t contactHooks_ = 0;
    // Routines not stopped and delayed calls not cancelled: most behaviours have none, so
    // stopping and cancelling them on removal needs no search.
    std::uint32_t routineCount_ = 0;
    std::uint32_t invokeCount_ = 0;
};

inline void MessageTable::Entry::Call(Behaviour& b, const MessageArg& arg) const {
    switch (parameter) {
        case MessageArg::Kind::None:
            return (b.*method.takesNothing)();
        case MessageArg::Kind::Float:
            return (b.*method.takesFloat)(arg.f);
        case MessageArg::Kind::Int:
            return (b.*method.takesInt)(arg.i);
        case MessageArg::Kind::Vector:
            return (b.*method.takesVector)(arg.v);
    }
}

}  // namespace engine
