/*
 * A volume checks the other collider's tag in PlayFor, then hands its enter or exit trigger name
 * to the controller, which clears its list before setting that one. The controller uses the
 * Animator looked up in OnEnable, so a call before the first enable finds none and is logged. The
 * menu soldier and the test class work on Animation components instead and check them again every
 * frame.
 */
#include "game/util/animation_triggers.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/physics/colliders.h"

namespace game {

void AnimationsController::OnEnable() {
    _animator = GetComponent<engine::Animator>();
}

bool AnimationsController::ResetTriggerList() {
    if (!_animator) {
        engine::Log::Error("AnimationsController on " + name() + ": no Animator on the object");
        return false;
    }
    for (const std::string& trigger : TriggerList) _animator->ResetTrigger(trigger);
    return true;
}

void AnimationsController::PlayAnimation(const std::string& Trigger) {
    if (ResetTriggerList()) _animator->SetTrigger(Trigger);
}

// Clears the whole list as well as Trigger, which therefore need not be in TriggerList.
void AnimationsController::ResetAnimationTrigger(const std::string& Trigger) {
    if (ResetTriggerList()) _animator->ResetTrigger(Trigger);
}

void AnimationPlayer::OnTriggerEnter(engine::Collider& other) {
    PlayFor(other, TriggerEnterAnimationTag);
}

void AnimationPlayer::OnTriggerExit(engine::Collider& other) {
    PlayFor(other, TriggerExitAnimationTag);
}

void AnimationPlayer::PlayFor(const engine::Collider& other, const std::string& trigger) {
    if (!other.CompareTag(ActivatorTag)) return;
    if (!controller) {
        engine::Log::Error("AnimationPlayer on " + name() + ": controller is not set");
        return;
    }
    controller->PlayAnimation(trigger);
}

engine::Ref<engine::Animation> SoldierMainMenu::OwnAnimation() const {
    return GetComponent<engine::Animation>();
}

void SoldierMainMenu::Start() {
    if (auto own = OwnAnimation()) own->Play(kIdleClip);
    if (!anim) return;
    // The speed goes to the state on anim, while the clip above is started on the object's own
    // component.
    if (engine::AnimationState* idle = anim->FindState(kIdleClip)) idle->speed = kIdleSpeed;
}

void SoldierMainMenu::Update() {
    engine::Time::SetTimeScale(1);
    auto own = OwnAnimation();
    if (own && !own->IsPlaying(kIdleClip)) own->Play(kIdleClip);
}

void TestAnimations::Update() {
    auto own = GetComponent<engine::Animation>();
    if (!own || own->IsPlaying(animName)) return;
    engine::Log::Info("Not playing " + animName);
    if (animmm) animmm->CrossFade("Run", 0.1f);
}

}  // namespace game
