/*
 * LateUpdate casts a ray and keeps the answer in onTarget_, and FeedInput turns that into a held
 * button, so no weapon code is called directly. AutoFireSwitch flips and saves the DataCentre flag
 * that both methods read.
 */
#include "game/player/auto_fire.h"

#include "engine/physics/raycast.h"
#include "engine/ui/text.h"
#include "game/enemies/damage_receivers.h"
#include "game/player/ray_firer.h"
#include "game/progress/data_centre.h"

namespace game {

namespace {

// True when the first thing along the firer's axis, within its range, belongs to an enemy.
bool EnemyAhead(const raycastfire& firer) {
    const engine::Transform& axis = firer.transform();
    engine::RaycastHit hit;
    // Only the nearest hit counts, so a wall in front of an enemy prevents firing.
    if (!engine::Physics::Raycast(axis.position(), axis.forward(), hit, firer.range, firer.mask))
        return false;
    return hit.gameObject && hit.gameObject->GetComponentInParent<DamageManager>();
}

}  // namespace

void AutoFire::LateUpdate() {
    onTarget_ = DataCentre::AUTOFIRING && rayfirer && EnemyAhead(*rayfirer);
}

void AutoFire::FeedInput(engine::InputFrame& frame, const engine::TouchFeed&) {
    // The setting is read again because it may have been switched off since LateUpdate stored
    // onTarget_.
    if (onTarget_ && DataCentre::AUTOFIRING) frame.HoldButton(buttonName);
}

std::string AutoFireSwitch::LabelFor(bool on) {
    return on ? "Auto fire: On" : "Auto fire: Off";
}

void AutoFireSwitch::Toggle() {
    DataCentre::AUTOFIRING = !DataCentre::AUTOFIRING;
    DataCentre::Save();
    ShowSetting();
}

void AutoFireSwitch::ShowSetting() {
    if (label) label->text = LabelFor(DataCentre::AUTOFIRING);
}

}  // namespace game
