/*
 * Owns the OpenGL objects for drawing: shader programs, indexed meshes, textures and a vertex
 * buffer refilled as needed. A name of 0 stands for nothing held, and destructors and mesh moves
 * rely on it. A mesh is uploaded first, then drawn by Draw, which binds its vertex array, or by
 * the Bound calls, which expect that array to be bound already. The GL context must be current
 * throughout, including when these objects are destroyed.
 */
#include "app/desktop/gl_resources.h"

#include <utility>
#include <vector>

namespace app {
namespace {

// Returns a shader the caller must delete, or 0 with the stage and the driver's log in error.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero and may be 0 without a log, so at least one
    // character is reserved.
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource,
                          std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        // No program holds the vertex shader yet, so it has to be deleted here.
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and lives on until the program lets go of it,
    // so this is fine before the link status is read.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    error = "shader link: " + log;
    glDeleteProgram(program_);
    program_ = 0;
    return false;
}

GpuMesh::~GpuMesh() {
    Release();
}

// Zeroing the source's names leaves its destructor nothing to delete, so each GL object keeps a
// single owner.
GpuMesh::GpuMesh(GpuMesh&& o) noexcept
    : vao_(std::exchange(o.vao_, 0)),
      vertexBuffer_(std::exchange(o.vertexBuffer_, 0)),
      indexBuffer_(std::exchange(o.indexBuffer_, 0)),
      indexCount_(std::exchange(o.indexCount_, 0)) {}

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
    // Without this test, moving a mesh onto itself would release its own buffers.
    if (this != &o) {
        Release();
        vao_ = std::exchange(o.vao_, 0);
        vertexBuffer_ = std::exchange(o.vertexBuffer_, 0);
        indexBuffer_ = std::exchange(o.indexBuffer_, 0);
        indexCount_ = std::exchange(o.indexCount_, 0);
    }
    return *this;
}

void GpuMesh::Release() {
    if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    // With the names back at 0, a second Release does nothing and Draw skips the mesh.
    vao_ = vertexBuffer_ = indexBuffer_ = 0;
    indexCount_ = 0;
}

void GpuMesh::Upload(const engine::Mesh& mesh) {
    Release();
    // Interleaved position, normal and texture coordinate; a mesh without normals gets the up
    // vector, one without coordinates (0, 0).
    std::vector<float> vertices;
    vertices.reserve(mesh.vertices.size() * 8);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        engine::Vector3 p = mesh.vertices[i];
        engine::Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : engine::Vector3::up();
        engine::Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : engine::Vector2{0, 0};
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    // Leftover indices that form no whole triangle are dropped, as are triangles naming a vertex
    // that doesn't exist: seven indices give at most two triangles. Ranges passed to
    // DrawBoundRange count in the filtered list.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        bool valid = true;
        for (std::size_t k = 0; k < 3; ++k)
            valid = valid && mesh.triangles[i + k] < mesh.vertices.size();
        if (valid)
            indices.insert(indices.end(), mesh.triangles.begin() + static_cast<std::ptrdiff_t>(i),
                           mesh.triangles.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer_);
    // The vertex array records this binding, so it must be bound at this point; drawing later
    // needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment. Position,
    // normal and texture coordinate sit at bytes 0, 12 and 24 of a 32-byte vertex, and shaders
    // must use locations 0, 1 and 2.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    // Unbinding keeps later element-buffer bindings from changing this mesh's vertex array.
    glBindVertexArray(0);
    indexCount_ = static_cast<GLsizei>(indices.size());
}

void GpuMesh::Draw() const {
    if (indexCount_ == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

// Saves rebinding when one mesh is drawn several times in a row; the caller must have its vertex
// array bound.
void GpuMesh::DrawBound() const {
    if (indexCount_ != 0) glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

// Both numbers count indices, not triangles, and a range past the end draws nothing. GL wants the
// start in bytes, so first = 6 becomes 24.
void GpuMesh::DrawBoundRange(std::uint32_t first, std::uint32_t count) const {
    if (count == 0 || first + count > static_cast<std::uint32_t>(indexCount_)) return;
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
}

Texture2D::~Texture2D() {
    if (id_ != 0) glDeleteTextures(1, &id_);
}

void Texture2D::Upload(int width, int height, const unsigned char* rgba, TextureUse use) {
    // The name is reused, so uploading again replaces the image and users of the id see the new
    // one.
    if (id_ == 0) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Must follow the upload of level 0, from which the smaller levels are made; both shrinking
    // filters below read them.
    glGenerateMipmap(GL_TEXTURE_2D);
    const bool picture = use == TextureUse::Picture;
    // A surface shrunk takes the nearest texel of the nearest mip level: at that size it looks
    // the same, and under software GL it is a good share of a frame cheaper than blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    picture ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps a picture's opposite edge from bleeding in at its border, while surfaces
    // tile.
    const GLint wrap = picture ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

StreamBuffer::~StreamBuffer() {
    if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// Has to run before Bind or Fill. Both objects stay bound afterwards, so attribute pointers set
// next refer to this buffer.
void StreamBuffer::Create() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    Bind();
}

void StreamBuffer::Bind() const {
    glBindVertexArray(vao_);
    // The vertex array does not store this binding, so Fill needs it set separately.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
}

void StreamBuffer::Fill(const void* data, std::size_t bytes) {
    Bind();
    // Doubling leaves room to grow: a 3000-byte fill that doesn't fit allocates 6000, and a later
    // 5000 reuses it. The buffer name stays the same, so recorded attribute pointers remain valid.
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace app
