#pragma once
// Light: data for the renderer (type, colour, intensity, reach).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Behaviour {
  public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // point and spot, metres
    float spotAngle = 30;  // spot, full cone in degrees
    bool shadows = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
