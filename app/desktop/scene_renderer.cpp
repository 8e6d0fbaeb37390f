/*
 * Draws the 3-D part of a frame with OpenGL. BeginFrame gathers the mesh renderers' matrices and
 * bounds once; DrawCamera then picks lights, culls and sorts, and paints opaque surfaces, sky,
 * see-through surfaces, texts and particles in that order; EndFrame prepares the shadow map for
 * the following frame. Draws hold pointers into the frame's items and the caches, so these must
 * stay in place until the camera is done. litVariant_ and cullState_ mirror GL state to spare
 * repeated calls, so code that changes the program or culling directly must reset them before the
 * next lit list.
 */
#include "app/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/fill_geometry.h"
#include "app/desktop/tessellation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_environment.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/asset_directory.h"

namespace app {

using engine::Color;
using engine::Vector3;

namespace {

// Surfaces are textured by planes in the object's own scaled space (so a 60 m floor and a 1 m
// crate show the pattern at the same size) or, for round meshes and images, by the mesh's
// own coordinates.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec3 uScale;
uniform vec2 uTile;
uniform int uMeshUv;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec2 uFogRange;  // start, end; no fog when end <= start
uniform int uSunCount;
uniform int uLampCount;
uniform vec4 uLightPosition[16];
uniform vec4 uLightColor[16];
uniform vec4 uLightSpot[16];
uniform int uShadowLight;
uniform vec4 uSpotPosition;
out vec3 vToSpot;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
out vec3 vLight;
out vec3 vSun;
out float vFog;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vToSpot = uSpotPosition.xyz - world.xyz;
    vec3 toCamera = uCamera - world.xyz;
    vec3 n = normalize(uNormal * aNormal);
    // Both sides of a flat triangle agree on which side faces the camera.
    if (dot(n, toCamera) < 0.0) n = -n;
    vNormal = n;
    if (uMeshUv == 1) {
        vUv = aUv * uTile;
    } else {
        vec3 p = aPosition * uScale;
        vec3 a = abs(aNormal);
        vUv = (a.x > a.y && a.x > a.z) ? p.zy : (a.y > a.z ? p.xz : p.xy);
        vUv *= uTile.x;
    }
    vec3 light = uAmbient;
    vSun = vec3(0.0);
    float shadowFacing = 1.0;
    for (int i = 0; i < uSunCount; ++i) {
        float facing = max(dot(n, uLightPosition[i].xyz), 0.0);
        if (i == uShadowLight) {
            vSun = uLightColor[i].rgb * facing;
            shadowFacing = facing;
        } else {
            light += uLightColor[i].rgb * facing;
        }
    }
    for (int i = uSunCount; i < uLampCount; ++i) {
        vec3 d = uLightPosition[i].xyz - world.xyz;
        float reach = length(d);
        vec3 l = d / max(reach, 1e-4);
        float falloff = clamp(1.0 - reach / uLightColor[i].a, 0.0, 1.0);
        float w = uLightSpot[i].w;
        float cone = smoothstep(w, mix(w, 1.0, 0.2), dot(-l, uLightSpot[i].xyz));
        light += uLightColor[i].rgb * (falloff * falloff * cone * max(dot(n, l), 0.0));
    }
    vLight = light;
    // The shadow map's box is orthographic (no divide); surfaces turned from the sun need more
    // bias against acne.
    vShadow = (uShadowMatrix * world).xyz;
    vShadow.z -= 0.0008 + 0.002 * (1.0 - shadowFacing);
    vFog = uFogRange.y > uFogRange.x
               ? clamp((length(toCamera) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0)
               : 0.0;
    gl_Position = uViewProjection * world;
}
)";

// Lighting in engine world space. The lights come sorted: the first uSunCount directional
// (position xyz towards the light), then up to uLampCount point lamps and spots (colour a:
// range; spot xyz: direction, w: the cosine of half the cone, below -1 for a point light), all
// lit per vertex. Per pixel are only the sun's shadow (SHADOW: the surface lies in the shadow
// map's box) and one spot (SPOT: uSpot*), whose cone is too narrow for vertex lighting. Each
// combination is a program of its own: software GL runs both sides of a branch.
const char* kLitFragment = R"(#version 330 core
in vec3 vToSpot;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
in vec3 vLight;
in vec3 vSun;
in float vFog;
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform vec4 uSpotColor;
uniform vec4 uSpotDirection;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTexture;
uniform float uTextureGain;
out vec4 fragColor;
void main() {
    vec4 surface = texture(uTexture, vUv);
    vec3 light = vLight;
    // One filtered tap: the depth texture compares its four nearest texels and blends them.
    // Outside the box it clamps to a border of "far", so there everything is sunlit.
#ifdef SHADOW
    light += vSun * texture(uShadowMap, vShadow);
#else
    light += vSun;
#endif
#ifdef SPOT
    {
        float reach = length(vToSpot);
        vec3 l = vToSpot / max(reach, 1e-4);
        float falloff = clamp(1.0 - reach / uSpotColor.a, 0.0, 1.0);
        float w = uSpotDirection.w;
        float cone = smoothstep(w, mix(w, 1.0, 0.2), dot(-l, uSpotDirection.xyz));
        light += uSpotColor.rgb * (falloff * falloff * cone * max(dot(normalize(vNormal), l), 0.0));
    }
#endif
    // A gentle lift of the darks (close to a power of 1 / 1.15, cheaper than pow).
    vec3 c = uColor.rgb * surface.rgb * uTextureGain * light;
    c = mix(c, sqrt(max(c, 0.0)), 0.3);
    c = mix(c, uFogColor, vFog);
    fragColor = vec4(c, uColor.a * surface.a);
}
)";

// The sky: a gradient from the horizon colour below to the top colour overhead, drawn after
// the opaque scene at the far plane, so only the pixels nothing covers pay for it.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    vColor = mix(uBottom, uTop, aPosition.y * 0.5 + 0.5);
    gl_Position = vec4(aPosition, 1.0, 1.0);
}
)";

// The gradient is worked out at the corners, so a pixel merely copies the interpolated colour.
const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The shadow pass needs nothing but depth, so position and two matrices are enough.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// Depth is written without any output from the fragment shader, so an empty body will do.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Shared by particles and texts. Their corners are already in world space when they are pushed, so
// there is no model matrix here.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Glows (fire, flashes, sparks) have a hot core and add light; puffs (smoke, dust) are soft,
// ragged discs blended over the scene.
const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uGlow;
out vec4 fragColor;
void main() {
    vec2 q = vUv * 2.0 - 1.0;
    float r = length(q);
    if (uGlow == 1) {
        float core = 1.0 - smoothstep(0.0, 1.0, r);
        core *= core;
        fragColor = vec4(vColor.rgb * (0.6 + 0.8 * core) * vColor.a * core, 1.0);
    } else {
        float ragged = 0.12 * sin(atan(q.y, q.x) * 5.0 + vColor.a * 9.0);
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.45 + ragged, 1.0, r)));
    }
}
)";

// The font atlas holds signed distances: 0.5 is a glyph's edge.
const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = clamp(fwidth(d) * 0.7, 0.002, 0.5);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
}
)";

