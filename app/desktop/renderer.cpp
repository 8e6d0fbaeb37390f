#include "app/desktop/renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

namespace app {

bool Renderer::Init(std::string& error) {
    std::string fontError;
    if (!font_.Load(kDefaultFontPath, fontError)) {
        engine::Log::Error("Renderer: " + fontError + "; texts are not drawn");
    }
    if (!scene_.Init(error)) return false;
    if (!ui_.Init(font_, error)) return false;
    cameras_.reserve(8);
    return true;
}

void Renderer::Render(engine::Engine& engine, int width, int height, const HouseAdOverlay& ads) {
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);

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
    if (cameras_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const engine::Ref<engine::Camera> main = engine::Camera::main();
    for (engine::Camera* camera : cameras_) {
        const float scale = camera == main.get() ? mainFieldOfView / 60.0f : 1.0f;
        scene_.DrawCamera(engine, *camera, aspect, scale);
    }
    ui_.Draw(engine.System<engine::UiSystem>(), ads, cameras_.empty());
}

}  // namespace app
