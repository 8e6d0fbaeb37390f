#pragma once
// The 2-D pass, drawn over the 3-D one in one vertex batch: every screen-space canvas (by
// sorting order, then sibling order) on the virtual canvas scaled to the window, the
// immediate-mode GUI records, and the house-ad overlay on top of everything. An image naming a
// sprite (a raw image, a texture) shows that picture tinted by its colour (sprites.h); the batch
// is drawn in runs, one per change between the font atlas and a picture.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/desktop/font_atlas.h"
#include "app/desktop/gl_resources.h"
#include "app/desktop/house_ads.h"
#include "app/desktop/text_layout.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Graphic;
class UiSystem;
struct GuiDrawCommand;
}  // namespace engine

namespace app {

struct FillPolygon;

// Canvas space (origin bottom-left, +Y up) to OpenGL's normalised device coordinates.
inline engine::Vector2 CanvasToNdc(engine::Vector2 p, engine::Vector2 canvasSize) {
    return {p.x / canvasSize.x * 2 - 1, p.y / canvasSize.y * 2 - 1};
}

class UiRenderer {
  public:
    // Builds the shader and uploads the font atlas (which may be fontless: text is skipped).
    bool Init(const FontAtlas& font, std::string& error);

    // `noCamera`: no camera renders; when nothing else shows either, the pass says so.
    // `cornerText`: a short read-out for the top-right corner, over everything; empty: none.
    void Draw(engine::UiSystem& ui, const HouseAdOverlay& ads, bool noCamera,
              std::string_view cornerText = {});

    // The font atlas's texture, shared with the 3-D pass's texts.
    GLuint atlasTexture() const { return atlas_; }

    // ---- batch building (public for the overlay drawing helpers) ----
    void Quad(const engine::Rect& canvasRect, engine::Color color);
    void Text(std::string_view text, const engine::Rect& localRect,
              const engine::CanvasFrame& frame, const TextStyle& style, engine::Color color);

  private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    // A picture uploaded on first use; without a texture it is drawn as a plain rectangle.
    struct Sprite {
        std::unique_ptr<Texture2D> texture;
        float aspect = 1;  // width over height
    };
    // The vertices from `first` on are drawn with `texture`: a picture, or else the font atlas;
    // below a mask only inside `clip` (canvas space).
    struct Run {
        GLuint texture = 0;
        bool picture = false;
        std::size_t first = 0;
        bool clipped = false;
        engine::Rect clip;
    };
    // Resolved once per name; a name without a picture is logged the first time.
    const Sprite& SpriteNamed(const std::string& name);
    void UseTexture(GLuint texture, bool picture);
    // What follows is drawn only where the frame is seen (everywhere when it is not clipped).
    void UseClip(const engine::CanvasFrame& frame);
    void UseNoClip() { UseClip(engine::CanvasFrame{}); }
    void Scissor(const engine::Rect& clip, const GLint* viewport) const;
    // The polygon's triangles, texture coordinates mapping `shown` onto `uv` (or the atlas's
    // solid block when `shown` is null).
    void Fan(const FillPolygon& polygon, engine::Color color, const engine::Rect* shown,
             const engine::Rect& uv);
    void Push(engine::Vector2 canvasPoint, engine::Vector2 uv, engine::Color c);
    void Graphic(engine::Graphic& graphic, const engine::CanvasFrame& frame);
    void GuiCommand(const engine::GuiDrawCommand& command, const engine::UiSystem& ui);
    void Ads(const HouseAdOverlay& ads);
    // The keyboard's selection as a bright frame, the control under the mouse lightened.
    void SelectionMarks(engine::UiSystem& ui);
    void Frame(const engine::Rect& r, float thickness, engine::Color color);
    void CenteredText(std::string_view text, const engine::Rect& rect, float fontSize,
                      engine::Color color,
                      engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter);

    const FontAtlas* font_ = nullptr;
    ShaderProgram shader_;
    StreamBuffer buffer_;
    GLuint atlas_ = 0;
    GLint pictureUniform_ = -1;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::unordered_map<std::string, Sprite> sprites_;
    TextLayout layout_;
    engine::Vector2 canvasSize_{1280, 720};
};

}  // namespace app
