/*
 * Forwards a component's calls to its owner object, and a behaviour's enabling, delayed calls and
 * routines to the engine. Both pointers start out null, so a component must be attached before
 * these forwards are used.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::tag() const {
    return owner_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return owner_->CompareTag(t);
}
const std::string& Component::name() const {
    return owner_->name();
}

void Component::SendMessage(MessageId n, MessageArg a, SendMessageOptions o) const {
    owner_->SendMessage(n, a, o);
}
void Component::SendMessageUpwards(MessageId n, MessageArg a, SendMessageOptions o) const {
    owner_->SendMessageUpwards(n, a, o);
}
void Component::BroadcastMessage(MessageId n, MessageArg a, SendMessageOptions o) const {
    owner_->BroadcastMessage(n, a, o);
}

void Behaviour::SetEnabled(bool enabled) {
    // Setting the current value again stops here, so it causes no further OnEnable or OnDisable.
    if (this->enabled() == enabled) return;
    engine().SetBehaviourEnabled(*this, enabled);
}

bool Behaviour::isActiveAndEnabled() const {
    // The behaviour's own flag is not enough: an enabled behaviour under an inactive parent gives
    // false.
    return enabled() && gameObject().activeInHierarchy();
}

void Behaviour::CancelInvoke() {
    // A null method means every delayed call of this behaviour; the overload below passes one
    // name.
    engine().CancelInvokes(*this, nullptr);
}
void Behaviour::CancelInvoke(MessageId method) {
    engine().CancelInvokes(*this, &method);
}
bool Behaviour::IsInvoking(MessageId method) const {
    return engine().HasInvoke(*this, method);
}

std::uint64_t Behaviour::StartCoroutine(Routine routine) {
    return engine().StartRoutine(*this, std::move(routine));
}
void Behaviour::StopCoroutine(std::uint64_t id) {
    engine().StopRoutine(*this, id);
}
void Behaviour::StopAllCoroutines() {
    engine().StopRoutines(*this);
}

}  // namespace engine
