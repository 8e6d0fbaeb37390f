// playercontroller's movement: the stick turned into character-controller motion each frame.

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/raycast.h"
#include "engine/render/camera.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/weapon_inventory.h"

namespace game {

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;

namespace {
constexpr float kCrouchCheckDistance = 2.2f;
constexpr float kLadderTurnRate = 8;
constexpr float kCameraHeightRate = 4;
constexpr float kLandingSoundPause = 0.8f;
constexpr float kAnimatorSpeedStep = 0.1f;
}  // namespace

// Velocity and ground state come from the previous Move. Climb or Walk turns them and the stick
// into moveDirection, in units per second, which Move then applies for this frame.
void playercontroller::Locomote() {
    if (!controller) return;  // nothing to move: the scene gave the player no capsule
    // Movement forward follows the camera's yaw only.
    if (mycamera && reference) {
        float yaw = mycamera->transform().eulerAngles().y;
        reference->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        forward = reference->transform().forward();
    }
    // Forward turned a quarter about the up axis: (0, 0, 1) gives (1, 0, 0).
    right = Vector3(forward.z, 0, -forward.x);
    const float h = Input::GetAxisRaw("Horizontal");
    const float v = Input::GetAxisRaw("Vertical");
    // In the player's own axes, so z is the speed straight ahead, which the running test in Walk
    // needs.
    localvelocity = transform().InverseTransformDirection(controller->velocity());

    // On the ground Walk runs even at a ladder, so the player can step away from its foot.
    // Crouching clears canclimb in WalkOnGround.
    if (climbladder && !controller->isGrounded() && canclimb) {
        Climb(v);
    } else {
        Walk(h, v);
    }

    engine::Camera* camera = engine::Camera::main().get();
    engine::Transform* cameraTransform = camera != nullptr ? &camera->transform() : nullptr;
    if (cameraTransform != nullptr) {
        Vector3 local = cameraTransform->localPosition();
        // Closes a share of the gap each frame: from 1.75 to 0.9 with a 0.02 s frame the share is
        // 0.08, giving 1.682.
        cameranewpositionY =
            Mathf::Lerp(local.y, cameranextposition, Time::deltaTime() * kCameraHeightRate);
    }
    SetAnimators();
    if (cameraTransform != nullptr) {
        Vector3 local = cameraTransform->localPosition();
        cameranewposition = Vector3(local.x, cameranewpositionY, local.z);
        cameraTransform->SetLocalPosition(cameranewposition);
    }
    controller->Move(moveDirection * Time::deltaTime());
    // Read again because Move can change it. prevGrounded is stored last, since LandingAndTakeOff
    // compares it with the new state.
    const bool grounded = controller->isGrounded();
    LandingAndTakeOff(grounded);
    prevGrounded = grounded;
}

void playercontroller::Climb(float v) {
    if (inventory) inventory->hideweapons = true;
    crouching = false;
    // Without this, time in the air before the ladder would count towards damage at the next
    // landing.
    airTime = 0;
    if (myAudioSource) {
        // Climb leaves speed as Walk last set it. The zero test guards the division; at speed 4
        // the loop needs 0.4 units per second.
        if (speed != 0 && localvelocity.magnitude() / speed >= 0.1f) {
            PlayLoop(climbloop);
        } else {
            myAudioSource->Stop();
        }
    }
    Vector3 toAxis = ladderposition - transform().position();
    // Pulls the player to the ladder and stops within 0.05 units. At climbspeed 2 a 0.02 s frame
    // moves 0.04, so the pull does not swing back and forth.
    addVector = toAxis.magnitude() > 0.05f ? toAxis.normalized() : Vector3::zero();
    // The ladder sets the facing below; Walk hands turning back to the look script.
    if (rotatescript) rotatescript->SetEnabled(false);
    targetDirection = (climbdirection * v).normalized() + addVector;
    // Replaces y as well, so no falling speed builds up on the ladder.
    moveDirection = targetDirection * climbspeed;
    Quaternion facing = Quaternion::LookRotation(ladderforward, Vector3::up());
    transform().SetRotation(
        Quaternion::Slerp(transform().rotation(), facing, Time::deltaTime() * kLadderTurnRate));
}

// Rebuilds x and z of moveDirection each frame, while y carries the vertical speed over from frame
// to frame.
void playercontroller::Walk(float h, float v) {
    if (inventory) inventory->hideweapons = false;
    if (rotatescript) rotatescript->SetEnabled(true);
    // Unit length keeps diagonals from being faster: h = v = 1 would otherwise give 1.41 times the
    // speed.
    targetDirection = (forward * v + right * h).normalized();
    targetVelocity = targetDirection;
    if (controller->isGrounded()) {
        WalkOnGround();
    } else {
        airTime += Time::deltaTime();
        moveDirection.y -= gravity * Time::deltaTime();
        nextjump = Time::time() + jumpinterval;  // a jump only jumpinterval after landing
        if (myAudioSource) myAudioSource->Pause();
    }
    // Needs measured forward speed, so running starts from a walk and does not work sideways or
    // backwards.
    running = Input::GetButton("Fire2") && canrun && canrun2 && localvelocity.z > 0.5f;
    speed = running ? runspeed : (crouching ? crouchspeed : normalspeed);
    targetVelocity *= speed;
    moveDirection.x = targetVelocity.x;
    moveDirection.z = targetVelocity.z;
}

void playercontroller::WalkOnGround() {
    airTime = 0;
    // Toggled before the height is worked out, so the capsule and camera target follow in the same
    // frame.
    if (Input::GetButtonDown("Crouch")) crouchcheck();
    const float height = crouching ? crouchHeight : normalHeight;
    // Half the height keeps the capsule's bottom at local y 0: centre 1 for height 2, 0.5 for
    // height 1.
    controller->center = Vector3(0, height * 0.5f, 0);
    controller->height = height;
    canrun = canrun2 = canclimb = !crouching;
    cameranextposition = crouching ? cameralowposition : camerahighposition;

    const bool jump = Input::GetButton("Jump") && nextjump < Time::time();
    if (jump) {
        // Used as the starting upward speed, which gravity in Walk then reduces.
        moveDirection.y = jumpHeight;
        nextjump = Time::time() + jumpinterval;
        if (myAudioSource && jumpclip) myAudioSource->PlayOneShot(jumpclip);
        // Jumping also stands the player up, unless something overhead makes crouchcheck refuse.
        if (crouching) crouchcheck();
    }
    // Written on grounded frames alone, so after take-off the flag stays true until the next
    // grounded Walk.
    for (auto* animator : {weaponanimator.get(), headanimator.get()}) {
        if (animator != nullptr) animator->SetBool("jump", jump);
    }
    UpdateMovementLoop();
}

void playercontroller::UpdateMovementLoop() {
    if (!myAudioSource) return;
    // `speed` still holds the previous frame's choice here.
    if (speed == 0 || localvelocity.magnitude() / speed < 0.1f) {
        myAudioSource->Pause();
        return;
    }
    const Clip& current = myAudioSource->clip();
    if (speed != runspeed && speed != crouchspeed) {
        if (current != walkloop) myAudioSource->SetClip(walkloop);
    } else if (speed == crouchspeed && speed != runspeed) {
        if (current == walkloop || current == runloop) myAudioSource->SetClip(crouchloop);
    } else if (speed == runspeed) {
        if (current == walkloop || current == crouchloop) myAudioSource->SetClip(runloop);
    }
    // A paused loop resumes where it was; a stopped one starts from the beginning.
    if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        if (myAudioSource->isPaused()) {
            myAudioSource->UnPause();
        } else {
            myAudioSource->Play();
        }
    }
}

