#pragma once
// A player body as the gameplay scene builds it (capsule, camera, locomotion; no weapons), and the
// moves that take it up a ladder: jump onto the rungs and hold forward.

#include <functional>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"

namespace testing_support {

inline engine::GameObject& BuildClimber(engine::Engine& e, engine::Vector3 feet, float yaw) {
    auto& player = e.CreateGameObject("Player");
    player.SetTag("Player");
    player.transform().SetPositionAndRotation(feet, engine::Quaternion::Euler(0, yaw, 0));
    auto& capsule = player.AddComponent<engine::CharacterController>();
    capsule.radius = 0.4f;
    capsule.height = 2;
    capsule.center = {0, 1, 0};
    player.AddComponent<game::playerrotate>();
    auto& camera = e.CreateGameObject("Main Camera", &player.transform());
    camera.SetTag("MainCamera");
    camera.transform().SetLocalPosition({0, 1.75f, 0});
    camera.AddComponent<engine::Camera>();
    engine::Engine::BuildScope wire(e);
    auto& body = player.AddComponent<game::playercontroller>();
    body.mycamera = camera;
    body.myAudioSource = player.AddComponent<engine::AudioSource>();
    body.myAudioSource2 = player.AddComponent<engine::AudioSource>();
    return player;
}

// Settles (a jump comes only jumpinterval after landing), jumps onto the rungs with forward held,
// climbs for a few seconds and lets go.
inline void Climb(const std::function<void(double)>& stepSeconds, engine::ScriptedInput& input) {
    stepSeconds(2);
    input.PressButton("Jump");
    input.SetAxis("Vertical", 1);
    stepSeconds(0.3);
    input.ReleaseButton("Jump");
    stepSeconds(3);
    input.SetAxis("Vertical", 0);
    stepSeconds(0.5);
}

}  // namespace testing_support