// Init uploads these shapes ahead of the first frame, so their first appearance costs no upload.
constexpr engine::PrimitiveType kPrimitives[] = {
    engine::PrimitiveType::Sphere, engine::PrimitiveType::Capsule, engine::PrimitiveType::Cylinder,
    engine::PrimitiveType::Cube,   engine::PrimitiveType::Plane,   engine::PrimitiveType::Quad,
};

// Tests the object's layer bit in the camera's mask: layer 3 needs bit value 8. Layers outside 0
// to 31 have no bit and are drawn by every camera; checking them first also keeps the shift in
// range.
bool Drawn(const engine::Camera& camera, const engine::GameObject& go) {
    int layer = go.layer();
    return layer < 0 || layer > 31 || (camera.cullingMask & (1 << layer)) != 0;
}

// Fire, flashes and sparks: bright and warm. They add light rather than cover.
bool Glows(Color c) {
    // Orange (1, 0.6, 0.2) glows. White has no lead of red over blue, so it is blended as a puff
    // however bright it is.
    return c.r >= 0.7f && c.r - c.b >= 0.3f;
}

// Texture space of the shadow map: clip space halved and moved into 0 to 1.
Mat4 ClipToTexture() {
    // Each axis becomes 0.5 * v + 0.5, so -1 maps to 0 and 1 to 1. Depth is included because the
    // comparison with the map also works in 0 to 1.
    Mat4 r;
    for (int i = 0; i < 3; ++i) {
        r.at(i, i) = 0.5f;
        r.at(i, 3) = 0.5f;
    }
    r.at(3, 3) = 1;
    return r;
}

}  // namespace

// Builds one of the lit programs from the same two sources. The bits of `variant` choose the
// defines, and the result goes into the slot of that number, where UseLit finds it.
bool SceneRenderer::BuildLit(int variant, std::string& error) {
    std::string fragment = kLitFragment;
    const std::string defines = std::string((variant & kShadowVariant) ? "#define SHADOW\n" : "") +
                                ((variant & kSpotVariant) ? "#define SPOT\n" : "");
    // GLSL wants the #version line before any other code, so the defines go right behind its line
    // end.
    fragment.insert(fragment.find('\n') + 1, defines);
    LitProgram& lit = lit_[variant];
    if (!lit.program.Build(kLitVertex, fragment.c_str(), error)) return false;
    const ShaderProgram& p = lit.program;
    // The list fills the struct by position, so an entry and its field must keep the same place. A
    // variant that does not use a uniform gets location -1, and OpenGL ignores values sent there.
    lit.uniforms = {
        p.Uniform("uModel"),         p.Uniform("uNormal"),       p.Uniform("uViewProjection"),
        p.Uniform("uColor"),         p.Uniform("uCamera"),       p.Uniform("uAmbient"),
        p.Uniform("uLightPosition"), p.Uniform("uLightColor"),   p.Uniform("uLightSpot"),
        p.Uniform("uFogColor"),      p.Uniform("uFogRange"),     p.Uniform("uShadowMatrix"),
        p.Uniform("uShadowLight"),   p.Uniform("uTextureGain"),  p.Uniform("uScale"),
        p.Uniform("uTile"),          p.Uniform("uMeshUv"),       p.Uniform("uSunCount"),
        p.Uniform("uLampCount"),     p.Uniform("uSpotPosition"), p.Uniform("uSpotColor"),
        p.Uniform("uSpotDirection")};
    // glUniform calls act on the program in use, so it is made current first. The units are stored
    // in the program and need setting once: DrawList binds surface textures to unit 0, DrawCamera
    // the shadow map to unit 1.
    p.Use();
    glUniform1i(p.Uniform("uTexture"), 0);
    glUniform1i(p.Uniform("uShadowMap"), 1);
    return true;
}

// Switches program and uniform locations together, so that later uploads through litUniforms_
// reach the program in use. It returns early when the variant is current, which holds as long as
// other code that calls Use sets litVariant_ to -1.
void SceneRenderer::UseLit(int variant) {
    if (variant == litVariant_) return;
    litVariant_ = variant;
    lit_[variant].program.Use();
    litUniforms_ = lit_[variant].uniforms;
}

// Uniform values belong to a program, so each variant needs its own copy of what stays the same
// for a whole camera. Doing it once here lets DrawList switch variants without sending these
// again.
void SceneRenderer::ShareCameraUniforms(const Mat4& viewProjection, Vector3 eye) {
    for (LitProgram& lit : lit_) {
        const LitUniforms& u = lit.uniforms;
        lit.program.Use();
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection.data());
        glUniform3f(u.camera, eye.x, eye.y, eye.z);
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, shadowMatrix_.data());
        glUniform3f(u.ambient, look_.ambient.r, look_.ambient.g, look_.ambient.b);
        glUniform3f(u.fogColor, look_.fogColor.r, look_.fogColor.g, look_.fogColor.b);
        glUniform2f(u.fogRange, look_.fogStart, look_.fogEnd);
    }
    // The loop leaves the last variant in use; forgetting it makes the next UseLit switch and load
    // its locations.
    litVariant_ = -1;
}

SceneRenderer::~SceneRenderer() {
    if (shadowFramebuffer_ != 0) glDeleteFramebuffers(1, &shadowFramebuffer_);
    if (shadowTexture_ != 0) glDeleteTextures(1, &shadowTexture_);
}

// Stops at the first program that fails to build and leaves the reason in `error`. A shadow
// framebuffer that cannot be completed is not a failure: it costs the shadows and a warning.
bool SceneRenderer::Init(std::string& error) {
    for (int variant = 0; variant < kLitVariants; ++variant) {
        if (!BuildLit(variant, error)) return false;
    }
    if (!depth_.Build(kDepthVertex, kDepthFragment, error)) return false;
    if (!sky_.Build(kSkyVertex, kSkyFragment, error)) return false;
    if (!particles_.Build(kParticleVertex, kParticleFragment, error)) return false;
    if (!text_.Build(kParticleVertex, kTextFragment, error)) return false;
    textViewProjection_ = text_.Uniform("uViewProjection");
    text_.Use();
    glUniform1i(text_.Uniform("uAtlas"), 0);
    depthModel_ = depth_.Uniform("uModel");
    depthViewProjection_ = depth_.Uniform("uViewProjection");
    skyTop_ = sky_.Uniform("uTop");
    skyBottom_ = sky_.Uniform("uBottom");
    particleViewProjection_ = particles_.Uniform("uViewProjection");
    particleGlow_ = particles_.Uniform("uGlow");
    // Every primitive shape goes to the GPU once, up front, and so does every pattern.
    for (engine::PrimitiveType type : kPrimitives) MeshFor(engine::Mesh::Primitive(type));
    // Compared by address in LitMeshFor to recognise the two shapes that can be cut into cells.
    cube_ = engine::Mesh::Primitive(engine::PrimitiveType::Cube).get();
    plane_ = engine::Mesh::Primitive(engine::PrimitiveType::Plane).get();
    for (int i = 0; i < kSurfacePatternCount; ++i) {
        const TextureImage image = GeneratePattern(static_cast<SurfacePattern>(i), 128);
        patterns_[i].Upload(image.width, image.height, image.rgba.data());
    }

    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float far[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    // With comparison on, a lookup gives the share of neighbouring texels whose stored depth is
    // not nearer to the sun than the reference: 1 is sunlit, 0 is shaded, and shadow edges fall in
    // between.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment. Unless drawing and reading colour are switched off, OpenGL
    // 3.3 treats such a framebuffer as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::Warning("Renderer: no shadow map on this display; the sun casts no shadows");
        glDeleteFramebuffers(1, &shadowFramebuffer_);
        // ShadowingSun takes 0 to mean that there is no map, so the sun then lights everything
        // unshadowed.
        shadowFramebuffer_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Particles and texts share one vertex layout: position, uv, colour.
    for (StreamBuffer* buffer : {&particleBuffer_, &textBuffer_}) {
        buffer->Create();
        // A vertex is nine floats: three for position, two for uv, four for colour. The offsets
        // below and the push_back calls that fill the buffers depend on that order.
        const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(5 * sizeof(float)));
        glBindVertexArray(0);
    }
    // The sky's full-screen quad never changes: its own buffer, filled once.
    skyBuffer_.Create();
    // Two triangles over the whole of clip space. The sky's vertex shader turns y from -1 to 1
    // into the blend from bottom to top colour.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    skyBuffer_.Fill(corners, sizeof corners);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    textVertices_.reserve(6 * 256);
    particleVertices_.reserve(6 * 1024);
    draws_.reserve(1024);
    items_.reserve(1024);
    casters_.reserve(1024);
    return true;
}

