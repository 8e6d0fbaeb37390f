#pragma once
// Looking around: body yaw from "Mouse X" and camera pitch from "Mouse Y", slower while zoomed,
// plus the recoil kick that weapons and hurt hits add to the pitch.

#include "engine/core/engine.h"

namespace game {

// On the player object: turns the whole body about the vertical axis.
class playerrotate : public engine::Behaviour {
  public:
    float sensitivityX = 6;
    float aimSens = 2;
    float normalSens = 6;
    float rotationX = 0;
    float speed = 1;
    float smooth = 0.5f;

    void Update() override;
};

// On the camera object: tilts the view within limits and takes recoil kicks.
class camerarotate : public engine::Behaviour {
  public:
    float sensitivityY = 6;
    float minimumY = -70;
    float maximumY = 70;
    float rotationY = 0;
    float aimSens = 2;
    float normalSens = 6;
    float speed = 1;
    float smooth = 0.5f;
    bool stop = false;

    void Update() override;
    // Adds a pitch kick; clamped and applied by the next Update.
    void dorecoil(float recoil);

    MESSAGE_TABLE(camerarotate, engine::Behaviour, Receiver("dorecoil", &camerarotate::dorecoil))
};

}  // namespace game
