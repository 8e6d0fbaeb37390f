#include "game/player/player_controller.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/look.h"
#include "game/player/weapon_inventory.h"
#include "game/util/random_sounds.h"

namespace game {

float playercontroller::DisplayedHealth(float points) {
    const float rounded = engine::Mathf::Round(points / 10.0f);
    // -0.4 rounds to -0, which the HUD would print as "-0".
    return rounded == 0 ? 0.0f : rounded;
}

void playercontroller::FindHud() {
    if (!hudMenuController) hudMenuController = engine::FindObjectOfType<HudMenuController>();
}

void playercontroller::Awake() {
    health = hitpoints / 10.0f;
    reference = engine::CreateGameObject(name() + " movement reference");
    if (weaponroot) weaponanimator = weaponroot->GetComponent<engine::Animator>();
    if (head) headanimator = head->GetComponent<engine::Animator>();
    controller = GetComponent<engine::CharacterController>();
    rotatescript = GetComponent<playerrotate>();
    inventory = GetComponent<weaponselector>();
    FindHud();
}

void playercontroller::Start() {
    speed = normalspeed;
    if (painflashtexture) painflashtexture->CrossFadeAlpha(0, 0, true);
    cameranextposition = camerahighposition;
    FindHud();
}

void playercontroller::Update() {
    FindHud();
    Locomote();
    ShowHealth();
    // The pain overlay follows the damage taken: invisible at 1000 hit points, opaque at 0.
    if (painflashtexture) painflashtexture->CrossFadeAlpha(1 - hitpoints / 1000.0f, 0.5f, false);
}

void playercontroller::ShowHealth() {
    health = DisplayedHealth(hitpoints);
    if (!hudMenuController) return;
    healthtext = hudMenuController->HealthText;
    // Formatted when the number or the text it goes to changes, not every frame.
    if (!healthtext || (health == shownHealth_ && healthtext.get() == shownHealthOn_)) return;
    healthtext->text = engine::FormatFloat(health);
    shownHealth_ = health;
    shownHealthOn_ = healthtext.get();
}

void playercontroller::Damage(float damage) {
    if (recoilCamera) recoilCamera->SendMessage("dorecoil", damage * 0.0625f);
    const bool loopPlaying = myAudioSource && myAudioSource->isPlaying();
    if (!loopPlaying && hitpoints >= 0) PlayHurtSound();
    hitpoints -= damage;
}

void playercontroller::PlayHurtSound() {
    // Never the same hurt sound twice in a row: slot 0 keeps the one played last.
    if (hurtsounds.size() < 2 || !myAudioSource2) return;
    PlayNoRepeatRandomSound(*myAudioSource2, hurtsounds, engine::Random::Generator());
}

}  // namespace game
