/*
 * Turns one frame of UI into a single list of coloured triangles and draws it over the current
 * viewport. Draw gathers the canvas graphics, hover and selection marks, immediate-mode GUI
 * commands, ads and corner text in that order, and since there is no depth test, later triangles
 * cover earlier ones. Shapes are given in canvas units and converted to clip space as they are
 * appended. Alongside the vertices a list of runs notes where the texture or the clip rect
 * changes, and each non-empty run becomes one draw call after a single upload. Init must have
 * succeeded before Draw, and the font it was given must outlive the renderer.
 */
#include "app/desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/fill_geometry.h"
#include "app/desktop/sprites.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/gui.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/asset_directory.h"

namespace app {

using engine::Color;
using engine::Rect;
using engine::TextAnchor;
using engine::Vector2;

namespace {

// Positions arrive already in normalised device coordinates (Push converts them), so no matrix is
// needed.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The atlas holds signed distances: 0.5 is a glyph's edge; the solid block is all inside.
// A picture's texels are premultiplied (so its filtered edges keep their colour): the colour
// is taken back out of the alpha before the tint.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uPicture;
out vec4 fragColor;
void main() {
    if (uPicture != 0) {
        vec4 t = texture(uTexture, vUv);
        vec3 straight = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
        fragColor = vec4(straight * vColor.rgb, t.a * vColor.a);
        return;
    }
    float d = texture(uTexture, vUv).r;
    float w = clamp(fwidth(d) * 0.7, 0.002, 0.5);
    float coverage = smoothstep(0.5 - w, 0.5 + w, d);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Multiplies alpha as well as colour, so a tint also fades: a box of alpha 0.7 under a disabled
// control's 0.5 comes out at 0.35.
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The largest rect of the picture's own shape (width over height) centred in `r`.
Rect FitAspect(const Rect& r, float aspect) {
    // Written as negations so that NaN takes this way out too, along with the zeros that would
    // break the divisions below.
    if (!(r.height > 0) || !(aspect > 0)) return r;
    // A 200 × 100 rect with a square picture (aspect 1) gives min(200, 100) = 100 wide and
    // min(100, 200) = 100 high, so 50 units stay free on either side.
    const float width = std::min(r.width, r.height * aspect);
    const float height = std::min(r.height, r.width / aspect);
    return Rect(r.center().x - width / 2, r.center().y - height / 2, width, height);
}

}  // namespace

// Keeps a pointer to the font, not a copy. A shader that does not build is reported through
// `error`, before any buffer or texture is made.
bool UiRenderer::Init(const FontAtlas& font, std::string& error) {
    font_ = &font;
    if (!shader_.Build(kVertex, kFragment, error)) return false;
    buffer_.Create();
    // The attribute layout below must match Vertex and the order in which Push fills it: two
    // floats of position, two of texture coordinates, four of colour.
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The atlas has one byte a texel. With OpenGL's default row alignment of 4, a width that is
    // not a multiple of 4 would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    // No mipmaps are made, so the minifying filter has to be set: the default one expects them and
    // would leave the texture incomplete. Linear filtering also blends the stored distances, which
    // keeps glyph edges smooth when scaled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pictureUniform_ = shader_.Uniform("uPicture");
    // Room for 2048 quads of six vertices each; only a starting size, as the vectors grow when a
    // frame needs more.
    vertices_.reserve(6 * 2048);
    runs_.reserve(64);
    return true;
}

// Needs a canvas size above zero, which Draw checks before anything is gathered.
void UiRenderer::Scissor(const Rect& clip, const GLint* viewport) const {
    // Canvas units to the viewport's pixels, whole pixels covering the clip.
    const float sx = static_cast<float>(viewport[2]) / canvasSize_.x;
    const float sy = static_cast<float>(viewport[3]) / canvasSize_.y;
    // Low edges round down and high edges up, so no partly covered pixel is lost. With a 1280-unit
    // canvas on 1920 pixels (scale 1.5), a clip from 101 to 201 becomes pixels 151 to 302.
    const auto x0 = static_cast<GLint>(std::floor(clip.xMin() * sx));
    const auto y0 = static_cast<GLint>(std::floor(clip.yMin() * sy));
    const auto x1 = static_cast<GLint>(std::ceil(clip.xMax() * sx));
    const auto y1 = static_cast<GLint>(std::ceil(clip.yMax() * sy));
    glEnable(GL_SCISSOR_TEST);
    // The scissor box is in window coordinates, hence the viewport's origin is added. A negative
    // size would be a GL error that leaves the previous box in force, so it is held at 0.
    glScissor(viewport[0] + x0, viewport[1] + y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void UiRenderer::Push(Vector2 p, Vector2 uv, Color c) {
    Vector2 n = CanvasToNdc(p, canvasSize_);
    vertices_.push_back({n.x, n.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

// A plain rect samples the atlas's solid block, so it shares a run with text. The atlas must
// therefore be the current texture when this is called.
void UiRenderer::Quad(const Rect& r, Color c) {
    // Invisible rects add no vertices, which also matters to Draw: it takes an empty list to mean
    // an empty screen.
    if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    const Vector2 uv = font_->solidUv();
    const Vector2 a = r.min(), b{r.xMax(), r.yMin()}, d = r.max(), e{r.xMin(), r.yMax()};
    Push(a, uv, c), Push(b, uv, c), Push(d, uv, c);
    Push(a, uv, c), Push(d, uv, c), Push(e, uv, c);
}

// Lays the text out in the rect's local units and only then maps each glyph to the canvas through
// the frame.
void UiRenderer::Text(std::string_view text, const Rect& localRect,
                      const engine::CanvasFrame& frame, const TextStyle& style, Color c) {
    if (!font_->loaded() || c.a <= 0.001f || text.empty()) return;
    layout_.Layout(text, localRect, style);
    const float size = style.fontSize;
    for (const PlacedGlyph& placed : layout_.glyphs()) {
        const AtlasGlyph* g = font_->Find(placed.codepoint);
        if (g == nullptr || !g->visible) continue;
        // Glyph offsets and sizes are in ems: at font size 20, an offset of 0.1 is 2 units from
        // the pen. Only two opposite corners go through the frame and the other two are built from
        // them, so glyph quads stay upright.
        const Vector2 lo = frame.ToCanvas(placed.pen + g->offset * size);
        const Vector2 hi = frame.ToCanvas(placed.pen + (g->offset + g->size) * size);
        Push(lo, g->uvMin, c), Push({hi.x, lo.y}, {g->uvMax.x, g->uvMin.y}, c),
            Push(hi, g->uvMax, c);
        Push(lo, g->uvMin, c), Push(hi, g->uvMax, c),
            Push({lo.x, hi.y}, {g->uvMin.x, g->uvMax.y}, c);
    }
}

void UiRenderer::CenteredText(std::string_view text, const Rect& rect, float fontSize, Color color,
                              TextAnchor anchor) {
    TextStyle style;
    style.fontSize = fontSize;
    style.alignment = anchor;
    // Text taller than its rect is still drawn whole; long lines still wrap at the rect's width.
    style.truncate = false;
    engine::CanvasFrame frame;
    frame.local = rect;
    Text(text, rect, frame, style, color);
}

void UiRenderer::Graphic(engine::Graphic& graphic, const engine::CanvasFrame& frame) {
    auto canvas = graphic.canvas();
    // A nested canvas follows its root, which decides whether the graphic belongs to the screen.
    if (canvas) canvas = canvas->rootCanvas();
    if (canvas && !canvas->isScreenSpace()) return;  // world-space canvases are not drawn here
    const Color color = graphic.effectiveColor();
    if (color.a <= 0.001f) return;
    if (frame.clipped && (frame.clip.width <= 0 || frame.clip.height <= 0)) return;  // masked out
    // Comes after the early returns so that hidden graphics do not split the runs.
    UseClip(frame);
    if (auto* text = dynamic_cast<engine::Text*>(&graphic)) {
        Text(text->text, frame.local, frame, TextStyle::Of(*text), color);
        return;
    }
    Rect rect = frame.CanvasRect();
    FillSettings fill;
    const std::string* pictureName = nullptr;
    Rect uv(0, 0, 1, 1);
    bool preserveAspect = false;
    if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
        fill = FillSettings::Of(*image);
        pictureName = &image->sprite;
        preserveAspect = image->preserveAspect;
    } else if (auto* raw = dynamic_cast<engine::RawImage*>(&graphic)) {
        pictureName = &raw->texture;
        uv = raw->uvRect;
    }
    // An unnamed picture is not looked up, so it causes no warning; it is drawn as a plain
    // coloured shape, as is a name whose lookup failed.
    const Sprite* sprite =
        pictureName != nullptr && !pictureName->empty() ? &SpriteNamed(*pictureName) : nullptr;
    if (sprite == nullptr || !sprite->texture) {
        Fan(VisiblePolygon(rect, fill), color, nullptr, uv);
        return;
    }
    // Fitted before the fill is applied, so a half-filled image shows half of the picture rather
    // than half of the rect with its empty margins.
    if (preserveAspect) rect = FitAspect(rect, sprite->aspect);
    UseTexture(sprite->texture->id(), true);
    Fan(VisiblePolygon(rect, fill), color, &rect, uv);
    // Back to the atlas at once, because Quad and Text assume it and would otherwise sample the
    // picture.
    UseTexture(atlas_, false);
}

// Splits the polygon into triangles that share its first point: five points give (0,1,2), (0,2,3)
// and (0,3,4), and fewer than three draw nothing. The points must form a convex outline.
void UiRenderer::Fan(const FillPolygon& polygon, Color color, const Rect* shown, const Rect& uv) {
    const Vector2 solid = font_->solidUv();
    // Texture coordinates follow a point's place in the whole `shown` rect, so a partial fill
    // crops the picture instead of squeezing it: a fill ending at x = 50 of 100 ends at u = 0.5.
    // Without `shown`, every point takes the solid block.
    const auto texel = [&](Vector2 p) {
        if (shown == nullptr || shown->width <= 0 || shown->height <= 0) return solid;
        return Vector2{uv.x + (p.x - shown->x) / shown->width * uv.width,
                       uv.y + (p.y - shown->y) / shown->height * uv.height};
    };
    for (int i = 1; i + 1 < polygon.count; ++i) {
        const Vector2 a = polygon.points[0];
        const Vector2 b = polygon.points[static_cast<std::size_t>(i)];
        const Vector2 c = polygon.points[static_cast<std::size_t>(i) + 1];
        Push(a, texel(a), color), Push(b, texel(b), color), Push(c, texel(c), color);
    }
}

// Needs at least one run, which Draw puts in first. Runs are compared by texture alone, so a
// texture must always be used with the same `picture` value.
void UiRenderer::UseTexture(GLuint texture, bool picture) {
    Run& last = runs_.back();
    if (last.texture == texture) return;
    // The last run has no vertices yet, so it can be changed in place instead of leaving an empty
    // one behind.
    if (last.first == vertices_.size()) {
        last.texture = texture;
        last.picture = picture;
        return;
    }
    // The clip carries over from the last run. The new run is built in full before the vector can
    // grow, so reading through `last` here is sound.
    runs_.push_back({texture, picture, vertices_.size(), last.clipped, last.clip});
}

void UiRenderer::UseClip(const engine::CanvasFrame& frame) {
    Run& last = runs_.back();
    // Two unclipped states count as equal whatever their clip rects hold.
    if (last.clipped == frame.clipped && (!frame.clipped || last.clip == frame.clip)) return;
    if (last.first == vertices_.size()) {
        last.clipped = frame.clipped;
        last.clip = frame.clip;
        return;
    }
    runs_.push_back({last.texture, last.picture, vertices_.size(), frame.clipped, frame.clip});
}

// Failures are cached too, as an entry without a texture, so a missing picture is searched for and
// logged once instead of every frame.
const UiRenderer::Sprite& UiRenderer::SpriteNamed(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    Sprite sprite;
    TextureImage image;
    std::string problem;
    if (FindSprite(game::AssetDirectory() / "sprites", name, image, problem)) {
        // Has to happen before the upload, since the fragment shader divides the colour by alpha
        // again.
        PremultiplyAlpha(image);
        sprite.texture = std::make_unique<Texture2D>();
        sprite.texture->Upload(image.width, image.height, image.rgba.data(), TextureUse::Picture);
        sprite.aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    } else {
        engine::Log::Warning("UI: " + problem + "; drawn as a plain rectangle");
    }
    return sprites_.emplace(name, std::move(sprite)).first->second;
}

void UiRenderer::GuiCommand(const engine::GuiDrawCommand& cmd, const engine::UiSystem& ui) {
    using Kind = engine::GuiDrawCommand::Kind;
    // GUI rects are window pixels with +Y down.
    const Vector2 lo = ui.ScreenToCanvas({cmd.rect.x, cmd.rect.y + cmd.rect.height});
    // The vertical axis flips: the rect's bottom edge in window pixels (y + height) gave the low
    // corner, and its top edge gives the high one.
    const Vector2 hi = ui.ScreenToCanvas({cmd.rect.x + cmd.rect.width, cmd.rect.y});
    const Rect r = Rect::MinMax(lo, hi);
    // Divided by the scale so that the text keeps its size in pixels: at a scale factor of 2, 7
    // canvas units are 14 pixels.
    const float fontSize = 14.0f / ui.scaleFactor();
    const float fade = cmd.enabled ? 1.0f : 0.5f;
    const Color tint{cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a * fade};
    const Color white = Times(Color::white(), tint);
    switch (cmd.kind) {
        case Kind::Label:
            CenteredText(cmd.text, r, fontSize, white, TextAnchor::UpperLeft);
            break;
        case Kind::Box:
            Quad(r, Times({0.08f, 0.08f, 0.1f, 0.7f}, tint));
            CenteredText(cmd.text, r, fontSize, white, TextAnchor::UpperCenter);
            break;
        case Kind::Button: {
            // Being pressed wins over hovering: darker than at rest while held, lighter under the
            // pointer.
            float shade = cmd.active ? 0.12f : cmd.hover ? 0.32f : 0.22f;
            Quad(r, Times({shade, shade, shade + 0.03f, 0.9f}, tint));
            CenteredText(cmd.text, r, fontSize, white);
            break;
        }
        case Kind::Toggle: {
            // At scale 1 in a row 30 high, the box is 16 wide and 7 above the row's bottom, its
            // mark is inset by 4 to 8 × 8, and the label starts at 22.4. Lower rows shrink the box
            // to their height.
            const float box = std::min(r.height, 16.0f / ui.scaleFactor());
            const Rect mark(r.x, r.y + (r.height - box) / 2, box, box);
            Quad(mark, Times({0.22f, 0.22f, 0.25f, 0.9f}, tint));
            if (cmd.on) {
                const float inset = box * 0.25f;
                Quad(Rect(mark.x + inset, mark.y + inset, box - 2 * inset, box - 2 * inset), white);
            }
            const Rect label(r.x + box * 1.4f, r.y, std::max(0.0f, r.width - box * 1.4f), r.height);
            CenteredText(cmd.text, label, fontSize, white, TextAnchor::MiddleLeft);
            break;
        }
    }
}

// The band lies wholly outside `r`. The bottom and top strips include the corners and the side
// strips do not, so nothing overlaps and a translucent colour is not blended twice.
void UiRenderer::Frame(const Rect& r, float t, Color c) {
    Quad(Rect(r.x - t, r.y - t, r.width + 2 * t, t), c);
    Quad(Rect(r.x - t, r.yMax(), r.width + 2 * t, t), c);
    Quad(Rect(r.x - t, r.y, t, r.height), c);
    Quad(Rect(r.xMax(), r.y, t, r.height), c);
}

namespace {
// The selectable an object belongs to (itself or an ancestor), when it takes presses now.
engine::Selectable* PressableOwner(engine::GameObject* object) {
    for (engine::Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* s = dynamic_cast<engine::Selectable*>(c.get());
            // The nearest active selectable settles it: if it is not interactable the answer is
            // null, even when an ancestor further up could be pressed.
            if (s != nullptr && s->IsActive()) return s->IsInteractable() ? s : nullptr;
        }
    }
    return nullptr;
}
}  // namespace

void UiRenderer::SelectionMarks(engine::UiSystem& ui) {
    engine::Ref<engine::GameObject> hovered = ui.hoveredObject(engine::kMousePointerId);
    // A screen that came up over the hovered control without the pointer moving covers it: no mark.
    if (engine::Selectable* s = PressableOwner(hovered.get());
        s != nullptr && s->IsHighlighted() && ui.navigation().Uncovered(s->gameObject())) {
        const engine::CanvasFrame frame = engine::RectTransform::FrameOf(s->transform());
        UseClip(frame);
        Quad(frame.CanvasRect(), {1, 1, 1, 0.14f});
    }
    // Done before the early returns below, so that whatever is drawn after the marks is unclipped
    // in every case.
    UseNoClip();
    if (!ui.navigation().enabled) return;
    engine::Ref<engine::GameObject> selected = ui.navigation().selected();
    if (!selected || !selected->activeInHierarchy() || !ui.navigation().Uncovered(*selected))
        return;
    const engine::CanvasFrame frame = engine::RectTransform::FrameOf(selected->transform());
    const Rect r = frame.CanvasRect();
    UseClip(frame);
    // Grown by 3 and then framed 4 thick, so the mark covers the band from 3 to 7 units outside
    // the control, cut off where the control's own mask ends.
    Frame(Rect(r.x - 3, r.y - 3, r.width + 6, r.height + 6), 4, {1.0f, 0.78f, 0.2f, 1});
    UseNoClip();
}

void UiRenderer::Ads(const HouseAdOverlay& ads) {
    for (int i = 0; i < ads.adCount(); ++i) {
        const VisibleAd& ad = ads.ad(i);
        const Rect r = ad.rect;
        if (!ad.fullScreen) {
            Quad(r, {0.10f, 0.11f, 0.13f, 0.95f});
            Quad(Rect(r.x + 3, r.y + 3, r.width - 6, r.height - 6), {0.85f, 0.45f, 0.10f, 1});
            // Picks the larger lettering by shape: 300 × 250 is tall (250 > 200), while 320 × 50
            // is not (50 < 213).
            const bool tall = r.height > 2 * r.width / 3;
            CenteredText("SCRAPLINE", Rect(r.x, r.center().y, r.width, r.height / 2 - 4),
                         tall ? 46.0f : 30.0f, Color::white(), TextAnchor::LowerCenter);
            CenteredText("More robots to scrap. Play now!",
                         Rect(r.x, r.y + 4, r.width, r.height / 2 - 4), tall ? 20.0f : 18.0f,
                         {1, 0.93f, 0.8f, 1}, TextAnchor::UpperCenter);
            CenteredText("Ad", Rect(r.x + 8, r.y + 4, 40, r.height - 8), 13, {1, 1, 1, 0.8f},
                         TextAnchor::UpperLeft);
            continue;
        }
        Quad(r, {0.04f, 0.05f, 0.07f, 1});
        const Vector2 c = r.center();
        // A panel of fixed size around the centre, with the title in its upper half and the
        // message in its lower half.
        Quad(Rect(c.x - 360, c.y - 150, 720, 300), {0.85f, 0.45f, 0.10f, 1});
        CenteredText("SCRAPLINE", Rect(c.x - 360, c.y, 720, 130), 84, Color::white(),
                     TextAnchor::MiddleCenter);
        CenteredText(ad.rewarded ? "Rewarded video: watch to the end for your reward"
                                 : "Every robot counts. Play the next level now!",
                     Rect(c.x - 360, c.y - 130, 720, 120), 26, {1, 0.93f, 0.8f, 1},
                     TextAnchor::MiddleCenter);
        CenteredText(ad.rewarded ? "Rewarded ad" : "Ad", Rect(r.x + 30, r.yMax() - 70, 400, 40), 22,
                     {1, 1, 1, 0.7f}, TextAnchor::MiddleLeft);
        const Rect close = ads.closeButton();
        float shade = ads.closePressed() ? 0.25f : 0.4f;
        Quad(close, {shade, shade, shade, 0.95f});
        CenteredText("X", close, 44, Color::white());
    }
}

void UiRenderer::Draw(engine::UiSystem& ui, const HouseAdOverlay& ads, bool noCamera,
                      std::string_view cornerText) {
    canvasSize_ = ui.canvasSize();
    // Also turns away NaN. Later steps divide by this size.
    if (!(canvasSize_.x > 0 && canvasSize_.y > 0)) return;
    vertices_.clear();
    runs_.clear();
    // UseTexture and UseClip look at the last run, so one must exist before the first graphic: the
    // atlas, unclipped, from vertex 0.
    runs_.push_back(Run{atlas_, false, 0, false, {}});
    ui.ForEachGraphicInDrawOrder(
        [this](engine::Graphic& g, const engine::CanvasFrame& f) { Graphic(g, f); });
    // The last graphic's clip would otherwise carry over to what follows.
    UseNoClip();
    SelectionMarks(ui);
    for (const engine::GuiDrawCommand& cmd : ui.gui().drawCommands()) GuiCommand(cmd, ui);
    Ads(ads);
    if (!cornerText.empty()) {
        const float width = 190, height = 30;
        // Canvas y points up, so this is the top-right corner, 8 units in from both edges.
        const Rect box(canvasSize_.x - width - 8, canvasSize_.y - height - 8, width, height);
        Quad(box, {0, 0, 0, 0.6f});
        CenteredText(cornerText, box, 18, {0.75f, 1, 0.75f, 1});
    }
    // An empty screen says why it is empty.
    if (noCamera && vertices_.empty()) {
        const Rect all(0, 0, canvasSize_.x, canvasSize_.y);
        CenteredText("No cameras rendering", all, 30, {0.85f, 0.85f, 0.85f, 1});
    }
    if (vertices_.empty()) return;

    shader_.Use();
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(shader_.Uniform("uTexture"), 0);
    buffer_.Fill(vertices_.data(), vertices_.size() * sizeof(Vertex));
    // The order of the triangles alone decides what covers what, and their winding may go either
    // way. Both tests are still off on return, so a pass that needs them must turn them on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing at 0.5 over 1 gives
    // 0.5 + 1 × 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const Run& run = runs_[i];
        // A run stores only its start; it ends where the next begins, or at the end of the list.
        const std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        if (end <= run.first) continue;
        if (run.clipped) {
            Scissor(run.clip, viewport);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glUniform1i(pictureUniform_, run.picture ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first),
                     static_cast<GLsizei>(end - run.first));
    }
    // A scissor test left on would also limit later clears and draws to the last clip.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace app