// Returns the GPU copy of a mesh, uploading it on first sight. Entries are keyed by address, and
// the weak pointer shows whether the mesh there is still the same one. FrameItems keep the
// returned pointer while more meshes are added, so meshes_ must not move its elements.
SceneRenderer::CachedMesh* SceneRenderer::MeshFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.source.lock() == mesh) return &it->second;
    // New, or a different mesh at the address of one that has gone.
    CachedMesh& entry = meshes_[mesh.get()];
    entry.source = mesh;
    entry.gpu.Upload(*mesh);
    // Flat-sided shapes get their pattern by projection along the main axis of the normal; others
    // use their own uv, scaled in SetItemUniforms.
    entry.boxMapped = mesh->name == "Cube" || mesh->name == "Plane" || mesh->name == "Quad";
    // Closed solids hide their back faces, so CullFor may drop them. Planes and quads are not in
    // this list because they can be seen from both sides.
    for (engine::PrimitiveType solid :
         {engine::PrimitiveType::Cube, engine::PrimitiveType::Sphere,
          engine::PrimitiveType::Capsule, engine::PrimitiveType::Cylinder})
        entry.closed = entry.closed || mesh == engine::Mesh::Primitive(solid);
    return &entry;
}

// Gives the texture of an image by name, or 0 if there is none. A failed load is stored as an
// empty entry, so the file is not tried again for each renderer or frame.
GLuint SceneRenderer::ImageTexture(const std::string& name) {
    auto it = images_.find(name);
    if (it != images_.end()) return it->second ? it->second->id() : 0;
    std::unique_ptr<Texture2D> texture;
    const auto file = TextureFile(game::AssetDirectory() / "textures", name);
    TextureImage image;
    // Preset for an empty path, where the load is not attempted; otherwise LoadTextureImage gets
    // the same string for its own message.
    std::string error = "the texture name '" + name + "' leaves the texture folder";
    if (!file.empty() && LoadTextureImage(file, image, error)) {
        texture = std::make_unique<Texture2D>();
        texture->Upload(image.width, image.height, image.rgba.data());
    } else {
        // Once per name: the material falls back to a pattern.
        engine::Log::Warning("Renderer: " + error);
    }
    GLuint id = texture ? texture->id() : 0;
    images_.emplace(name, std::move(texture));
    return id;
}

// Finds how a renderer is textured: its material's image if that loads, else a pattern chosen from
// the material's and object's names. The result is kept per renderer while its material is the
// same living object; a renderer without a material also hits the cache. The colour is not part of
// it, as GatherFrame reads that each frame.
const SceneRenderer::SurfaceLook& SceneRenderer::LookFor(const engine::MeshRenderer& renderer) {
    const auto& material = renderer.sharedMaterial();
    SurfaceLook& look = looks_[renderer.GetInstanceID()];
    // A texture of 0 marks an entry that was just created. The raw pointer alone could match a new
    // material at a freed address, so the weak pointer must agree as well.
    if (look.texture != 0 && look.material == material.get() &&
        look.materialAlive.lock() == material)
        return look;
    look.material = material.get();
    look.materialAlive = material;
    const std::string& materialName = material ? material->name : std::string();
    GLuint image = material && !material->texture.empty() ? ImageTexture(material->texture) : 0;
    if (image != 0) {
        look.texture = image;
        // An image follows the mesh's own uv once, unaffected by the object's size.
        look.tilesPerMetre = 1;
        look.gain = 1;
        look.meshUv = true;
        return look;
    }
    const SurfacePattern pattern = PatternFor(materialName, renderer.gameObject().name());
    look.texture = patterns_[static_cast<int>(pattern)].id();
    // A pattern whose tile covers 2 metres is repeated 0.5 times per metre.
    look.tilesPerMetre = 1.0f / PatternTileMetres(pattern);
    look.gain = 1.2f;
    look.meshUv = false;
    return look;
}

// Returns the cut version of a big cube or plane, or null when the ordinary mesh will do. Cut
// meshes are shared: a cube of 3 × 1 × 5 cells is built once, and each object with those counts
// stretches it with its own model matrix.
const SceneRenderer::CutMesh* SceneRenderer::LitMeshFor(const FrameItem& item) {
    // Lamps light per vertex: big cubes and planes are drawn cut into cells of a few metres.
    const engine::Mesh* shape = item.renderer->mesh.get();
    if (shape != cube_ && shape != plane_) return nullptr;
    const bool cube = shape == cube_;
    // At scale 1 a cube is 1 unit long and a plane 10, so a plane scaled by 3 is measured as 30.
    const float unit = cube ? 1.0f : 10.0f;
    const int x = CellsAlong(std::fabs(item.scale.x) * unit);
    const int y = cube ? CellsAlong(std::fabs(item.scale.y)) : 1;
    const int z = CellsAlong(std::fabs(item.scale.z) * unit);
    if (x == 1 && y == 1 && z == 1) return nullptr;
    // Shape and counts packed into one number, 16 bits per count: a cube of 3 × 1 × 5 cells has 1,
    // 3, 1 and 5 in its four fields. A count must stay below 65536 or it would run into the field
    // above.
    const std::uint64_t key = (cube ? 1ull << 48 : 2ull << 48) |
                              static_cast<std::uint64_t>(x) << 32 |
                              static_cast<std::uint64_t>(y) << 16 | static_cast<std::uint64_t>(z);
    auto it = tessellated_.find(key);
    if (it == tessellated_.end()) {
        const TessellatedMesh cut = cube ? TessellatedCube(x, y, z) : TessellatedPlane(x, z);
        CutMesh entry;
        entry.gpu.Upload(cut.mesh);
        entry.parts = cut.parts;
        it = tessellated_.emplace(key, std::move(entry)).first;
    }
    return &it->second;
}

