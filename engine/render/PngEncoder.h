#pragma once
// A PNG encoder for captures (render module internal): opaque RGB, a per-row filter chosen
// among none / sub / up, deflated by zlib at a fast level. Several times faster than
// stb_image_write's own compressor on 720 x 1560 frames, with smaller files.
#include <string>
#include <vector>

namespace engine {

// rgba: w * h * 4 bytes, rows top to bottom; alpha is dropped.
bool EncodePngRgb(int w, int h, const unsigned char* rgba, std::vector<unsigned char>& out, std::string* error);

}  // namespace engine