// Can be called every frame, as a clip already playing is not restarted. The caller must have
// checked myAudioSource.
void playercontroller::PlayLoop(const Clip& clip) {
    if (myAudioSource->clip() != clip) myAudioSource->SetClip(clip);
    if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        myAudioSource->Play();
    }
}

void playercontroller::SetAnimators() {
    const bool grounded = controller->isGrounded();
    for (auto* animator : {weaponanimator.get(), headanimator.get()}) {
        if (animator == nullptr) continue;
        animator->SetBool("grounded", grounded);
        animator->SetFloat("speed", localvelocity.magnitude(), dampTime, kAnimatorSpeedStep);
    }
}

void playercontroller::LandingAndTakeOff(bool grounded) {
    if (prevGrounded && !grounded) {
        if (myAudioSource2 && jumpclip) myAudioSource2->PlayOneShot(jumpclip);
    } else if (!prevGrounded && grounded) {
        // The whole fall counts, not just the excess: 3 s with falldamage 10 removes 60. airTime
        // is still intact here because WalkOnGround clears it on the next frame.
        if (airTime > falltreshold) Damage(airTime * falldamage * 2);
        const bool loopPlaying = myAudioSource && myAudioSource->isPlaying();
        if (!loopPlaying && Time::time() > nextcheck && myAudioSource2 && landclip) {
            myAudioSource2->PlayOneShot(landclip);
        }
        // Renewed by each landing, even a silent one, so quick hops down a slope stay quiet until
        // 0.8 s pass between landings.
        nextcheck = Time::time() + kLandingSoundPause;
    }
}

void playercontroller::crouchcheck() {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(transform().position(), Vector3::up(), hit, kCrouchCheckDistance,
                                  mask)) {
        crouching = !crouching;
    }
}

}  // namespace game
