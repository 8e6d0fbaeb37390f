/*
 * Puts together the armed first-person player and hands the proving ground's map to the shared
 * level builder. The player is built from the root down: the body capsule, the eye camera as its
 * child, then the controller that holds references to the camera and two audio sources. The weapon
 * rig comes after these because it hangs under the camera, and auto-fire comes last because it
 * looks up an object in the finished rig by name.
 */
#include "game/scenes/proving_ground.h"

#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/auto_fire.h"
#include "game/player/ladder.h"
#include "game/player/look.h"
#include "game/player/look_sensitivity.h"
#include "game/player/player_controller.h"
#include "game/player/ray_firer.h"
#include "game/scenes/ambience.h"
#include "game/scenes/environment_scene.h"
#include "game/scenes/level_screens.h"
#include "game/scenes/player_rig.h"
#include "game/scenes/scene_kit.h"

namespace game {

using namespace engine;

GameObject& BuildPlayer(Engine& e, HudMenuController* hud) {
    auto& player = e.CreateGameObject("playerController");
    player.SetTag("Player");
    auto& controller = player.AddComponent<CharacterController>();
    // The centre sits at half the height, so the capsule spans 0 to 2 above the player's origin,
    // which is therefore at the feet. The eye at 1.75 stays 0.25 below the top; change these
    // together.
    controller.height = 2;
    controller.radius = 0.4f;
    controller.center = {0, 1, 0};
    player.AddComponent<playerrotate>();

    auto& camera = e.CreateGameObject("Main Camera", &player.transform());
    camera.SetTag("MainCamera");
    camera.transform().SetLocalPosition({0, 1.75f, 0});
    auto& view = camera.AddComponent<Camera>();
    view.fieldOfView = 60;
    view.nearClipPlane = 0.05f;  // the held weapon sits close to the eye
    camera.AddComponent<AudioListener>();
    camera.AddComponent<camerarotate>();

    auto& body = player.AddComponent<playercontroller>();
    body.mycamera = camera;
    body.recoilCamera = camera;
    body.myAudioSource = player.AddComponent<AudioSource>();
    // Both sources stay silent until something plays them.
    body.myAudioSource->playOnAwake = false;
    body.myAudioSource2 = player.AddComponent<AudioSource>();
    body.myAudioSource2->playOnAwake = false;
    body.hurtsounds = AudioClipBank::Shared().Variants("hurt");
    const AudioClipBank& clips = AudioClipBank::Shared();
    body.walkloop = clips.Clip("walk_loop");
    body.runloop = clips.Clip("run_loop");
    body.crouchloop = clips.Clip("crouch_loop");
    body.climbloop = clips.Clip("ladder_loop");
    body.jumpclip = clips.Clip("jump");
    body.landclip = clips.Clip("land");
    body.mask = kDefaultRaycastLayers;
    player.AddComponent<pushbodies>();
    // With no HUD, or one without a PainOverlay child, painflashtexture is left as it was.
    if (hud != nullptr) {
        if (Transform* pain = hud->transform().Find("PainOverlay"))
            body.painflashtexture = pain->gameObject().GetComponent<RawImage>();
    }
    BuildPlayerRig(e, player, camera, hud);
    // Fires along the rig's view axis, as the shots go.
    if (Transform* firer = camera.transform().Find("RayFirer"))
        player.AddComponent<AutoFire>().rayfirer = firer->gameObject().GetComponent<raycastfire>();
    return player;
}

void BuildProvingGround(Engine& e) {
    // Keeps just the hud from the screens that are built.
    auto screens = [](Engine& scene) { return BuildLevelScreens(scene).hud; };
    BuildLevelScene(e, MapFile("proving_ground.json"), StandardLevelPieces(screens));
}

}  // namespace game