void SceneRenderer::Clear(const engine::Camera& camera) {
    using engine::CameraClearFlags;
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox: {
            // The horizon colour until DrawSky fills what the scene leaves uncovered.
            const Color bottom = look_.skyBottom;
            glClearColor(bottom.r, bottom.g, bottom.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor: {
            Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras drawn before and lays this one's surfaces over them,
        // whatever their distance.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        // Earlier depths stay too, so surfaces of earlier cameras can still hide this one's.
        case CameraClearFlags::Nothing:
            break;
    }
}

// Runs between the two lists: after the opaque one, whose depths spare covered pixels, and before
// the see-through one, which has to blend over the sky.
void SceneRenderer::DrawSky(const engine::Camera& camera) {
    if (camera.clearFlags != engine::CameraClearFlags::Skybox) return;
    // The quad must show whichever winding the last CullFor made the front; cullState_ is set to
    // match, so the next closed mesh switches culling on again.
    glDisable(GL_CULL_FACE);
    cullState_ = 0;
    sky_.Use();
    glUniform3f(skyTop_, look_.skyTop.r, look_.skyTop.g, look_.skyTop.b);
    glUniform3f(skyBottom_, look_.skyBottom.r, look_.skyBottom.g, look_.skyBottom.b);
    skyBuffer_.Bind();
    // At the far plane, where the depth is still as cleared.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // The vertex shader puts the quad at z = w = 1, which is exactly the cleared depth; a strict
    // GL_LESS would reject it everywhere.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // The sky's program has replaced the lit one, so the next UseLit must not skip its switch.
    litVariant_ = -1;
}

void SceneRenderer::ReadLook() {
    // Without a look of its own a scene gets a light haze in the sky's horizon colour, so far
    // walls sink into the sky rather than end against it; and a plain blue sky.
    look_ = SceneLook{};
    // Sky and ambient are replaced together. Without fog its colour keeps the default, which has
    // no effect because equal start and end turn the fog off in the shader.
    if (auto env = engine::RenderEnvironment::Current()) {
        look_.skyTop = env->skyTop;
        look_.skyBottom = env->skyHorizon;
        look_.ambient = env->ambient;
        look_.fogStart = look_.fogEnd = 0;  // none unless it asks
        if (env->fog) {
            look_.fogColor = env->fogColor;
            look_.fogStart = env->fogStart;
            look_.fogEnd = env->fogEnd;
        }
    }
}

// Fills the per-camera light arrays that LightsReaching, VariantFor and UseLights read, so it must
// run before CollectDraws. It first keeps the best kMaxLights lights in order of closeness, then
// lays each out as the shader's groups of four floats.
void SceneRenderer::SetLights(engine::Engine& engine, Vector3 cameraPosition) {
    // With more lights than the shader takes, the sun and the lamps nearest the camera win.
    const engine::Light* chosen[kMaxLights] = {};
    float closeness[kMaxLights] = {};
    int chosenCount = 0;
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world != nullptr) {
        for (const auto& ref : world->lights()) {
            if (!ref) continue;
            const engine::Light& light = *ref;
            // Measures from the camera to the edge of the light's range: a lamp 12 away with range
            // 10 scores 2, and one whose range includes the camera scores below zero. Minus
            // infinity puts directional lights ahead of the rest.
            const float score =
                light.type == engine::LightType::Directional
                    ? -engine::Mathf::Infinity
                    : Vector3::Distance(light.transform().position(), cameraPosition) - light.range;
            int at = chosenCount < kMaxLights ? chosenCount++ : kMaxLights;
            if (at == kMaxLights) {
                // The list is full, so a newcomer must beat the farthest entry, which it then
                // replaces.
                if (score >= closeness[kMaxLights - 1]) continue;
                at = kMaxLights - 1;
            }
            // Insertion keeps the list ordered, nearest first; ties keep creation order.
            while (at > 0 && closeness[at - 1] > score) {
                chosen[at] = chosen[at - 1];
                closeness[at] = closeness[at - 1];
                --at;
            }
            chosen[at] = &light;
            closeness[at] = score;
        }
    }
    lightCount_ = 0;
    int shadowIndex = -1;
    for (int n = 0; n < chosenCount; ++n) {
        const engine::Light& light = *chosen[n];
        const int i = lightCount_++;
        // The sun's index is looked up anew for each camera. It stays -1 when there is no map for
        // this sun, and the surfaces then skip the shadow variant.
        if (&light == shadowLight_ && shadowsReady_) shadowIndex = i;
        const engine::Transform& t = light.transform();
        // For a directional light the position slot holds the direction towards the light, which
        // the shader's first loop uses as it is.
        Vector3 p = light.type == engine::LightType::Directional ? -t.forward() : t.position();
        const LightKind kind = light.type == engine::LightType::Directional ? LightKind::Sun
                               : light.type == engine::LightType::Point     ? LightKind::Lamp
                                                                            : LightKind::Spot;
        Vector3 f = t.forward().normalized();
        if (kind == LightKind::Sun) p = p.normalized();
        // A 60° spot stores cos 30°, about 0.87. With -2 the shader's smoothstep ends at -1.4,
        // below the lowest possible cosine, so a point light gets the full cone factor in each
        // direction.
        float halfCone = kind == LightKind::Spot
                             ? std::cos(light.spotAngle * 0.5f * engine::Mathf::Deg2Rad)
                             : -2.0f;  // no cone
        const float position[4] = {p.x, p.y, p.z, 0};
        const float colour[4] = {light.color.r * light.intensity, light.color.g * light.intensity,
                                 light.color.b * light.intensity, light.range};
        const float spot[4] = {f.x, f.y, f.z, halfCone};
        // A negative range marks a light without limits, for which LightsReaching skips the
        // distance test.
        const float reach[4] = {p.x, p.y, p.z, kind == LightKind::Sun ? -1.0f : light.range};
        lightKind_[i] = kind;
        for (int k = 0; k < 4; ++k) {
            lightPosition_[i * 4 + k] = position[k];
            lightColor_[i * 4 + k] = colour[k];
            lightSpot_[i * 4 + k] = spot[k];
            lightReach_[i * 4 + k] = reach[k];
        }
    }
    // A scene without lights still shows its shapes: a soft light from above and behind.
    const bool unlit = lightCount_ == 0;
    // The spot slots stay unset, since the shader's loop over directional lights does not read
    // them. The shadow index is -1 here, so this light casts nothing.
    if (unlit) {
        const float position[4] = {0.35f, 0.85f, -0.4f, 0};
        const float colour[4] = {0.75f, 0.75f, 0.72f, 0};
        for (int k = 0; k < 4; ++k) lightPosition_[k] = position[k], lightColor_[k] = colour[k];
        lightReach_[3] = -1;
        lightKind_[0] = LightKind::Sun;
        lightCount_ = 1;
    }
    shadowLightIndex_ = shadowIndex;
}

// Returns a mask in which bit i stands for light i of the current camera. The test may keep a
// light that just misses, at the cost of some shading, but drops one only when its range or cone
// cannot touch the box.
unsigned SceneRenderer::LightsReaching(Vector3 min, Vector3 max) const {
    unsigned mask = 0;
    for (int i = 0; i < lightCount_; ++i) {
        const float* reach = &lightReach_[i * 4];
        if (reach[3] >= 0) {
            const Vector3 centre{reach[0], reach[1], reach[2]};
            // Clamping the light's centre into the box gives the box's nearest point: for a box
            // from 0 to 2 and a lamp at 5 on one axis it is 2, so a range of 4 reaches it.
            const Vector3 nearest = Vector3::Max(min, Vector3::Min(centre, max));
            if ((nearest - centre).sqrMagnitude() > reach[3] * reach[3]) continue;
            const float* spot = &lightSpot_[i * 4];
            if (lightKind_[i] == LightKind::Spot &&
                !ConeMayReachSphere(centre, {spot[0], spot[1], spot[2]}, reach[3], spot[3],
                                    (min + max) * 0.5f, (max - min).magnitude() * 0.5f))
                continue;
        }
        mask |= 1u << i;
    }
    return mask;
}

// Packs the masked lights without gaps and uploads them to the program in use. With a sun at 0, a
// spot at 2 and a lamp at 3, the sun takes slot 0, the lamp slot 1, and the spot goes to the uSpot
// uniforms.
void SceneRenderer::UseLights(unsigned mask) {
    int count = 0, shadow = -1, suns = 0, pixelSpot = -1;
    // Suns, then lamps and spots: the vertex shader lights each kind in a loop of its own. The
    // first spot (the nearest to the camera) is lit per pixel instead.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < lightCount_; ++i) {
            // Skips lights outside the mask, then those of the wrong kind: the first pass takes
            // suns, the second the rest.
            if ((mask & (1u << i)) == 0 || (lightKind_[i] == LightKind::Sun) != (pass == 0))
                continue;
            if (lightKind_[i] == LightKind::Spot && pixelSpot < 0) {
                pixelSpot = i;
                continue;
            }
            // Packing renumbers the lights, so the shader gets the sun's place in the packed list,
            // or -1 if it is not there.
            if (i == shadowLightIndex_) shadow = count;
            for (int k = 0; k < 4; ++k) {
                usedPosition_[count * 4 + k] = lightPosition_[i * 4 + k];
                usedColor_[count * 4 + k] = lightColor_[i * 4 + k];
                usedSpot_[count * 4 + k] = lightSpot_[i * 4 + k];
            }
            ++count;
        }
        if (pass == 0) suns = count;
    }
    glUniform1i(litUniforms_.sunCount, suns);
    // The shader runs its second loop from uSunCount up to this value, so it is the end of the
    // lamps, with the suns counted in, not the number of lamps.
    glUniform1i(litUniforms_.lampCount, count);
    if (count > 0) {
        glUniform4fv(litUniforms_.lightPosition, count, usedPosition_);
        glUniform4fv(litUniforms_.lightColor, count, usedColor_);
        glUniform4fv(litUniforms_.lightSpot, count, usedSpot_);
    }
    glUniform1i(litUniforms_.shadowLight, shadow);
    // VariantFor picks the spot variant by the same condition, a spot in the mask, so the program
    // that reads these values always gets them.
    if (pixelSpot >= 0) {
        glUniform4fv(litUniforms_.spotPosition, 1, &lightPosition_[pixelSpot * 4]);
        glUniform4fv(litUniforms_.spotColor, 1, &lightColor_[pixelSpot * 4]);
        glUniform4fv(litUniforms_.spotDirection, 1, &lightSpot_[pixelSpot * 4]);
    }
}

