/*
 * Turns RGBA pixels into a complete PNG byte stream in memory. Each row loses its alpha, is
 * filtered three ways and is stored behind its filter number in one buffer, which zlib then
 * compresses in a single call. Chunk frames the header, the compressed data and the end marker.
 * The output vector is cleared only after compression succeeds, so a failed call leaves its
 * contents alone.
 */
#include "engine/render/PngEncoder.h"

#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace engine {

namespace {
void Put32(std::vector<unsigned char>& v, unsigned long x) {
    v.push_back(static_cast<unsigned char>(x >> 24));
    v.push_back(static_cast<unsigned char>(x >> 16));
    v.push_back(static_cast<unsigned char>(x >> 8));
    v.push_back(static_cast<unsigned char>(x));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t len) {
    Put32(out, len);
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    const unsigned long crc = crc32(0, out.data() + start, static_cast<uInt>(len + 4));
    Put32(out, crc);
}
}  // namespace

bool EncodePngRgb(int w, int h, const unsigned char* rgba, std::vector<unsigned char>& out, std::string* error) {
    if (w <= 0 || h <= 0 || !rgba) {
        if (error) *error = "empty image";
        return false;
    }
    const size_t stride = static_cast<size_t>(w) * 3;
    // The extra byte per row holds the filter number: a row 2 pixels wide takes 1 + 6 = 7 bytes.
    std::vector<unsigned char> raw((stride + 1) * static_cast<size_t>(h));
    std::vector<unsigned char> rgb(stride), prev(stride, 0), cand[3];
    for (auto& c : cand) c.resize(stride);
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = rgba + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) std::memcpy(&rgb[static_cast<size_t>(x) * 3], src + static_cast<size_t>(x) * 4, 3);
        // Candidates: 0 none, 1 sub (left neighbour), 2 up (row above); keep the one whose
        // bytes, read as signed, sum smallest (the usual heuristic).
        long best = -1;
        int bestFilter = 0;
        for (int f = 0; f < 3; ++f) {
            long sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                const unsigned char pred = f == 0 ? 0 : (f == 1 ? (i >= 3 ? rgb[i - 3] : 0) : prev[i]);
                // Wraps modulo 256, which a decoder undoes by adding: 10 - 12 is stored as 254 and
                // counts as 2 in the sum.
                const auto v = static_cast<unsigned char>(rgb[i] - pred);
                cand[f][i] = v;
                sum += v < 128 ? v : 256 - v;
            }
            // Strictly less, so a tie keeps the lower filter number.
            if (best < 0 || sum < best) {
                best = sum;
                bestFilter = f;
            }
        }
        unsigned char* row = &raw[static_cast<size_t>(y) * (stride + 1)];
        row[0] = static_cast<unsigned char>(bestFilter);
        std::memcpy(row + 1, cand[bestFilter].data(), stride);
        // The unfiltered row becomes the reference for the next; the older pixels swapped into rgb
        // are overwritten in full.
        prev.swap(rgb);
        rgb.resize(stride);
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 3) != Z_OK) {
        if (error) *error = "zlib compression failed";
        return false;
    }
    out.clear();
    static const unsigned char sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.insert(out.end(), sig, sig + 8);
    std::vector<unsigned char> ihdr;
    Put32(ihdr, static_cast<unsigned long>(w));
    Put32(ihdr, static_cast<unsigned long>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", ihdr.data(), ihdr.size());
    // compress2 has lowered zlen from the buffer's capacity to the bytes written, so z's unused
    // tail stays out.
    Chunk(out, "IDAT", z.data(), zlen);
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

}  // namespace engine
