/*
 * Start settles which kind of scene this is; Update then writes the render mode again each frame,
 * so a mode set elsewhere does not last.
 */
#include "game/util/ui_camera.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace game {

void MyUICameraSettings::Start() {
    canvas_ = GetComponent<engine::Canvas>();
    cameraScene_ = engine().scenes().GetActiveScene().buildIndex == kCameraCanvasSceneIndex;
    if (cameraScene_ && !cam) cam = engine::Camera::main();
}

void MyUICameraSettings::Update() {
    auto* canvas = canvas_.get();
    if (canvas == nullptr) return;
    if (!cameraScene_) {
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        return;
    }
    // While there is no main camera the canvas keeps its mode, and the lookup repeats next frame.
    if (!cam) cam = engine::Camera::main();
    if (cam) {
        canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
    }
}

}  // namespace game
