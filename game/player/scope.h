#pragma once
// Telescopic sights toggled by "Fire2": `Scope` (overlay chosen by the weapon's name),
// `ScopeGunHide` (hides the gun model while scoped), `RailScope` (hides the weapon camera while
// scoped) and `ScopeTest` (only an animator flag). The view narrows 0.15 s after the press.

#include "engine/core/engine.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine

namespace game {

class HudMenuController;

// What the scopes share: the main camera they narrow, and whether they hold its field of view
// right now. While one holds it the firearm on the same object leaves the main camera alone;
// its own easing would otherwise pull the scoped view back out within a few frames.
class ScopeView : public engine::Behaviour {
  public:
    bool HoldsView() const { return holdsView_; }

  protected:
    // The configured main camera, else the scene's.
    engine::Camera* MainCamera(const engine::Ref<engine::Camera>& configured) const;
    void SetView(const engine::Ref<engine::Camera>& configured, float fieldOfView, bool hold);
    float ViewOf(const engine::Ref<engine::Camera>& configured) const;
    static void SetFlag(const engine::Ref<engine::Animator>& animator, const char* name,
                        bool value);
    static void Show(const engine::Ref<engine::GameObject>& object, bool shown);

    bool holdsView_ = false;
};

class Scope : public ScopeView {
  public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> weaponCamera;
    engine::Ref<engine::Camera> mainCamera;
    float scopeFOV = 15;
    engine::Ref<engine::GameObject> scopeOverlay1, scopeOverlay2, scopeOverlay3;
    bool isScoped = false;
    engine::Ref<HudMenuController> hudMenu;  // kept for scene data; not read

    // Reads the weapon's name once: it picks which of the three overlays this scope uses.
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // The overlay in use, picked by the weapon object's name.
    const engine::Ref<engine::GameObject>& overlayInUse() const { return scopeOverlay; }

  private:
    engine::Routine ScopeIn();
    engine::Routine ScopeOut();

    engine::Ref<engine::GameObject> scopeOverlay;
    // The overlay field the name picked; null for other names, which leave the overlay alone.
    engine::Ref<engine::GameObject> Scope::*pickedOverlay_ = nullptr;
};

class ScopeGunHide : public ScopeView {
  public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> scopeOverlay;  // may be empty
    engine::Ref<engine::Camera> mainCamera;
    float scopeFOV = 15;
    float normalFOV = 60;  // saved when scoping in
    bool isScoped = false;
    engine::Ref<engine::GameObject> gunmodel;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    engine::Routine ScopeIn();
    engine::Routine ScopeOut();
};

class RailScope : public ScopeView {
  public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> scopeOverlay;
    engine::Ref<engine::GameObject> weaponCamera;
    engine::Ref<engine::Camera> mainCamera;
    float scopeFOV = 15;
    float normalFOV = 60;  // saved when scoping in
    bool isScop = false;

    void Update() override;
    void OnDisable() override;

  private:
    engine::Routine ScopeIn();
    void ScopeOut();
};

class ScopeTest : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> animator;
    bool isTestRotation = false;

    void Update() override;
};

}  // namespace game
