#pragma once
// What there is to draw: the enabled cameras, renderers and lights on active objects, each in
// creation order. Components add themselves when enabled and leave when disabled, so the
// renderer reads these lists each frame without searching the scene.

#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class RenderEnvironment;
class TextMesh;

class RenderWorld : public EngineSystem {
  public:
    explicit RenderWorld(Engine&) {}

    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    const std::vector<Ref<MeshRenderer>>& renderers() const { return renderers_; }
    const std::vector<Ref<Light>>& lights() const { return lights_; }
    const std::vector<Ref<RenderEnvironment>>& environments() const { return environments_; }
    const std::vector<Ref<TextMesh>>& textMeshes() const { return textMeshes_; }

    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(RenderEnvironment& env);
    void Remove(RenderEnvironment& env);
    void Add(TextMesh& text);
    void Remove(TextMesh& text);

  private:
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<RenderEnvironment>> environments_;
    std::vector<Ref<TextMesh>> textMeshes_;
};

}  // namespace engine
