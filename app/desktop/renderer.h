#pragma once
// The windowed program's renderer, called from the engine's render hook: every enabled camera
// in increasing depth, then the 2-D pass (canvases, GUI, house ads) over the whole window.

#include <string>
#include <vector>

#include "app/desktop/font_atlas.h"
#include "app/desktop/frame_time_overlay.h"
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
    // The same with a font baked beforehand (see LoadFontInBackground).
    bool Init(LoadedFont font, std::string& error);
    // Draws one frame into the default framebuffer of that size in pixels.
    void Render(engine::Engine& engine, int drawableWidth, int drawableHeight,
                const HouseAdOverlay& ads);

    ~Renderer();
    // The 3-D view's share of the window's pixels in each direction (0.5 to 1); below 1 the
    // cameras draw into a smaller image that is stretched over the window, under full-size UI.
    float renderScale = 1;

    // The main camera's field of view at the game's normal zoom (60°), in degrees; zooms keep
    // their proportion.
    float mainFieldOfView = 60;

    // The F3 read-out of frame times, drawn in the top-right corner while visible.
    FrameTimeOverlay frameTimes;

  private:
    // The smaller image the cameras draw into; made or resized on demand.
    bool BindScaledTarget(int width, int height);
    GLuint scaledFramebuffer_ = 0;
    GLuint scaledColour_ = 0;
    GLuint scaledDepth_ = 0;
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;

    FontAtlas font_;
    SceneRenderer scene_;
    UiRenderer ui_;
    std::vector<engine::Camera*> cameras_;
};

}  // namespace app
