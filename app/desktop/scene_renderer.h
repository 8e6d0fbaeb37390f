#pragma once
// The 3-D pass. Once a frame, every renderer's pose and bounds; at the frame's end the sun's
// shadow map for the next one (the first directional light with shadows on, around the main
// camera). For each camera: the
// clear (colour or depth), every enabled MeshRenderer in its view near to far with its
// material's colour and surface texture under the scene's lights, the sun's shadow and fog,
// the sky where nothing covers it, see-through surfaces far to near, and the particles as
// camera-facing glows and puffs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/font_atlas.h"
#include "app/desktop/gl_resources.h"
#include "app/desktop/lighting_math.h"
#include "app/desktop/surface_textures.h"
#include "app/desktop/tessellation.h"
#include "app/desktop/text_layout.h"
#include "app/desktop/view_math.h"
#include "engine/render/camera.h"

namespace engine {
class Engine;
class Graphic;
struct CanvasFrame;
class Light;
class MeshRenderer;
struct Material;
}  // namespace engine

namespace app {

class SceneRenderer {
  public:
    bool Init(std::string& error);
    ~SceneRenderer();
    // The font and its texture for 3-D texts (TextMesh); without them those are not drawn.
    void SetFont(const FontAtlas* font, GLuint atlasTexture) {
        font_ = font;
        fontTexture_ = atlasTexture;
    }
    // Once a frame, before any DrawCamera: gathers the renderers' poses and the scene's look.
    void BeginFrame(engine::Engine& engine);
    // Once a frame, after the last DrawCamera: renders the shadow map for the next frame as
    // seen around `viewer` (none: no shadows), so that its drawing overlaps the rasterising of
    // this frame instead of holding up the next frame's start. Binds its own framebuffer and
    // leaves the default one bound.
    void EndFrame(engine::Engine& engine, const engine::Camera* viewer);
    // Draws what the camera sees into the current viewport, whose width / height is `aspect`.
    // `fieldOfViewScale` widens or narrows the camera's own field of view (the desktop setting).
    void DrawCamera(engine::Engine& engine, engine::Camera& camera, float aspect,
                    float fieldOfViewScale = 1);

    // Lamps are lit per vertex, so a busy street's every lamp fits.
    static constexpr int kMaxLights = 16;
    static constexpr int kShadowMapSize = 1024;
    static constexpr float kShadowRadius = 32;    // metres around the point ahead of the camera
    static constexpr int kShadowSnapTexels = 32;  // the box moves in 2 m steps
    // Draws handed over at a time: a flush lets software GL's rasteriser threads start on them
    // while the main thread prepares the rest, instead of idling until the frame's end.
    static constexpr int kDrawsPerFlush = 48;

    // Renderers drawn and skipped as out of view by the last DrawCamera (for the read-out).
    int drawnLastCamera() const { return drawn_; }

  private:
    struct CachedMesh {
        std::weak_ptr<const engine::Mesh> source;
        GpuMesh gpu;
        bool boxMapped = true;  // flat-sided: textured by planes, else by its own coordinates
        bool closed = false;    // a solid whose back faces are always hidden by its front
    };
    struct ParticleVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    // How one renderer's surface is textured, worked out once per renderer and material.
    struct SurfaceLook {
        const engine::Material* material = nullptr;
        std::weak_ptr<engine::Material> materialAlive;
        GLuint texture = 0;
        float tilesPerMetre = 0.25f;
        float gain = 1.2f;  // patterns darken on average; this brings the colour back
        bool meshUv = false;
    };
    // One renderer as this frame has it, worked out once for the shadow and every camera.
    struct FrameItem {
        const engine::MeshRenderer* renderer = nullptr;
        const CachedMesh* mesh = nullptr;
        engine::Color color;     // the material's
        engine::Vector3 lo, hi;  // world bounds
        engine::Vector3 scale;
        bool mirrored = false;  // an odd number of negative scales turns the winding over
        Mat4 model;
        std::array<float, 9> normal{};
    };
    // A cube or plane cut into cells and parts for lamp light (see LitMeshFor).
    struct CutMesh {
        GpuMesh gpu;
        std::vector<MeshPart> parts;
    };
    struct Draw {
        const FrameItem* item;
        const GpuMesh* gpu;          // the item's mesh, or a version cut into cells for lamp light
        std::uint32_t first, count;  // the part of the index list; count 0: all of it
        const SurfaceLook* look;
        unsigned lights;  // bit i: the camera's light i reaches the renderer's bounds
        float distance;   // squared, from the camera to the bounds' middle
        bool transparent;
        int variant;  // of the scene shader
    };
    // The scene's sky, ambient light and fog, read once a frame.
    struct SceneLook {
        engine::Color skyTop{0.30f, 0.48f, 0.78f};
        engine::Color skyBottom{0.72f, 0.80f, 0.88f};
        engine::Color ambient{0.38f, 0.40f, 0.44f};
        engine::Color fogColor{0.72f, 0.80f, 0.88f};
        float fogStart = 45, fogEnd = 260;
    };
    enum class LightKind : std::uint8_t { Sun, Lamp, Spot };
    CachedMesh* MeshFor(const std::shared_ptr<const engine::Mesh>& mesh);
    // Null when the item draws its own mesh.
    const CutMesh* LitMeshFor(const FrameItem& item);
    void AddDraw(const Draw& whole, engine::Vector3 lo, engine::Vector3 hi, engine::Vector3 eye);
    const SurfaceLook& LookFor(const engine::MeshRenderer& renderer);
    GLuint ImageTexture(const std::string& name);
    void GatherFrame(engine::Engine& engine);
    void ReadLook();
    void PrepareShadows(engine::Engine& engine, const engine::Camera* viewer);
    // The first directional light with shadows on; null without one or a shadow map.
    const engine::Light* ShadowingSun(engine::Engine& engine) const;
    void Clear(const engine::Camera& camera);
    void DrawSky(const engine::Camera& camera);
    void SetLights(engine::Engine& engine, engine::Vector3 cameraPosition);
    void CollectDraws(const engine::Camera& camera, const Mat4& viewProjection);
    void DrawList(bool transparent);
    // Back faces of closed solids are skipped (half their triangles, none of their pixels).
    void CullFor(const FrameItem& item);
    // Which of the camera's lights reach a world box: the sun always, lamps within range.
    unsigned LightsReaching(engine::Vector3 min, engine::Vector3 max) const;
    // Hands the shader only the lights in the mask (the per-pixel loop is the costly part).
    void UseLights(unsigned mask);
    void DrawParticles(engine::Engine& engine, const engine::Camera& camera,
                       const Mat4& viewProjection);
    // Texts in the scene, facing the camera, drawn with the UI's font over the opaque scene.
    void DrawTexts(engine::Engine& engine, const engine::Camera& camera,
                   const Mat4& viewProjection);
    // Graphics of world-space canvases, in the scene with depth, through the text shader.
    void CollectWorldCanvases(engine::Engine& engine);
    void PushCanvasGraphic(engine::Graphic& graphic, const engine::CanvasFrame& frame);
    void PushQuad(engine::Vector3 centre, engine::Vector3 right, engine::Vector3 up,
                  engine::Color c);

