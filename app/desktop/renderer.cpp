/*
 * Takes a frame through fixed steps: order the cameras by depth, let the scene renderer draw each
 * one, stretch the result over the window if it was drawn smaller, then lay the UI on top at full
 * size. Init must succeed before the first Render, since it builds both renderers and hands the
 * font to the scene. The smaller framebuffer belongs to this class and is made on first use; if it
 * turns out incomplete, the cameras draw straight into the window.
 */
#include "app/desktop/renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

namespace app {

bool Renderer::Init(std::string& error) {
    LoadedFont font;
    // A load failure goes into the font's own error, so it does not make Init fail.
    font.atlas.Load(kDefaultFontPath, font.error);
    return Init(std::move(font), error);
}

bool Renderer::Init(LoadedFont font, std::string& error) {
    font_ = std::move(font.atlas);
    if (!font.error.empty())
        engine::Log::Error("Renderer: " + font.error + "; texts are not drawn");
    if (!scene_.Init(error)) return false;
    if (!ui_.Init(font_, error)) return false;
    scene_.SetFont(&font_, ui_.atlasTexture());
    cameras_.reserve(8);
    return true;
}

Renderer::~Renderer() {
    if (scaledFramebuffer_ != 0) glDeleteFramebuffers(1, &scaledFramebuffer_);
    if (scaledColour_ != 0) glDeleteRenderbuffers(1, &scaledColour_);
    if (scaledDepth_ != 0) glDeleteRenderbuffers(1, &scaledDepth_);
}

bool Renderer::BindScaledTarget(int width, int height) {
    if (scaledFramebuffer_ == 0) {
        glGenFramebuffers(1, &scaledFramebuffer_);
        glGenRenderbuffers(1, &scaledColour_);
        glGenRenderbuffers(1, &scaledDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
    // Storage and attachments are set up together. The stored size starts at 0 × 0, so the first
    // call gets here too.
    if (width != scaledWidth_ || height != scaledHeight_) {
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  scaledColour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  scaledDepth_);
        scaledWidth_ = width;
        scaledHeight_ = height;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The window's framebuffer is bound again, so the caller can draw into it directly.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    return true;
}

void Renderer::Render(engine::Engine& engine, int width, int height, const HouseAdOverlay& ads) {
    if (width <= 0 || height <= 0) return;
    const float scale = std::clamp(renderScale, 0.5f, 1.0f);
    // At a scale of 0.75 a 1280 × 720 window gets a 960 × 540 scene.
    const int sceneWidth = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    const int sceneHeight = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
    // Cameras by depth; equal depths keep their creation order.
    cameras_.clear();
    if (auto* world = engine.FindSystem<engine::RenderWorld>()) {
        for (const auto& ref : world->cameras()) {
            if (!ref) continue;
            engine::Camera* camera = ref.get();
            auto at = cameras_.end();
            while (at != cameras_.begin() && (*(at - 1))->depth > camera->depth) --at;
            cameras_.insert(at, camera);
        }
    }
    const engine::Ref<engine::Camera> main = engine::Camera::main();
    // The sun's shadows fall around the player's view, or the first camera's without one.
    const engine::Camera* viewer = main               ? main.get()
                                   : cameras_.empty() ? nullptr
                                                      : cameras_.front();
    scene_.BeginFrame(engine);

    const bool scaled = scale < 0.999f && BindScaledTarget(sceneWidth, sceneHeight);
    if (scaled) {
        glViewport(0, 0, sceneWidth, sceneHeight);
    } else {
        glViewport(0, 0, width, height);
    }
    // glClear obeys the depth mask, so writes must be on before a camera clears.
    glDepthMask(GL_TRUE);

    if (cameras_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (engine::Camera* camera : cameras_) {
        // A setting of 75 gives a factor of 1.25, which turns a 30° zoom into 37.5°.
        const float fovScale = camera == main.get() ? mainFieldOfView / 60.0f : 1.0f;
        scene_.DrawCamera(engine, *camera, aspect, fovScale);
    }
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    ui_.Draw(engine.System<engine::UiSystem>(), ads, cameras_.empty(),
             frameTimes.visible ? frameTimes.Text() : std::string_view());
    // Draws the shadow map that the next frame samples. It may leave the viewport at the map's
    // size, which the next Render sets again before drawing.
    scene_.EndFrame(engine, viewer);
}

}  // namespace app
