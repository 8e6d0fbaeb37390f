#pragma once
// Animation helpers for scenes: animator triggers fired by trigger volumes, the soldier that
// idles behind the main menu, and a clip check used in test scenes.

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class Animation;
class Animator;
class Collider;
}  // namespace engine

namespace game {

// Fires one animator trigger at a time: every trigger of TriggerList is reset first, so that
// a trigger set earlier and not yet consumed cannot fire later.
class AnimationsController : public engine::Behaviour {
  public:
    std::vector<std::string> TriggerList;

    void OnEnable() override;
    void PlayAnimation(const std::string& Trigger);
    void ResetAnimationTrigger(const std::string& Trigger);

  private:
    // False (and logged) when the object has no animator.
    bool ResetTriggerList();
    engine::Ref<engine::Animator> _animator;
};

// A trigger volume that plays an animation on a controller when an object with ActivatorTag
// enters it and another when it leaves.
class AnimationPlayer : public engine::Behaviour {
  public:
    engine::Ref<AnimationsController> controller;
    std::string ActivatorTag;
    std::string TriggerEnterAnimationTag;
    std::string TriggerExitAnimationTag;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

  private:
    void PlayFor(const engine::Collider& other, const std::string& trigger);
};

// The soldier model behind the main menu: loops its detonator pose and keeps time running,
// so that the menu behind a pause still moves.
class SoldierMainMenu : public engine::Behaviour {
  public:
    static constexpr const char* kIdleClip = "ReadyWithDetonator";
    static constexpr float kIdleSpeed = 1.2f;

    engine::Ref<engine::Animation> anim;
    std::vector<engine::Ref<engine::GameObject>> weapons;  // shown by the model, not by code

    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Animation> OwnAnimation() const;
};

// Falls back to the "Run" clip whenever its own animation stops playing `animName`.
class TestAnimations : public engine::Behaviour {
  public:
    std::string animName;
    engine::Ref<engine::Animation> animmm;

    void Update() override;
};

}  // namespace game