// Works out once per frame what does not depend on the camera. Draws and casters point into
// items_, so the list must not change between here and EndFrame.
void SceneRenderer::GatherFrame(engine::Engine& engine) {
    items_.clear();
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world == nullptr) return;
    for (const auto& ref : world->renderers()) {
        if (!ref) continue;
        const engine::MeshRenderer& renderer = *ref;
        const CachedMesh* mesh = MeshFor(renderer.mesh);
        if (mesh == nullptr || mesh->gpu.empty()) continue;
        const auto& material = renderer.sharedMaterial();
        FrameItem item;
        item.renderer = &renderer;
        item.mesh = mesh;
        item.color = material ? material->color : Color::white();
        renderer.WorldBounds(item.lo, item.hi);
        const engine::Transform& t = renderer.transform();
        item.scale = t.lossyScale();
        // An odd number of negative scales turns triangles inside out: (-1, 1, 1) is mirrored,
        // (-1, -1, 1) is merely turned. CullFor swaps the front face for the mirrored ones.
        item.mirrored = item.scale.x * item.scale.y * item.scale.z < 0;
        item.model = ModelMatrix(t.position(), t.rotation(), item.scale);
        item.normal = NormalMatrix(t.rotation(), item.scale);
        items_.push_back(item);
    }
}

// The first directional light with shadows on is the one that casts them; further ones light
// without shadows. BeginFrame and PrepareShadows both ask here, so they agree on the choice.
const engine::Light* SceneRenderer::ShadowingSun(engine::Engine& engine) const {
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world == nullptr || shadowFramebuffer_ == 0) return nullptr;
    for (const auto& ref : world->lights()) {
        if (ref && ref->type == engine::LightType::Directional && ref->shadows) return ref.get();
    }
    return nullptr;
}

void SceneRenderer::BeginFrame(engine::Engine& engine) {
    GatherFrame(engine);
    ReadLook();
    // The map drawn at the end of the last frame serves while its sun is still the one.
    const engine::Light* sun = ShadowingSun(engine);
    // When the sun changes, the old map does not fit it, so one frame goes without shadows until
    // EndFrame has drawn a new one. mapLight_ is merely compared, so it may outlive its light.
    shadowLight_ = sun != nullptr && sun == mapLight_ ? sun : nullptr;
    shadowsReady_ = shadowLight_ != nullptr;
}

void SceneRenderer::EndFrame(engine::Engine& engine, const engine::Camera* viewer) {
    PrepareShadows(engine, viewer);
}

