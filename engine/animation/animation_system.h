#pragma once
// Advances every enabled Animator and Animation once per frame, after Update and the routines,
// in game time (so a time scale of 0 freezes them).

#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Animator;
class Animation;

class AnimationSystem : public EngineSystem {
  public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}

    void AfterUpdate(float dt) override;
    // A behaviour leaving an object that stays may take an animator's hooks with it.
    void OnComponentRemoved(Component& component) override;

    // Players add themselves when enabled and leave when disabled.
    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(Animation& animation);
    void Remove(Animation& animation);

    std::size_t animatorCount() const;
    std::size_t animationCount() const;

  private:
    template <class T>
    void AddTo(std::vector<Ref<T>>& list, T& item);
    template <class T>
    void RemoveFrom(std::vector<Ref<T>>& list, T& item);

    Engine& engine_;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> animations_;
    bool stepping_ = false;
};

}  // namespace engine
