#pragma once
// The look of a scene beyond its objects: the sky's colours, the ambient light and distance fog.
// One enabled RenderEnvironment in the scene sets them; without one the renderer uses its own.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RenderEnvironment : public Behaviour {
  public:
    Color skyTop{0.30f, 0.48f, 0.78f};
    Color skyHorizon{0.72f, 0.80f, 0.88f};
    Color ambient{0.38f, 0.40f, 0.44f};
    bool fog = false;
    Color fogColor{0.7f, 0.7f, 0.7f};
    float fogStart = 30;  // metres from the camera where fog begins
    float fogEnd = 150;   // and where it hides everything

    // The first enabled environment of the current engine's scene, or empty.
    static Ref<RenderEnvironment> Current();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
