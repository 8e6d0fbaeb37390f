#pragma once
// Small owners of OpenGL objects: shader programs, meshes on the GPU and streamed vertex
// buffers. Each frees its objects when it goes; all need a current GL context.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/mesh.h"

namespace app {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the driver's message in `error`.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void Use() const { glUseProgram(program_); }

  private:
    GLuint program_ = 0;
};

// One mesh uploaded once: positions and normals, indexed triangles.
class GpuMesh {
  public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const engine::Mesh& mesh);
    void Draw() const;
    // Binds the mesh's vertex array; DrawBound then draws it again without rebinding.
    void Bind() const { glBindVertexArray(vao_); }
    void DrawBound() const;
    // Draws `count` indices from `first` of the bound mesh.
    void DrawBoundRange(std::uint32_t first, std::uint32_t count) const;
    bool empty() const { return indexCount_ == 0; }

  private:
    void Release();
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLsizei indexCount_ = 0;
};

// How a texture is sampled: a surface repeats and is shrunk cheaply; a picture stops at its
// edges and is shrunk smoothly (it is drawn small, and only a few of them).
enum class TextureUse { Surface, Picture };

// A mipmapped RGBA texture.
class Texture2D {
  public:
    Texture2D() = default;
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    void Upload(int width, int height, const unsigned char* rgba,
                TextureUse use = TextureUse::Surface);
    GLuint id() const { return id_; }

  private:
    GLuint id_ = 0;
};

// A vertex buffer refilled every frame; its layout is set up once by the caller.
class StreamBuffer {
  public:
    StreamBuffer() = default;
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create();
    // Binds the vertex array and buffer (for attribute setup and drawing).
    void Bind() const;
    // Uploads the bytes, growing the buffer when they do not fit.
    void Fill(const void* data, std::size_t bytes);

  private:
    GLuint vao_ = 0, buffer_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace app