// Fits a box around the viewer, collects what can cast into it and redraws the map if
// shadowRedraw_ says it is due. A hash over the sun, the box and the casters stands for the map's
// content, so an unchanged scene can keep the old map.
void SceneRenderer::PrepareShadows(engine::Engine& engine, const engine::Camera* viewer) {
    const engine::Light* sun = ShadowingSun(engine);
    if (sun == nullptr || viewer == nullptr) {
        // With the old signature forgotten, the map is not taken for current when a sun or viewer
        // comes back.
        shadowRedraw_.Forget();
        mapLight_ = nullptr;
        return;
    }
    shadowLight_ = sun;
    mapLight_ = sun;
    const engine::Transform& eye = viewer->transform();
    const Vector3 direction = shadowLight_->transform().forward();
    const ShadowBox box = FitShadowBox(eye.position(), eye.forward(), direction, kShadowRadius,
                                       kShadowMapSize, kShadowSnapTexels);
    // Casters near enough to reach the box: its radius, plus room for tall ones beside it.
    const float reach = box.radius * 1.5f + 20;
    casters_.clear();
    std::uint64_t signature = 1469598103934665603ull;  // FNV-1a over what the map shows
    const auto mix = [&signature](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Order counts in this hash, so casters listed in another order also give another
        // signature.
        for (std::size_t i = 0; i < bytes; ++i) signature = (signature ^ p[i]) * 1099511628211ull;
    };
    mix(&shadowLight_, sizeof shadowLight_);
    mix(&box.centre, sizeof box.centre);
    mix(&direction, sizeof direction);
    for (const FrameItem& item : items_) {
        // A depth map either blocks the sun or does not, so see-through surfaces are left out
        // instead of casting a full shadow.
        if (!item.renderer->castShadows || item.color.a < 0.999f) continue;
        const Vector3 nearest = Vector3::Max(item.lo, Vector3::Min(box.centre, item.hi));
        if ((nearest - box.centre).sqrMagnitude() > reach * reach) continue;
        casters_.push_back(&item);
        // Mesh and matrix cover what a caster's shadow depends on: moving, turning, scaling or
        // swapping its mesh changes the signature, while a new colour does not.
        mix(&item.mesh, sizeof item.mesh);
        mix(item.model.data(), sizeof(float) * 16);
    }
    // The map as last drawn (and its box) serves until it is due again.
    if (!shadowRedraw_.Due(signature)) return;
    // Set together with the map and not before the check above, so matrix, box and direction go on
    // describing the texture's content while the viewer or sun moves.
    shadowMatrix_ = ClipToTexture() * box.viewProjection;
    shadowBox_ = box;
    shadowDirection_ = direction;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // This runs after the 2-D pass, so the state it relies on is set here instead of being taken
    // over. The depth mask comes before the clear, which would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, more on slanted surfaces, so that a lit
    // surface does not shadow itself.
    glPolygonOffset(1.5f, 3.0f);
    glCullFace(GL_BACK);
    cullState_ = 0;
    depth_.Use();
    glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, box.viewProjection.data());
    for (const FrameItem* item : casters_) {
        CullFor(*item);
        glUniformMatrix4fv(depthModel_, 1, GL_FALSE, item->model.data());
        item->mesh->gpu.Draw();
    }
    // cullState_ may no longer match after this; DrawCamera switches culling off and resets it
    // before its first list.
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Turns the frame's items into this camera's draws. An item is dropped for its layer, for being
// invisible or for lying outside the view, in that order, so the look and the cut mesh are not
// looked up for it.
void SceneRenderer::CollectDraws(const engine::Camera& camera, const Mat4& viewProjection) {
    draws_.clear();
    drawn_ = 0;
    // Stale looks of renderers that have gone are dropped now and then, not every frame.
    if (looks_.size() > 2 * items_.size() + 256) looks_.clear();
    const Vector3 eye = camera.transform().position();
    for (const FrameItem& item : items_) {
        if (!Drawn(camera, item.renderer->gameObject())) continue;
        if (item.color.a <= 0.001f) continue;
        if (!BoxInView(viewProjection, item.lo, item.hi)) continue;
        Draw draw{};
        draw.item = &item;
        // Points into looks_, so the clean-up above has to come before this loop, and the map must
        // not move its elements as it grows.
        draw.look = &LookFor(*item.renderer);
        // Judged by the material's colour alone; the alpha of a texture does not move a surface to
        // the blended list.
        draw.transparent = item.color.a < 0.999f;
        const CutMesh* cut = LitMeshFor(item);
        draw.gpu = cut != nullptr ? &cut->gpu : &item.mesh->gpu;
        // The count stays 0 here, which DrawList reads as the whole mesh.
        if (cut == nullptr || cut->parts.size() <= 1) {
            AddDraw(draw, item.lo, item.hi, eye);
            continue;
        }
        // A big surface part by part: each culled, ordered and lit on its own.
        for (const MeshPart& part : cut->parts) {
            Vector3 lo, hi;
            TransformedBounds(item.model, part.min, part.max, lo, hi);
            if (!BoxInView(viewProjection, lo, hi)) continue;
            // AddDraw copies the draw, so the same one can be refilled for each part.
            draw.first = part.firstIndex;
            draw.count = part.indexCount;
            AddDraw(draw, lo, hi, eye);
        }
    }
    drawn_ = static_cast<int>(draws_.size());
    // Opaque surfaces near to far, so the depth test spares the shading of what they hide;
    // then the see-through ones far to near, so each blends over what lies behind it.
    std::sort(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) {
        if (a.transparent != b.transparent) return b.transparent;
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
}

// Sets culling for one item: 0 is off for open meshes, 1 the usual winding, 2 the mirrored one.
// Going between 1 and 2 changes the front face alone, as culling is on already. It relies on
// glCullFace(GL_BACK) having been set by the caller.
void SceneRenderer::CullFor(const FrameItem& item) {
    const int state = !item.mesh->closed ? 0 : item.mirrored ? 2 : 1;
    if (state == cullState_) return;
    if (state == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        if (cullState_ <= 0) glEnable(GL_CULL_FACE);
        // Our clockwise fronts stay clockwise on screen through the view's flip to GL's space.
        glFrontFace(state == 1 ? GL_CW : GL_CCW);
    }
    cullState_ = state;
}

// Completes a draw from the bounds given, which for a cut mesh are those of one part. A long floor
// thus gets different lights, variants and sort places along its length.
void SceneRenderer::AddDraw(const Draw& whole, Vector3 lo, Vector3 hi, Vector3 eye) {
    Draw draw = whole;
    draw.lights = LightsReaching(lo, hi);
    draw.variant = VariantFor(draw.lights, lo, hi);
    // Squared distance sorts in the same order and spares the root.
    draw.distance = ((lo + hi) * 0.5f - eye).sqrMagnitude();
    draws_.push_back(draw);
}

// Picks the cheapest program that still shows the surface correctly lit. A surface that the sun
// reaches but that lies clear of the shadow box takes the plain variant, which adds the sun's
// light in full.
int SceneRenderer::VariantFor(unsigned lights, Vector3 lo, Vector3 hi) const {
    int variant = 0;
    for (int i = 0; i < lightCount_; ++i) {
        if ((lights & (1u << i)) != 0 && lightKind_[i] == LightKind::Spot) variant |= kSpotVariant;
    }
    // The index may be -1, so it is checked before it is used as a shift.
    if (shadowLightIndex_ >= 0 && (lights & (1u << shadowLightIndex_)) != 0 &&
        SphereMayMeetShadowBox(shadowBox_, shadowDirection_, (lo + hi) * 0.5f,
                               (hi - lo).magnitude() * 0.5f))
        variant |= kShadowVariant;
    return variant;
}

// Issues the draws of one kind in sorted order and sends just the state that differs from the draw
// before. The locals start with values no real draw has, so the first draw sets everything.
void SceneRenderer::DrawList(bool transparent) {
    GLuint boundTexture = 0;
    const GpuMesh* boundMesh = nullptr;
    const FrameItem* itemSet = nullptr;
    unsigned usedLights = ~0u;
    int issued = 0;
    glActiveTexture(GL_TEXTURE0);
    for (const Draw& draw : draws_) {
        if (draw.transparent != transparent) continue;
        const FrameItem& item = *draw.item;
        const SurfaceLook& look = *draw.look;
        if (draw.variant != litVariant_) {
            // Another program: its lights and surface settings are set anew.
            UseLit(draw.variant);
            // The texture is still bound, but its gain is a uniform of the new program; clearing
            // this makes the branch below send it. The bound mesh does not depend on the program,
            // so boundMesh stays.
            boundTexture = 0;
            usedLights = ~0u;
            itemSet = nullptr;
        }
        if (look.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, look.texture);
            boundTexture = look.texture;
            glUniform1f(litUniforms_.textureGain, look.gain);
        }
        if (draw.lights != usedLights) {
            UseLights(draw.lights);
            usedLights = draw.lights;
        }
        CullFor(item);
        // Neighbouring parts of one cut surface share matrices, colour and tiling, so these are
        // sent once for the run.
        if (&item != itemSet) {
            SetItemUniforms(item, look);
            itemSet = &item;
        }
        if (draw.gpu != boundMesh) {
            draw.gpu->Bind();
            boundMesh = draw.gpu;
        }
        // Software GL rasterises what it has been handed while the next draws are prepared.
        if (++issued % kDrawsPerFlush == 0) glFlush();
        if (draw.count == 0) {
            draw.gpu->DrawBound();
        } else {
            draw.gpu->DrawBoundRange(draw.first, draw.count);
        }
    }
}

