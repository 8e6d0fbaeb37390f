#pragma once
// Camera: what the renderer needs to draw a view, and the main-camera lookup the game uses.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // Cameras draw in increasing depth: a weapon camera with a higher depth draws on top.
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1;         // layers drawn
    float aspect = 16.0f / 9.0f;  // width / height; the program keeps it in step with the window

    // The first enabled camera tagged "MainCamera" on an active object (creation order).
    static Ref<Camera> main();
    // Enabled cameras on active objects, in creation order.
    static const std::vector<Ref<Camera>>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    // Viewport coordinates: x, y from 0 to 1 (bottom left to top right); z is the distance in
    // front of the camera (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
