#pragma once
// Canvas: the root of a piece of UI. Screen-space canvases (overlay, or drawn through a
// camera) cover the whole virtual canvas and take pointer input; world-space canvases are
// placed in the scene by their Transform and are drawn only (no pointer input).

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Behaviour {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The camera a ScreenSpaceCamera canvas is drawn through; without one it draws as an overlay.
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    // Higher draws on top; ties go to the canvas enabled first.
    int sortingOrder = 0;

    bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // The outermost canvas this one sits in (itself when it is a root).
    Ref<Canvas> rootCanvas() const;
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    // The Canvas on an object, or null; cheaper than GetComponent (layout asks often).
    static Canvas* On(const GameObject& go);
};

}  // namespace engine
