/*
 * The trigger callbacks only record whether the player is inside; Update turns a press into a
 * flipped opendoor, then Slide moves the part towards the matching goal. Both goals derive from
 * the position Start records, so Start has to run before the first Slide.
 */
#include "game/util/door.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"

namespace game {

using engine::Vector3;

namespace {
constexpr const char* kPlayerTag = "Player";
}

void door1::Start() {
    if (!door) {
        engine::Log::Error("door1 on " + name() + ": door is not set");
        return;
    }
    startposition = oldposition = currentposition = door->localPosition();
}

void door1::Update() {
    // The button is read here rather than in the trigger callback: physics steps do not line up
    // with frames, so a press could otherwise be missed or counted twice.
    if (playerInside_ && canOpen && engine::Input::GetButtonDown("Action")) {
        if (myAudioSource2) myAudioSource2->PlayOneShot(actionsound);
        opendoor = !opendoor;
    }
    if (door) Slide();
}

void door1::Slide() {
    currentposition = door->localPosition();
    // Distance moved since the last Slide, not a speed per second. It measures the previous
    // frame's step, so the sound starts and stops one frame after the door.
    doorvelocity = (currentposition - oldposition).magnitude();
    Vector3 goal = opendoor ? startposition + moveposition : startposition;
    door->SetLocalPosition(
        Vector3::MoveTowards(currentposition, goal, speed * engine::Time::deltaTime()));
    UpdateSlidingSound();
    oldposition = currentposition;
}

void door1::UpdateSlidingSound() {
    if (!myAudioSource) return;
    if (doorvelocity == 0) {
        myAudioSource->Stop();
    } else if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        myAudioSource->SetClip(moveSound);
        myAudioSource->Play();
    }
}

void door1::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(kPlayerTag)) playerInside_ = true;
}

// Sets the flag again if one Player collider left while another is still inside.
void door1::OnTriggerStay(engine::Collider& other) {
    if (other.CompareTag(kPlayerTag)) playerInside_ = true;
}

void door1::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag(kPlayerTag)) playerInside_ = false;
}

}  // namespace game
