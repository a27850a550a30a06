/*
 * Turns compressed image bytes into tightly packed RGBA, 8 bits per channel. DecodeImageRGBA()
 * first tries a PNG path that inflates one row at a time straight into the result, so the whole
 * filtered image is never held beside it. That path handles 8-bit, non-interlaced PNGs and returns
 * false for anything else, and the general stb_image decoder then starts again from the same
 * bytes. A false result from the first path therefore means "not handled here" as much as
 * "damaged".
 */
#include "engine/render/ImageDecode.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <stb_image.h>
#include <zlib.h>

namespace engine {

namespace {

// Each byte is widened to 32 unsigned bits before shifting; as an int, a first byte of 128 or more
// would shift into the sign bit.
std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Picks whichever of left, above and upper-left is closest to a + b - c. For 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and 20 is returned. Ties go to a, then b; encoders
// rely on that same order.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Ends the zlib stream on every return path of the decoder. `open` also tells whether image data
// has begun.
struct Inflater {
    z_stream z{};
    bool open = false;
    ~Inflater() {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

// Sets width and height only on success; after a failure `out` may hold part of an image.
bool DecodePngByRows(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<std::uint8_t>& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 25 is the size of a whole IHDR chunk: 13 data bytes plus 12 for length, type and checksum.
    if (size < 8 + 25 || std::memcmp(bytes, kSignature, 8) != 0) return false;
    size_t pos = 8;
    std::uint32_t w = 0, h = 0;
    int colourType = -1, channels = 0;
    std::array<std::uint8_t, 256 * 4> palette{};
    size_t paletteSize = 0;
    std::vector<std::uint8_t> row, previous;
    size_t rowBytes = 0, rowFill = 0;
    std::uint32_t rowsDone = 0;
    Inflater inflater;
    bool streamEnded = false;

    // Undoes the row's filter in place, then expands its pixels to RGBA in `out`. Byte 0 of a row
    // is the filter type, so pixel data starts at 1. Fails on an unknown filter or a palette index
    // out of range.
    auto emitRow = [&]() -> bool {
        std::uint8_t* cur = row.data() + 1;
        const std::uint8_t* prev = previous.data() + 1;
        const size_t n = rowBytes - 1;
        const size_t bpp = static_cast<size_t>(channels);
        switch (row[0]) {
            case 0:
                break;
            case 1:
                // Starts at the second pixel because the first has no left neighbour, which counts
                // as zero. Sums wrap modulo 256, as the filters require.
                for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + cur[i - bpp]);
                break;
            case 2:
                for (size_t i = 0; i < n; ++i) cur[i] = static_cast<std::uint8_t>(cur[i] + prev[i]);
                break;
            case 3:
                for (size_t i = 0; i < n; ++i) {
                    const int left = i >= bpp ? cur[i - bpp] : 0;
                    // The average is taken in int, so it does not wrap: 200 and 100 give 150.
                    cur[i] = static_cast<std::uint8_t>(cur[i] + ((left + prev[i]) >> 1));
                }
                break;
            case 4:
                for (size_t i = 0; i < n; ++i) {
                    const int left = i >= bpp ? cur[i - bpp] : 0;
                    const int upLeft = i >= bpp ? prev[i - bpp] : 0;
                    cur[i] = static_cast<std::uint8_t>(cur[i] + Paeth(left, prev[i], upLeft));
                }
                break;
            default:
                return false;
        }
        std::uint8_t* dst = out.data() + static_cast<size_t>(rowsDone) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x, dst += 4) {
            const std::uint8_t* s = cur + static_cast<size_t>(x) * bpp;
            switch (colourType) {
                case 0:
                    dst[0] = dst[1] = dst[2] = s[0], dst[3] = 255;
                    break;
                case 2:
                    dst[0] = s[0], dst[1] = s[1], dst[2] = s[2], dst[3] = 255;
                    break;
                case 3:
                    if (s[0] >= paletteSize) return false;
                    std::memcpy(dst, &palette[static_cast<size_t>(s[0]) * 4], 4);
                    break;
                case 4:
                    dst[0] = dst[1] = dst[2] = s[0], dst[3] = s[1];
                    break;
                default:
                    std::memcpy(dst, s, 4);
                    break;
            }
        }
        // The unfiltered row becomes the reference for the next one. The other buffer's old bytes
        // do no harm, as a row is filled completely before it is emitted.
        std::swap(row, previous);
        ++rowsDone;
        return true;
    };

