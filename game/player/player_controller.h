#pragma once
// The player: walking, running, crouching, jumping, falling and climbing ladders with the
// character controller, the movement sounds and animators, and the hit points with the displayed
// health, hurt sounds, camera kick and pain overlay.

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class CharacterController;
class RawImage;
class Text;
}  // namespace engine

namespace game {

class HudMenuController;
class playerrotate;
class weaponselector;

class playercontroller : public engine::Behaviour {
  public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    engine::Ref<engine::GameObject> mycamera;
    float jumpHeight = 2;
    float jumpinterval = 1.5f;
    float maxhitpoints = 1000;
    float hitpoints = 1000;
    float regen = 100;
    engine::Ref<engine::Text> healthtext;
    std::vector<std::shared_ptr<const engine::AudioClip>>
        hurtsounds;  // slot 0 holds the clip played last
    engine::Ref<engine::RawImage> painflashtexture;
    float alpha = 0;
    engine::Ref<engine::GameObject> recoilCamera;
    float gravity = 20;
    float rotatespeed = 4;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float crouchHeight = 1;
    float normalHeight = 2;
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float dampTime = 2;
    float smoothSpeed = 2;
    engine::Vector3 localvelocity;
    bool climbladder = false;
    engine::Quaternion ladderRotation;
    engine::Vector3 ladderposition;
    engine::Vector3 ladderforward;
    engine::Vector3 climbdirection;
    float climbspeed = 2;
    bool canclimb = true;
    bool running = false;
    bool canrun = true;
    engine::Ref<engine::AudioSource> myAudioSource;   // movement loops
    engine::Ref<engine::AudioSource> myAudioSource2;  // one-shots: take-off, landing, hurt
    Clip walkloop, runloop, crouchloop, climbloop;
    Clip jumpclip, landclip;
    bool hideselectedweapon = false;
    float falldamage = 0;  // a landing after falltreshold seconds removes airTime * falldamage * 2
    float falltreshold = 2;
    engine::Ref<engine::GameObject> Deadplayer;
    engine::Ref<engine::GameObject> weaponroot;
    engine::Ref<engine::GameObject> head;
    int mask = 0;        // layers that block standing up or crouching
    float health = 100;  // hitpoints / 10, rounded half to even
    engine::Ref<HudMenuController> hudMenuController;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Damage(float damage);
    // Toggles crouching when nothing is within 2.2 units overhead.
    void crouchcheck();
    bool isCrouching() const { return crouching; }
    float currentSpeed() const { return speed; }

    // hitpoints / 10 rounded to the nearest integer, halves to even.
    static float DisplayedHealth(float hitpoints);

    MESSAGE_TABLE(playercontroller, engine::Behaviour,
                  Receiver("Damage", &playercontroller::Damage))

  private:
    void Locomote();
    void Climb(float v);
    void Walk(float h, float v);
    void WalkOnGround();
    void UpdateMovementLoop();
    void SetAnimators();
    void LandingAndTakeOff(bool grounded);
    void PlayLoop(const Clip& clip);
    void FindHud();
    void PlayHurtSound();
    void ShowHealth();

    engine::Ref<engine::GameObject> reference;  // turned to the camera's yaw: the movement forward
    float nextjump = 1.2f;
    float speed = 0;
    bool crouching = false;
    float cameranewpositionY = 0;
    engine::Vector3 cameranewposition;
    float cameranextposition = 0;
    engine::Vector3 forward{0, 0, 1};
    engine::Vector3 moveDirection;
    engine::Vector3 right;
    engine::Vector3 addVector;
    engine::Vector3 targetDirection;
    bool canrun2 = true;
    engine::Vector3 targetVelocity;
    float airTime = 0;
    bool prevGrounded = false;
    float nextcheck = 0;
    engine::Ref<engine::Animator> weaponanimator;
    engine::Ref<engine::Animator> headanimator;
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<playerrotate> rotatescript;
    engine::Ref<weaponselector> inventory;  // hides the weapons while climbing
    // What the health text shows, and which text that is.
    float shownHealth_ = 0;
    const engine::Text* shownHealthOn_ = nullptr;
};

}  // namespace game
