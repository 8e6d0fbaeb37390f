/*
 * Mouse movement becomes body yaw and camera pitch, each scaled by frame time, the aim button and
 * the shared zoom flag. Yaw accumulates in the body's transform, while pitch accumulates in
 * rotationY, which recoil also feeds. The sensitivity fields are rewritten on each Update, so
 * values set elsewhere don't last.
 */
#include "game/player/look.h"

#include "engine/input/cursor.h"
#include "game/level/game_master.h"

namespace game {

using engine::Input;
using engine::Mathf;
using engine::Quaternion;
using engine::Time;

void playerrotate::Update() {
    normalSens = 6;
    smooth = 5;
    aimSens = 10;
    speed = GameMaster::isZooming ? 0.3f : 1.44f;
    sensitivityX = Input::GetButton("Aim") ? aimSens : normalSens;
    rotationX = Input::GetAxis("Mouse X") * sensitivityX * smooth * (Time::deltaTime() * speed);
    float yaw = transform().localEulerAngles().y;
    transform().SetLocalRotation(Quaternion::Euler(0, yaw + rotationX, 0));
}

void camerarotate::Update() {
    aimSens = 10;
    smooth = 5;
    if (GameMaster::isZooming) {
        normalSens = 6;
        speed = 0.25f;
    } else {
        normalSens = 10;
        speed = 1.5f;
    }
    if (Input::GetKeyDown(engine::KeyCode::Escape)) stop = !stop;
    engine::Cursor::lockState = engine::CursorLockMode::None;
    if (stop) engine::Cursor::visible = true;
    sensitivityY = Input::GetButton("Aim") ? aimSens : normalSens;
    rotationY += Input::GetAxis("Mouse Y") * sensitivityY * smooth * (Time::deltaTime() * speed);
    // Clamping the stored angle, not just the applied one, keeps movement past a limit from piling
    // up and having to be undone.
    rotationY = Mathf::Clamp(rotationY, minimumY, maximumY);
    float yaw = transform().localEulerAngles().y;
    transform().SetLocalRotation(Quaternion::Euler(-rotationY, yaw, 0));
}

// A recoil of 0.5 in a 0.02 s frame adds 0.2 degrees.
void camerarotate::dorecoil(float recoil) {
    rotationY += Time::deltaTime() * recoil * 20;
}

}  // namespace game
