#include "game/player/scope.h"

#include "engine/animation/animator.h"
#include "engine/render/camera.h"

namespace game {

using engine::Input;

namespace {
constexpr float kScopeDelay = 0.15f;
constexpr float kUnscopedFOV = 60;

bool TogglePressed() {
    return Input::GetButtonDown("Fire2");
}
}  // namespace

// ---- shared ----

engine::Camera* ScopeView::MainCamera(const engine::Ref<engine::Camera>& configured) const {
    if (configured) return configured.get();
    return engine::Camera::main().get();
}

void ScopeView::SetView(const engine::Ref<engine::Camera>& configured, float fieldOfView,
                        bool hold) {
    if (engine::Camera* camera = MainCamera(configured)) camera->fieldOfView = fieldOfView;
    holdsView_ = hold;
}

float ScopeView::ViewOf(const engine::Ref<engine::Camera>& configured) const {
    engine::Camera* camera = MainCamera(configured);
    return camera != nullptr ? camera->fieldOfView : kUnscopedFOV;
}

void ScopeView::SetFlag(const engine::Ref<engine::Animator>& animator, const char* name,
                        bool value) {
    if (animator) animator->SetBool(name, value);
}

void ScopeView::Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// ---- Scope ----

void Scope::Awake() {
    const std::string& weapon = gameObject().name();
    if (weapon == "Grenade Launcher1") {
        pickedOverlay_ = &Scope::scopeOverlay1;
    } else if (weapon == "Grenade Launcher2") {
        pickedOverlay_ = &Scope::scopeOverlay2;
    } else if (weapon == "Grenade Launcher3") {
        pickedOverlay_ = &Scope::scopeOverlay3;
    }
}

void Scope::Update() {
    // The field is followed, not copied once: scene code may fill the overlays after waking.
    if (pickedOverlay_ != nullptr && !(scopeOverlay == this->*pickedOverlay_))
        scopeOverlay = this->*pickedOverlay_;
    if (!TogglePressed()) return;
    isScoped = !isScoped;
    StartCoroutine(isScoped ? ScopeIn() : ScopeOut());
    SetFlag(animator, "Scoped", isScoped);
    Show(scopeOverlay, isScoped);
}

engine::Routine Scope::ScopeIn() {
    co_await engine::Seconds(kScopeDelay);
    Show(scopeOverlay, true);
    Show(weaponCamera, true);
    SetView(mainCamera, scopeFOV, true);
}

engine::Routine Scope::ScopeOut() {
    co_await engine::Seconds(kScopeDelay);
    Show(scopeOverlay, false);
    Show(weaponCamera, true);
    SetView(mainCamera, kUnscopedFOV, false);
}

// Put away while scoped: the view comes back, the flag stays for the next draw.
void Scope::OnDisable() {
    Show(scopeOverlay, false);
    SetView(mainCamera, kUnscopedFOV, false);
}

// ---- ScopeGunHide ----

void ScopeGunHide::OnEnable() {
    Show(gunmodel, true);
}

void ScopeGunHide::OnDisable() {
    Show(scopeOverlay, false);
    SetView(mainCamera, kUnscopedFOV, false);
}

void ScopeGunHide::Update() {
    if (!TogglePressed()) return;
    isScoped = !isScoped;
    SetFlag(animator, "Scoped", isScoped);
    Show(scopeOverlay, isScoped);
    StartCoroutine(isScoped ? ScopeIn() : ScopeOut());
}

engine::Routine ScopeGunHide::ScopeIn() {
    co_await engine::Seconds(kScopeDelay);
    Show(scopeOverlay, true);
    Show(gunmodel, false);
    if (!holdsView_) normalFOV = ViewOf(mainCamera);
    SetView(mainCamera, scopeFOV, true);
}

engine::Routine ScopeGunHide::ScopeOut() {
    co_await engine::Seconds(kScopeDelay);
    Show(scopeOverlay, false);
    Show(gunmodel, true);
    SetView(mainCamera, normalFOV, false);
}

// ---- RailScope ----

void RailScope::Update() {
    if (!TogglePressed()) return;
    isScop = !isScop;
    SetFlag(animator, "Scop", isScop);
    Show(scopeOverlay, isScop);
    if (isScop) {
        StartCoroutine(ScopeIn());
        return;
    }
    ScopeOut();
}

void RailScope::ScopeOut() {
    Show(scopeOverlay, false);
    Show(weaponCamera, true);
    SetView(mainCamera, normalFOV, false);
}

// Put away while scoped, the overlay would stay over whatever is drawn next. The view is given
// back; the flag is kept, so the next press after drawing it again scopes out as before.
void RailScope::OnDisable() {
    if (holdsView_ || (scopeOverlay && scopeOverlay->activeSelf())) ScopeOut();
}

engine::Routine RailScope::ScopeIn() {
    co_await engine::Seconds(kScopeDelay);
    // Scoped out at once during the wait: narrowing now would save the scoped view as the
    // normal one and leave the sight stuck zoomed in.
    if (!isScop) co_return;
    Show(scopeOverlay, true);
    Show(weaponCamera, false);
    if (!holdsView_) normalFOV = ViewOf(mainCamera);
    SetView(mainCamera, scopeFOV, true);
}

// ---- ScopeTest ----

void ScopeTest::Update() {
    if (!Input::GetButtonDown("Fire2")) return;
    isTestRotation = !isTestRotation;
    if (animator) animator->SetBool("Test Rotation", isTestRotation);
}

}  // namespace game
