/*
 * Copies the back buffer of the current OpenGL context into memory and encodes it as a PNG.
 * SaveFramebuffer reads the pixels and makes them opaque, then WritePng checks their size, turns
 * the rows over and encodes them. Both report failure by returning false with a reason in `error`.
 */
#include "app/desktop/screenshot.h"

#include <epoxy/gl.h>

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace app {

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& pixels, std::string& error) {
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    // A negative width makes rowBytes wrap to a huge value, but the width test comes first and
    // returns before it is used.
    if (width <= 0 || height <= 0 || pixels.size() < rowBytes * static_cast<std::size_t>(height)) {
        error = "no picture to write";
        return false;
    }
    std::vector<unsigned char> topDown(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With a height of 3, output row 0 comes from input row 2, and output row 2 from input row
        // 0.
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(
                                               rowBytes * static_cast<std::size_t>(height - 1 - y));
        std::copy_n(
            from, rowBytes,
            topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)));
    }
    if (stbi_write_png(path.c_str(), width, height, 4, topDown.data(),
                       static_cast<int>(rowBytes)) == 0) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool SaveFramebuffer(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height) * 4);
    glFinish();
    // Call this before the buffers are swapped, since a swap leaves the back buffer's contents
    // undefined.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The window is opaque whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return WritePng(path, width, height, pixels, error);
}

}  // namespace app