    ShaderProgram depth_;
    ShaderProgram sky_;
    GLint skyTop_ = -1, skyBottom_ = -1;
    StreamBuffer skyBuffer_;
    SceneLook look_;
    ShaderProgram particles_;
    ShaderProgram text_;
    GLint textViewProjection_ = -1;
    const FontAtlas* font_ = nullptr;
    GLuint fontTexture_ = 0;
    TextLayout textLayout_;
    // The canvas being collected: its pose and the virtual canvas's size.
    engine::Vector3 canvasPosition_;
    engine::Quaternion canvasRotation_;
    engine::Vector3 canvasScale_;
    engine::Vector2 canvasSize_;
    std::vector<ParticleVertex> textVertices_;
    StreamBuffer textBuffer_;
    std::unordered_map<const engine::Mesh*, CachedMesh> meshes_;
    // Cut cubes and planes by shape and cells (see LitMeshFor).
    std::unordered_map<std::uint64_t, CutMesh> tessellated_;
    const engine::Mesh* cube_ = nullptr;
    const engine::Mesh* plane_ = nullptr;
    std::vector<FrameItem> items_;
    int cullState_ = -1;  // CullFor's last: 0 none, 1 clockwise fronts, 2 mirrored
    std::unordered_map<int, SurfaceLook> looks_;
    Texture2D patterns_[kSurfacePatternCount];
    std::unordered_map<std::string, std::unique_ptr<Texture2D>> images_;
    std::vector<Draw> draws_;
    StreamBuffer particleBuffer_;
    std::vector<ParticleVertex> particleVertices_;
    struct LitUniforms {
        GLint model, normal, viewProjection, color, camera, ambient, lightPosition, lightColor,
            lightSpot, fogColor, fogRange, shadowMatrix, shadowLight, textureGain, scale, tile,
            meshUv, sunCount, lampCount, spotPosition, spotColor, spotDirection;
    };
    // The scene shader with or without the per-pixel shadow and spot.
    static constexpr int kShadowVariant = 1, kSpotVariant = 2, kLitVariants = 4;
    struct LitProgram {
        ShaderProgram program;
        LitUniforms uniforms{};
    };
    bool BuildLit(int variant, std::string& error);
    void UseLit(int variant);
    // The camera's and the scene's settings, the same for every draw, into every variant.
    void ShareCameraUniforms(const Mat4& viewProjection, engine::Vector3 eye);
    // Which variant a surface needs: the shadow only inside the shadow map's box.
    int VariantFor(unsigned lights, engine::Vector3 lo, engine::Vector3 hi) const;
    // The item's pose, colour and texture tiling.
    void SetItemUniforms(const FrameItem& item, const SurfaceLook& look);
    LitProgram lit_[kLitVariants];
    int litVariant_ = -1;
    LitUniforms litUniforms_{};  // the current variant's
    GLint depthModel_ = -1, depthViewProjection_ = -1;
    GLint particleViewProjection_ = -1, particleGlow_ = -1;
    float lightPosition_[kMaxLights * 4] = {};
    float lightColor_[kMaxLights * 4] = {};
    float lightSpot_[kMaxLights * 4] = {};
    LightKind lightKind_[kMaxLights] = {};
    int lightCount_ = 0;
    int shadowLightIndex_ = -1;
    float lightReach_[kMaxLights * 4] = {};  // centre and range; range < 0: everywhere
    float usedPosition_[kMaxLights * 4] = {};
    float usedColor_[kMaxLights * 4] = {};
    float usedSpot_[kMaxLights * 4] = {};

    GLuint shadowFramebuffer_ = 0;
    GLuint shadowTexture_ = 0;
    bool shadowsReady_ = false;                   // this frame's map holds the sun's view
    const engine::Light* shadowLight_ = nullptr;  // this frame's, when the map shows its view
    const engine::Light* mapLight_ = nullptr;     // whose view the map holds
    Mat4 shadowMatrix_;  // world to shadow-map texture coordinates and depth (0 to 1)
    ShadowBox shadowBox_;
    ShadowRedraw shadowRedraw_;
    std::vector<const FrameItem*> casters_;
    engine::Vector3 shadowDirection_;
    int drawn_ = 0;
};

}  // namespace app
