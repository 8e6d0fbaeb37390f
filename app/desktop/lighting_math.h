#pragma once
// The arithmetic behind fog and the sun's shadow, kept apart from OpenGL so it can be checked:
// the fog share at a distance (the scene shader computes the same) and the box the shadow map
// covers around the camera.

#include <cstdint>

#include "app/desktop/view_math.h"
#include "engine/core/math.h"

namespace app {

// How much of a surface `distance` metres away the fog hides: 0 before `start`, 1 from `end`,
// linear between. No fog when end <= start.
float FogFactor(float distance, float start, float end);

// The sun's view of the part of the world the camera sees nearby: an orthographic box looking
// along the light, centred a little ahead of the camera, whose centre is snapped to whole
// shadow-map texels so the shadows' edges do not crawl while the camera moves.
struct ShadowBox {
    Mat4 viewProjection;     // engine world space to the box's clip space (-1 to 1 each way)
    engine::Vector3 centre;  // world space, after snapping
    float radius = 0;        // half the box's width and height, metres
};

// `lightDirection`: the way the light travels (the light's forward), need not be unit length.
// `radius`: how far around the point ahead of the camera shadows are cast; `resolution`: the
// shadow map's size in texels; `snapTexels`: the centre moves in steps of that many texels, so
// the box stays put while the camera moves a little and the map need not be drawn again.
ShadowBox FitShadowBox(engine::Vector3 cameraPosition, engine::Vector3 cameraForward,
                       engine::Vector3 lightDirection, float radius, int resolution,
                       int snapTexels = 1);

// When to draw the shadow map again: when what it shows has changed (its box, the light, a
// caster), but not two frames running, so while things move its cost is halved and a moving
// shadow trails by at most a frame.
class ShadowRedraw {
  public:
    // `signature` sums up this frame's box, light and casters. True: draw the map now.
    bool Due(std::uint64_t signature);
    // The map shows nothing any more (no sun this frame): the next Due draws.
    void Forget() { valid_ = false; }

  private:
    std::uint64_t drawn_ = 0;  // the signature the map was drawn with
    bool valid_ = false;
    bool drewLast_ = false;
};

// Whether anything in a sphere may lie in the shadow box's reach across the light (`light`: the
// way it travels); false only when the sphere is surely outside, where all is sunlit.
bool SphereMayMeetShadowBox(const ShadowBox& box, engine::Vector3 light, engine::Vector3 centre,
                            float radius);

// Whether a spot light's cone may light anything inside a sphere: false only when it surely
// cannot (the sphere lies beyond the range, behind the apex or outside the cone's angle).
// `direction` unit length; `halfAngleCos` the cosine of half the cone, which is below 90°.
bool ConeMayReachSphere(engine::Vector3 apex, engine::Vector3 direction, float range,
                        float halfAngleCos, engine::Vector3 centre, float radius);

// OpenGL orthographic projection (glOrtho).
Mat4 OrthographicMatrix(float left, float right, float bottom, float top, float nearPlane,
                        float farPlane);

}  // namespace app
