#pragma once
// Singleton<T>: the base of the process-wide managers. The first T to wake becomes the
// instance and survives every scene load; any later T removes its whole object at once.

#include "engine/core/engine.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
  public:
    // The registered manager; empty before the first T has woken. Never searches or creates.
    static engine::Ref<T> Instance() { return _instance; }

    // Registration. Final so that no manager can skip it; managers use OnRegistered().
    void Awake() final {
        if (!_instance) {  // empty, or the old instance has been removed
            _instance = engine::Ref<T>(static_cast<T*>(this));
            engine().DontDestroyOnLoad(gameObject());
            OnRegistered();
            return;
        }
        if (_instance.get() != this) engine().Destroy(gameObject());
    }

  protected:
    Singleton() = default;
    // Runs once, on the object that became the instance (duplicates never get here).
    virtual void OnRegistered() {}

  private:
    static inline engine::Ref<T> _instance;
};

}  // namespace game
