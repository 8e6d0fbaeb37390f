#pragma once
// The windowed program's renderer, called from the engine's render hook: every enabled camera
// in increasing depth, then the 2-D pass (canvases, GUI, house ads) over the whole window.

#include <string>
#include <vector>

#include "app/desktop/font_atlas.h"
#include "app/desktop/house_ads.h"
#include "app/desktop/scene_renderer.h"
#include "app/desktop/ui_renderer.h"

namespace engine {
class Camera;
class Engine;
}  // namespace engine

namespace app {

class Renderer {
  public:
    // Needs a current OpenGL 3.3 context. A missing font is logged and only costs the text.
    bool Init(std::string& error);
    // Draws one frame into the default framebuffer of that size in pixels.
    void Render(engine::Engine& engine, int drawableWidth, int drawableHeight,
                const HouseAdOverlay& ads);

    // The main camera's field of view at the game's normal zoom (60°), in degrees; zooms keep
    // their proportion.
    float mainFieldOfView = 60;

  private:
    FontAtlas font_;
    SceneRenderer scene_;
    UiRenderer ui_;
    std::vector<engine::Camera*> cameras_;
};

}  // namespace app