// Sends what belongs to one object. Its values live in the current program, so DrawList calls it
// again after each change of variant, even for the same item.
void SceneRenderer::SetItemUniforms(const FrameItem& item, const SurfaceLook& look) {
    const Vector3 scale = item.scale;
    const Color c = item.color;
    glUniformMatrix4fv(litUniforms_.model, 1, GL_FALSE, item.model.data());
    glUniformMatrix3fv(litUniforms_.normal, 1, GL_FALSE, item.normal.data());
    glUniform4f(litUniforms_.color, c.r, c.g, c.b, c.a);
    glUniform3f(litUniforms_.scale, scale.x, scale.y, scale.z);
    if (look.meshUv || !item.mesh->boxMapped) {
        // Round meshes: once around per circumference, once up per height, in tiles.
        const float around = look.meshUv ? 1 : 3.14159f * std::max(scale.x, scale.z);
        // At scale (2, 3, 2) and 0.5 tiles per metre a cylinder gets about 3.14 tiles around and 3
        // up.
        const float up = look.meshUv ? 1 : 2 * scale.y;
        glUniform1i(litUniforms_.meshUv, 1);
        glUniform2f(litUniforms_.tile, around * (look.meshUv ? 1 : look.tilesPerMetre),
                    up * (look.meshUv ? 1 : look.tilesPerMetre));
    } else {
        glUniform1i(litUniforms_.meshUv, 0);
        // Here the vertex shader multiplies the position by the object's scale, so the tiling is
        // per metre and the same on small and big objects.
        glUniform2f(litUniforms_.tile, look.tilesPerMetre, look.tilesPerMetre);
    }
}

// `right` and `up` are half extents: the quad reaches from c - right - up to c + right + up. The
// uv runs from 0 to 1 over it, from which the shader finds each pixel's distance to the centre.
void SceneRenderer::PushQuad(Vector3 c, Vector3 right, Vector3 up, Color colour) {
    auto vertex = [&](Vector3 p, float u, float v) {
        particleVertices_.push_back({p.x, p.y, p.z, u, v, colour.r, colour.g, colour.b, colour.a});
    };
    const Vector3 a = c - right - up, b = c + right - up, d = c + right + up, e = c - right + up;
    vertex(a, 0, 0), vertex(b, 1, 0), vertex(d, 1, 1);
    vertex(a, 0, 0), vertex(d, 1, 1), vertex(e, 0, 1);
}

