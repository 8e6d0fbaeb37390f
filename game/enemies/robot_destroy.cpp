/*
 * Trigger contacts lower Robot_health, and Update shows the value and calls Die once it reaches
 * zero. Die requests removal, puts a ragdoll in the robot's current pose and adds one to the
 * stored score. RobotDeadScript is a plain timed removal.
 */
#include "game/enemies/robot_destroy.h"

#include "engine/core/format.h"
#include "engine/physics/colliders.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"

namespace game {

// A parent is placed before its children, since moving it afterwards would carry them along.
// Children of dst without a namesake keep their local pose, and among equal names in src the first
// one is used.
void Robot_Destroy::CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst) {
    dst.SetPositionAndRotation(src.position(), src.rotation());
    for (engine::Transform* child : dst.children()) {
        for (engine::Transform* namesake : src.children()) {
            if (namesake->gameObject().name() == child->gameObject().name()) {
                CopyTransformsRecurse(*namesake, *child);
                break;
            }
        }
    }
}

void Robot_Destroy::OnTriggerStay(engine::Collider& other) {
    if (other.CompareTag("Fire")) Robot_health -= static_cast<float>(firedamage);
}

void Robot_Destroy::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Knife")) Robot_health -= static_cast<float>(knifedamage);
}

void Robot_Destroy::Update() {
    // shownOn_ starts null, so the first frame with a label writes the text whatever the health
    // is.
    if (robot_health) {
        // Formatted when the health or the label changes, not every frame.
        if (Robot_health != shownHealth_ || robot_health.get() != shownOn_) {
            robot_health->text = engine::FormatFloat(Robot_health);
            shownHealth_ = Robot_health;
            shownOn_ = robot_health.get();
        }
    } else if (!reported_) {
        reported_ = true;
        engine::Log::Error("Robot_Destroy on '" + name() + "': no text mesh to show the health on");
    }
    // Without the isDestroying test, a further Update before the object is gone would spawn a
    // second ragdoll and score again.
    if (Robot_health <= 0 && !gameObject().isDestroying()) Die();
}

void Robot_Destroy::Die() {
    engine::Destroy(gameObject());
    if (ragdoll) {
        engine::Transform& self = transform();
        // The score below is raised even when there is no ragdoll or none could be made.
        if (engine::GameObject* remains =
                engine::Instantiate(ragdoll, self.position(), self.rotation())) {
            CopyTransformsRecurse(self, remains->transform());
        }
    }
    a = engine::KeyValueStore::GetInt("Score", 0) + 1;
    engine::KeyValueStore::SetInt("Score", a);
}

void RobotDeadScript::Start() {
    engine::Destroy(gameObject(), destroytime);
}

}  // namespace game
