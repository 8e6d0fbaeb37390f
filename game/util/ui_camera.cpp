#include "game/util/ui_camera.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace game {

void MyUICameraSettings::FindCamera() {
    if (!cam) cam = engine::Camera::main();
}

void MyUICameraSettings::Start() {
    FindCamera();
}

void MyUICameraSettings::Update() {
    FindCamera();
    auto canvas = GetComponent<engine::Canvas>();
    if (!canvas) return;
    if (engine().scenes().GetActiveScene().buildIndex != kCameraCanvasSceneIndex) {
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    } else if (cam) {
        canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
    }
}

}  // namespace game
