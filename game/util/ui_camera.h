#pragma once
// MyUICameraSettings: the canvas on its object draws as an overlay everywhere except in the
// scene at build index 5, where it draws through the scene's camera.

#include "engine/core/engine.h"

namespace engine {
class Camera;
}

namespace game {

class MyUICameraSettings : public engine::Behaviour {
  public:
    static constexpr int kCameraCanvasSceneIndex = 5;

    engine::Ref<engine::Camera> cam;

    void Start() override;
    void Update() override;

  private:
    void FindCamera();
};

}  // namespace game
