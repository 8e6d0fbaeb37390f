#pragma once
// The player: hit points, the displayed health, hurt sounds, camera kick and pain overlay.
// (Walking, running, crouching, jumping and ladders join this behaviour with the locomotion.)

#include <vector>

#include "engine/core/engine.h"

namespace engine {
class AudioClip;
class AudioSource;
class RawImage;
class Text;
}  // namespace engine

namespace game {

class HudMenuController;

class playercontroller : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> mycamera;
    float maxhitpoints = 1000;
    float hitpoints = 1000;
    float regen = 100;
    engine::Ref<engine::Text> healthtext;
    std::vector<std::shared_ptr<const engine::AudioClip>> hurtsounds;  // slot 0 holds the clip played last
    engine::Ref<engine::RawImage> painflashtexture;
    float alpha = 0;
    engine::Ref<engine::GameObject> recoilCamera;
    engine::Ref<engine::AudioSource> myAudioSource;   // movement loops
    engine::Ref<engine::AudioSource> myAudioSource2;  // one-shots: take-off, landing, hurt
    float health = 100;  // hitpoints / 10, rounded half to even
    engine::Ref<HudMenuController> hudMenuController;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Damage(float damage);

    // hitpoints / 10 rounded to the nearest integer, halves to even.
    static float DisplayedHealth(float hitpoints);

    MESSAGE_TABLE(playercontroller, engine::Behaviour, Receiver("Damage", &playercontroller::Damage))

private:
    void FindHud();
    void PlayHurtSound();
    void ShowHealth();
};

}  // namespace game
