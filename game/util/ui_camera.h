#pragma once
// MyUICameraSettings: the canvas on its object draws as an overlay everywhere except in the
// scene at build index 5, where it draws through the scene's camera.

#include "engine/core/engine.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace game {

class MyUICameraSettings : public engine::Behaviour {
  public:
    static constexpr int kCameraCanvasSceneIndex = 5;

    engine::Ref<engine::Camera> cam;

    void Start() override;
    void Update() override;

  private:
    // Found once when it starts: the canvas on the object and whether this is the camera scene
    // (the object goes with its scene). The camera is looked for until there is one.
    engine::Ref<engine::Canvas> canvas_;
    bool cameraScene_ = false;
};

}  // namespace game