// Draws the particles as quads turned to the camera. They come after the surfaces, so the depth
// test hides those behind walls.
void SceneRenderer::DrawParticles(engine::Engine& engine, const engine::Camera& camera,
                                  const Mat4& viewProjection) {
    auto* systems = engine.FindSystem<engine::ParticleSystems>();
    if (systems == nullptr) return;
    particleVertices_.clear();
    const Vector3 right = camera.transform().right(), up = camera.transform().up();
    // Puffs first, then glows: two runs over the same particles, one upload.
    std::size_t glowsStart = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) glowsStart = particleVertices_.size();
        for (const auto& ref : systems->systems()) {
            if (!ref || !Drawn(camera, ref->gameObject())) continue;
            const engine::ParticleSystem& system = *ref;
            for (const engine::Particle& p : system.particles()) {
                // Each particle matches exactly one of the two passes, so the buffer holds puffs
                // up to glowsStart and glows from there on.
                if (Glows(p.color) != (pass == 1)) continue;
                Color c = p.color;
                // Particles fade out over the last third of their life.
                float life = p.startLifetime > 0 ? p.remainingLifetime / p.startLifetime : 1.0f;
                // With half its life left a particle has 1.5, clamped to full strength; with a
                // tenth left it has 0.3.
                c.a *= engine::Mathf::Clamp01(life * 3.0f);
                float half = p.size * 0.5f;
                PushQuad(system.WorldPosition(p), right * half, up * half, c);
            }
        }
    }
    if (particleVertices_.empty()) return;
    particles_.Use();
    glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, viewProjection.data());
    particleBuffer_.Fill(particleVertices_.data(),
                         particleVertices_.size() * sizeof(ParticleVertex));
    glEnable(GL_BLEND);
    // Particles are tested against the scene's depth but leave none, or the empty corners of one
    // quad would cut holes into those behind it.
    glDepthMask(GL_FALSE);
    if (glowsStart > 0) {
        glUniform1i(particleGlow_, 0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(glowsStart));
    }
    if (particleVertices_.size() > glowsStart) {
        glUniform1i(particleGlow_, 1);
        // Sums give the same result in any order, so glows need no sorting. The shader has already
        // multiplied the colour by its alpha, hence the factor of one.
        glBlendFunc(GL_ONE, GL_ONE);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(glowsStart),
                     static_cast<GLsizei>(particleVertices_.size() - glowsStart));
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Collects text meshes and then world-space canvases into one vertex list and draws it in a single
// call. Canvas images use the font atlas as well, so without a font neither is drawn.
void SceneRenderer::DrawTexts(engine::Engine& engine, const engine::Camera& camera,
                              const Mat4& viewProjection) {
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world == nullptr || font_ == nullptr || !font_->loaded() || fontTexture_ == 0) return;
    textVertices_.clear();
    const Vector3 right = camera.transform().right(), up = camera.transform().up();
    for (const auto& ref : world->textMeshes()) {
        if (!ref || ref->text.empty() || ref->color.a <= 0.001f) continue;
        const engine::TextMesh& mesh = *ref;
        if (!Drawn(camera, mesh.gameObject())) continue;
        const engine::Transform& t = mesh.transform();
        const Vector3 origin = t.position();
        // A fixed box around the origin is tested before the layout, so text out of view costs no
        // layout work.
        const Vector3 lo = origin - Vector3::one() * 2, hi = origin + Vector3::one() * 2;
        if (!BoxInView(viewProjection, lo, hi)) continue;
        TextStyle style;
        // A font size of 0 stands for the default of 13.
        style.fontSize = static_cast<float>(mesh.fontSize == 0 ? 13 : mesh.fontSize);
        style.lineSpacing = mesh.lineSpacing;
        style.alignment = mesh.anchor;
        // The layout rectangle below is a single point that the anchor refers to, so there is no
        // width to wrap at and no height to cut at.
        style.wrap = false;
        style.truncate = false;
        textLayout_.Layout(mesh.text, engine::Rect(0, 0, 0, 0), style);
        // World units per font unit, as TextMesh::WorldSize measures it.
        const Vector3 scale = t.lossyScale();
        // A character size of 1 makes a font unit 0.1 world units, so text of size 13 has an em of
        // 1.3 before the object's scale.
        const float unit = mesh.characterSize / 10.0f;
        // Built on the camera's axes and not the object's rotation, so the text faces the viewer;
        // the object supplies position and scale.
        const Vector3 across = right * (unit * scale.x), upwards = up * (unit * scale.y);
        const Color c = mesh.color;
        auto vertex = [&](engine::Vector2 p, engine::Vector2 uv) {
            const Vector3 w = origin + across * p.x + upwards * p.y;
            textVertices_.push_back({w.x, w.y, w.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        };
        for (const PlacedGlyph& placed : textLayout_.glyphs()) {
            const AtlasGlyph* g = font_->Find(placed.codepoint);
            if (g == nullptr || !g->visible) continue;
            // Offset and size are given per unit of font size, while the pen position is already
            // in font units.
            const engine::Vector2 a = placed.pen + g->offset * style.fontSize;
            const engine::Vector2 b = placed.pen + (g->offset + g->size) * style.fontSize;
            vertex(a, g->uvMin), vertex({b.x, a.y}, {g->uvMax.x, g->uvMin.y}), vertex(b, g->uvMax);
            vertex(a, g->uvMin), vertex(b, g->uvMax), vertex({a.x, b.y}, {g->uvMin.x, g->uvMax.y});
        }
    }
    CollectWorldCanvases(engine);
    if (textVertices_.empty()) return;
    text_.Use();
    glUniformMatrix4fv(textViewProjection_, 1, GL_FALSE, viewProjection.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    textBuffer_.Fill(textVertices_.data(), textVertices_.size() * sizeof(ParticleVertex));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Glyph quads are mostly empty, so writing their depth would hide what is drawn behind them
    // later, such as particles.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::CollectWorldCanvases(engine::Engine& engine) {
    auto* ui = engine.FindSystem<engine::UiSystem>();
    if (ui == nullptr) return;
    // PushCanvasGraphic needs the size to place points in the world, so it is stored before the
    // walk.
    canvasSize_ = ui->canvasSize();
    ui->ForEachGraphicInDrawOrder([this](engine::Graphic& graphic, const engine::CanvasFrame& f) {
        PushCanvasGraphic(graphic, f);
    });
}

// Adds one graphic of a world-space canvas to textVertices_. It uses font_ unchecked, which is
// sound because DrawTexts returns early without a loaded font.
void SceneRenderer::PushCanvasGraphic(engine::Graphic& graphic, const engine::CanvasFrame& frame) {
    auto canvas = graphic.canvas();
    // A nested canvas follows its root, whose mode and transform count for the whole tree.
    if (canvas) canvas = canvas->rootCanvas();
    if (!canvas || canvas->isScreenSpace()) return;  // the UI pass draws those
    const Color c = graphic.effectiveColor();
    if (c.a <= 0.001f) return;
    const engine::Transform& t = canvas->transform();
    canvasPosition_ = t.position();
    canvasRotation_ = t.rotation();
    canvasScale_ = t.lossyScale();
    auto vertex = [&](engine::Vector2 canvasPoint, engine::Vector2 uv) {
        const Vector3 w = WorldCanvasPoint(canvasPosition_, canvasRotation_, canvasScale_,
                                           canvasPoint, canvasSize_);
        textVertices_.push_back({w.x, w.y, w.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    };
    if (auto* text = dynamic_cast<engine::Text*>(&graphic)) {
        const TextStyle style = TextStyle::Of(*text);
        textLayout_.Layout(text->text, frame.local, style);
        for (const PlacedGlyph& placed : textLayout_.glyphs()) {
            const AtlasGlyph* g = font_->Find(placed.codepoint);
            if (g == nullptr || !g->visible) continue;
            // Corners go from the graphic's own rectangle to the canvas here, and from the canvas
            // into the world in `vertex`.
            const engine::Vector2 a = frame.ToCanvas(placed.pen + g->offset * style.fontSize);
            const engine::Vector2 b =
                frame.ToCanvas(placed.pen + (g->offset + g->size) * style.fontSize);
            vertex(a, g->uvMin), vertex({b.x, a.y}, {g->uvMax.x, g->uvMin.y}), vertex(b, g->uvMax);
            vertex(a, g->uvMin), vertex(b, g->uvMax), vertex({a.x, b.y}, {g->uvMin.x, g->uvMax.y});
        }
        return;
    }
    FillSettings fill;
    if (auto* image = dynamic_cast<engine::Image*>(&graphic)) fill = FillSettings::Of(*image);
    const FillPolygon polygon = VisiblePolygon(frame.CanvasRect(), fill);
    // Filled shapes go through the text shader too, so this point of the atlas has to hold a
    // distance well above 0.5, where the shader gives full opacity.
    const engine::Vector2 uv = font_->solidUv();
    // Splits the polygon into a fan around its first corner, which suits convex shapes: five
    // corners give three triangles, fewer than three give none.
    for (int i = 1; i + 1 < polygon.count; ++i) {
        vertex(polygon.points[0], uv);
        vertex(polygon.points[static_cast<std::size_t>(i)], uv);
        vertex(polygon.points[static_cast<std::size_t>(i) + 1], uv);
    }
}

// Draws one camera's view into the framebuffer and viewport set by the caller. BeginFrame must
// have run in this frame. The lights are chosen first, because collecting the draws asks which of
// them reach each surface.
void SceneRenderer::DrawCamera(engine::Engine& engine, engine::Camera& camera, float aspect,
                               float fieldOfViewScale) {
    camera.aspect = aspect;
    Clear(camera);
    const engine::Transform& t = camera.transform();
    // A near plane of zero would break the perspective divide, and far must lie beyond near, so
    // both are kept apart by a small margin.
    const float nearPlane = std::max(camera.nearClipPlane, 1e-3f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane + 1e-2f);
    const Mat4 viewProjection =
        PerspectiveMatrix(std::clamp(camera.fieldOfView * fieldOfViewScale, 1.0f, 170.0f), aspect,
                          nearPlane, farPlane) *
        ViewMatrix(t.position(), t.rotation());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    const Vector3 eye = t.position();
    SetLights(engine, eye);
    // Also forgets the current variant, so that the first draw selects its program anew.
    ShareCameraUniforms(viewProjection, eye);
    // The shadow map stays on unit 1 for both lists, while DrawList goes back to unit 0 for the
    // surface textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    CollectDraws(camera, viewProjection);
    glCullFace(GL_BACK);
    // Matches the glDisable above; without it CullFor could take a state left over from the shadow
    // pass for the current one.
    cullState_ = 0;
    DrawList(false);
    DrawSky(camera);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are hidden by opaque ones through the depth test, but leave no depth,
    // so they do not block each other or the particles.
    glDepthMask(GL_FALSE);
    DrawList(true);
    // Text and particle quads are not wound for culling. cullState_ may be out of step from here
    // on, which the reset at the start of the next camera makes good.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawTexts(engine, camera, viewProjection);
    // Particles come last, so smoke in front of a text covers it; the texts leave no depth, so
    // particles behind one are also drawn over it.
    DrawParticles(engine, camera, viewProjection);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

}  // namespace app