    bool first = true;
    // 12 bytes are the length, type and checksum fields around a chunk's data. This condition also
    // keeps the subtraction in the length check below from wrapping.
    while (pos + 12 <= size) {
        const std::uint32_t length = BigEndian32(bytes + pos);
        const unsigned char* type = bytes + pos + 4;
        if (length > size - pos - 12) return false;
        const unsigned char* data = bytes + pos + 8;
        pos += 12 + static_cast<size_t>(length);
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
            first = false;
            w = BigEndian32(data);
            h = BigEndian32(data + 4);
            const int depth = data[8];
            colourType = data[9];
            // Compression, filter method and interlacing: only the plain forms take this path.
            if (depth != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
            switch (colourType) {
                case 0:
                    channels = 1;
                    break;
                case 2:
                    channels = 3;
                    break;
                case 3:
                    channels = 1;
                    break;
                case 4:
                    channels = 2;
                    break;
                case 6:
                    channels = 4;
                    break;
                default:
                    return false;
            }
            // The limit keeps the output to at most 16384 x 16384 x 4 bytes, which is 1 GiB.
            if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
            // One filter byte precedes the pixels: an RGB row 100 pixels wide takes 301 bytes.
            rowBytes = 1 + static_cast<size_t>(w) * static_cast<size_t>(channels);
            continue;
        }
        if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length % 3 != 0 || length / 3 > 256 || length == 0) return false;
            paletteSize = length / 3;
            for (size_t i = 0; i < paletteSize; ++i) {
                palette[i * 4] = data[i * 3];
                palette[i * 4 + 1] = data[i * 3 + 1];
                palette[i * 4 + 2] = data[i * 3 + 2];
                palette[i * 4 + 3] = 255;
            }
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            // A transparent colour key of a grey or RGB image: left to the general decoder.
            if (colourType != 3 || length > paletteSize || inflater.open) return false;
            // The chunk may list fewer entries than the palette; the rest keep the opaque 255 set
            // by PLTE.
            for (size_t i = 0; i < length; ++i) palette[i * 4 + 3] = data[i];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (colourType == 3 && paletteSize == 0) return false;
            if (!inflater.open) {
                if (inflateInit(&inflater.z) != Z_OK) return false;
                inflater.open = true;
                // The old buffer is released before the new one is allocated, so the two do not
                // exist together.
                out.clear();
                out.shrink_to_fit();
                out.resize(static_cast<size_t>(w) * h * 4);
                row.assign(rowBytes, 0);
                // The row above the first one counts as all zeros for the filters.
                previous.assign(rowBytes, 0);
            }
            if (streamEnded) continue;  // trailing data after the stream's end is ignored
            // zlib's input pointer may be declared non-const, but inflate() only reads through it.
            inflater.z.next_in = const_cast<Bytef*>(data);
            inflater.z.avail_in = length;
            std::uint8_t spare = 0;
            while (!streamEnded) {
                // Once every row is in, any further output means the data runs past the image.
                const bool full = rowsDone >= h;
                // rowFill survives from one IDAT chunk to the next, because a chunk may end in the
                // middle of a row. After the last row zlib still has to reach the end of its
                // stream, so it is given one spare byte that must stay unused.
                inflater.z.next_out = full ? &spare : row.data() + rowFill;
                inflater.z.avail_out = full ? 1u : static_cast<uInt>(rowBytes - rowFill);
                const int r = inflate(&inflater.z, Z_NO_FLUSH);
                if (r == Z_STREAM_END)
                    streamEnded = true;
                else if (r == Z_BUF_ERROR)
                    break;  // wants the next chunk's input
                else if (r != Z_OK)
                    return false;
                if (full) {
                    if (inflater.z.avail_out == 0) return false;
                } else {
                    rowFill = rowBytes - inflater.z.avail_out;
                    if (rowFill == rowBytes) {
                        if (!emitRow()) return false;
                        rowFill = 0;
                        continue;  // zlib may hold more output for the same input
                    }
                }
                if (inflater.z.avail_in == 0) break;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (!(type[0] & 0x20)) {
            // Bit 0x20 makes the first letter lowercase, which marks a chunk as optional, such as
            // tEXt; those are passed over.
            return false;  // an unknown critical chunk
        }
    }
    // Success depends on the number of finished rows, so an image cut off before its last row is
    // refused.
    if (!inflater.open || rowsDone != h) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool DecodeImageRGBA(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<std::uint8_t>& out,
                     std::string* error) {
    if (bytes && DecodePngByRows(bytes, size, width, height, out)) return true;
    // Drops whatever the row decoder left behind and frees its memory before stb_image allocates
    // its own.
    out.clear();
    out.shrink_to_fit();
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image convert grey and RGB images itself; n receives the
    // file's own channel count and is not used.
    unsigned char* px = bytes ? stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4) : nullptr;
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image";
        return false;
    }
    // The same size limit as in the row decoder, so both paths accept the same dimensions.
    if (w > 16384 || h > 16384) {
        stbi_image_free(px);
        if (error) *error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    out.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    width = w;
    height = h;
    return true;
}

}  // namespace engine
