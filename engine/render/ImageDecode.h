#pragma once
// Decodes an image file in memory (PNG, JPEG, or anything stb_image reads) to RGBA8, rows
// top to bottom, straight alpha, into `out`. Eight-bit, non-interlaced PNGs (what the
// atlas tools write) are inflated and unfiltered row by row straight into `out`, so a
// decode holds one copy of the picture rather than two (a general decoder inflates the
// whole image, then converts it into a second buffer). Other files go through stb_image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

bool DecodeImageRGBA(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<std::uint8_t>& out,
                     std::string* error);
// The row-by-row path alone: false (and `out` in any state) when the file is not an
// eight-bit, non-interlaced PNG or is damaged in any way; DecodeImageRGBA then hands it to
// stb_image, which reports the error in its own words.
bool DecodePngByRows(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<std::uint8_t>& out);

}  // namespace engine
