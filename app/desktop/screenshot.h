#pragma once
// Screenshots of the window: the default framebuffer read back and written as a PNG.

#include <string>
#include <vector>

namespace app {

// Writes RGBA pixels whose first row is the bottom of the image (as OpenGL reads them) to a PNG
// with the top row first. False with a reason when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& bottomUpRgba, std::string& error);

// Reads the current context's back buffer (width × height pixels) and writes it as a PNG.
bool SaveFramebuffer(const std::string& path, int width, int height, std::string& error);

}  // namespace app
