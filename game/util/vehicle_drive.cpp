#include "game/util/vehicle_drive.h"

namespace game {

void VehicleDrive::Update() {
    const float throttle = engine::Input::GetAxis("Vertical");
    const float steer = engine::Input::GetAxis("Horizontal");
    const float dt = engine::Time::deltaTime();
    transform().Rotate(engine::Vector3(0, steer * turnSpeed * throttle * dt, 0));
    transform().SetPosition(transform().position() +
                            transform().forward() * (throttle * speed * dt));
}

}  // namespace game
