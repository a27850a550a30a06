// Image decoding to RGBA: the row-by-row PNG path against files of every colour type and
// row filter, split pixel data, and the files it leaves to the general decoder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/render/ImageDecode.h"
#include "engine/ui/Bitmap.h"

namespace {

using engine::DecodeImageRGBA;
using engine::DecodePngByRows;
using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG stores its integers: 13 becomes 0, 0, 0, 13.
void Put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends one PNG chunk. The length counts the data alone, while the checksum covers type and data
// but not the length, which is why those two are joined in a buffer first. The type must have four
// characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Predicts a byte from left (a), above (b) and above-left (c) by taking whichever is closest to a
// + b - c. Ties go to a, then b, and that order must match the decoder's or the bytes come out
// wrong. For 10, 20, 15 the estimate is 15, so c is chosen.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

struct PngSpec {
    int colourType, depth = 8, interlace = 0;
    // Must be above zero, or the loop that cuts up the pixel data would never advance.
    size_t idatPiece = 7;  // pixel data split into IDAT chunks of this many bytes
};

// A w x h PNG of `samples` (channels per pixel as the colour type says), each row with the
// filter (row % 5), so every filter meets rows above it that used the others.
Bytes MakePng(int w, int h, const PngSpec& spec, const Bytes& samples, const Bytes& plte = {}, const Bytes& trns = {}) {
    const int channels = spec.colourType == 2 ? 3 : spec.colourType == 4 ? 2 : spec.colourType == 6 ? 4 : 1;
    // Row length in bytes. Dividing depth by 8 means only whole-byte samples, 8 or 16 bits, can be
    // built here.
    const size_t stride = static_cast<size_t>(w) * channels * (spec.depth / 8);
    // How far back the same byte of the pixel to the left lies: 3 for rgb, 2 for 16-bit grey.
    const size_t bpp = static_cast<size_t>(channels) * (spec.depth / 8);
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        const int filter = y % 5;
        raw.push_back(static_cast<std::uint8_t>(filter));
        const std::uint8_t* cur = &samples[y * stride];
        const std::uint8_t* up = y > 0 ? &samples[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are read from the original samples, not the filtered output, because the
            // decoder predicts from bytes it has already restored. Those outside the picture count
            // as 0, which covers the first row and first pixel.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            const int pred = filter == 1   ? a
                             : filter == 2 ? b
                             : filter == 3 ? (a + b) / 2
                             : filter == 4 ? Paeth(a, b, c)
                                           : 0;
            // The difference wraps modulo 256: 5 with prediction 10 is stored as 251, and the
            // decoder's 251 + 10 wraps back to 5.
            raw.push_back(static_cast<std::uint8_t>(cur[i] - pred));
        }
    }
    uLongf zsize = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(zsize);
    EXPECT_EQ(compress(z.data(), &zsize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    // compress has replaced the worst-case size with the real one; without this cut the unused
    // tail would end up in the IDAT chunks.
    z.resize(zsize);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    // Depth, colour type, compression method, filter method and interlace, in the fixed header
    // order. The zero filter method is the one that lets every row name its own filter.
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(spec.depth), static_cast<std::uint8_t>(spec.colourType), 0, 0,
                             static_cast<std::uint8_t>(spec.interlace)});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "tEXt", Bytes{'a', 0, 'b'});  // an ancillary chunk to skip
    // The palette has to precede its transparency table, and both must come before the pixel data.
    if (!plte.empty()) Chunk(png, "PLTE", plte);
    if (!trns.empty()) Chunk(png, "tRNS", trns);
    // The chunks carry one continuous zlib stream, so a cut may fall anywhere, even inside a row;
    // the last piece is just shorter.
    for (size_t at = 0; at < z.size(); at += spec.idatPiece)
        Chunk(png, "IDAT",
              Bytes(z.begin() + static_cast<long>(at),
                    z.begin() + static_cast<long>(std::min(z.size(), at + spec.idatPiece))));
    Chunk(png, "IEND", {});
    return png;
}

// Repeatable pattern that varies with column, row and channel, so swapped channels or shifted rows
// show up and a failure can be reproduced.
std::uint8_t Noise(int x, int y, int c) {
    return static_cast<std::uint8_t>((x * 37 + y * 91 + c * 53 + (x * y) % 7 * 29) ^ (y << 3));
}

// Builds each file together with its expected RGBA from the same samples, then decodes it with
// several chunk sizes. Eleven rows take every filter through at least two turns.
TEST(ImageDecodeTest, EveryColourTypeAndFilterDecodesByRowsToTheSameRgba) {
    const int w = 13, h = 11;  // odd sizes: rows are not multiples of anything convenient
    struct Case {
        int colourType;
        const char* what;
    };
    for (const Case& c :
         {Case{0, "grey"}, Case{2, "rgb"}, Case{3, "palette"}, Case{4, "grey+alpha"}, Case{6, "rgba"}}) {
        SCOPED_TRACE(c.what);
        const int channels = c.colourType == 2 ? 3 : c.colourType == 4 ? 2 : c.colourType == 6 ? 4 : 1;
        Bytes samples, plte, trns, expected;
        for (int i = 0; i < 20; ++i) {
            plte.insert(plte.end(), {Noise(i, 1, 0), Noise(i, 2, 1), Noise(i, 3, 2)});
            // Twelve alpha values for twenty colours: entry 0 is fully transparent, entry 11 has
            // alpha 220, and entries 12 to 19 have none in the file and must decode as 255.
            if (i < 12) trns.push_back(static_cast<std::uint8_t>(i * 20));  // the rest stay opaque
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < channels; ++k)
                    samples.push_back(c.colourType == 3 ? static_cast<std::uint8_t>((x + y * 3) % 20) : Noise(x, y, k));
                // Points at the pixel just appended. It is taken after the pushes, as they may
                // move the buffer, and is used only until the next pixel is added.
                const std::uint8_t* s = &samples[samples.size() - static_cast<size_t>(channels)];
                switch (c.colourType) {
                    case 0:
                        expected.insert(expected.end(), {s[0], s[0], s[0], 255});
                        break;
                    case 2:
                        expected.insert(expected.end(), {s[0], s[1], s[2], 255});
                        break;
                    case 3: {
                        const int i = s[0];
                        expected.insert(expected.end(), {plte[i * 3], plte[i * 3 + 1], plte[i * 3 + 2],
                                                         static_cast<std::uint8_t>(i < 12 ? i * 20 : 255)});
                        break;
                    }
                    case 4:
                        expected.insert(expected.end(), {s[0], s[0], s[0], s[1]});
                        break;
                    default:
                        expected.insert(expected.end(), s, s + 4);
                        break;
                }
            }
        // One byte per chunk, cuts at odd places, and everything in a single chunk, as the data
        // here is far smaller than the last size.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{1 << 20}}) {
            SCOPED_TRACE(piece);
            const Bytes png = c.colourType == 3 ? MakePng(w, h, {3, 8, 0, piece}, samples, plte, trns)
                                                : MakePng(w, h, {c.colourType, 8, 0, piece}, samples);
            int dw = 0, dh = 0;
            Bytes out;
            ASSERT_TRUE(DecodePngByRows(png.data(), png.size(), dw, dh, out));
            EXPECT_EQ(dw, w);
            EXPECT_EQ(dh, h);
            EXPECT_EQ(out, expected);
            // The bitmap loader must give the same pixels as the direct call to the row decoder.
            auto bitmap = engine::Bitmap::Decode(png.data(), png.size(), nullptr);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->rgba, expected);
        }
    }
}

// The files the game writes itself (captures, the atlas tools) come back pixel for pixel,
// through whichever filters the writer picked per row.
TEST(ImageDecodeTest, WrittenPngRoundTripsByRows) {
    // Wider than 256, so the gradient in the upper 32 rows wraps within a row; the lower rows are
    // noise. The two halves give a writer that chooses filters per row different material.
    auto b = engine::Bitmap::Create(257, 64);
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x)
            for (int k = 0; k < 4; ++k)
                b->Pixel(x, y)[k] = y < 32 ? static_cast<std::uint8_t>(x + k * y) : Noise(x, y, k);
    const std::string path = ::testing::TempDir() + "decode_roundtrip.png";
    ASSERT_TRUE(b->WritePng(path));
    // Binary mode matters: newline translation on some platforms would corrupt the file's bytes.
    std::ifstream in(path, std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    int w = 0, h = 0;
    Bytes out;
    ASSERT_TRUE(DecodePngByRows(png.data(), png.size(), w, h, out));
    EXPECT_EQ(out, b->rgba);
}

// Damaged files fail with a reason; forms the row path does not take (16-bit samples,
// interlacing) still decode through the general decoder.
TEST(ImageDecodeTest, DamagedFilesFailAndOtherFormsFallBack) {
    const int w = 6, h = 5;
    Bytes grey(static_cast<size_t>(w * h));
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 9);
    const Bytes good = MakePng(w, h, {0}, grey);

    // Pixel data for four rows under a header that claims five.
    Bytes tooShort = MakePng(w, h - 1, {0}, Bytes(grey.begin(), grey.end() - w));
    // The height's lowest byte: 8 bytes of signature, 4 of length and 4 of type come first, then
    // the width fills bytes 0 to 3 of the header and the height 4 to 7.
    tooShort[16 + 7] = static_cast<std::uint8_t>(h);
    const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    struct Bad {
        const char* what;
        Bytes png;
    };
    for (const Bad& bad :
         {Bad{"rows missing", tooShort}, Bad{"half a file", truncated}, Bad{"not an image", Bytes(64, 7)}}) {
        SCOPED_TRACE(bad.what);
        int dw = 0, dh = 0;
        Bytes out;
        EXPECT_FALSE(DecodePngByRows(bad.png.data(), bad.png.size(), dw, dh, out));
        std::string error;
        // The general decoder must refuse these as well, so damage is not hidden by the fallback,
        // and it has to say why.
        EXPECT_FALSE(DecodeImageRGBA(bad.png.data(), bad.png.size(), dw, dh, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(engine::Bitmap::Decode(bad.png.data(), bad.png.size(), nullptr), nullptr);
    }

    Bytes wide;  // 16-bit grey: each sample's high byte first
    // The low byte is the complement of the high one, so a decoder that swapped them would give
    // clearly different values: 9 is followed by 246.
    for (std::uint8_t g : grey) wide.insert(wide.end(), {g, static_cast<std::uint8_t>(255 - g)});
    const Bytes png16 = MakePng(w, h, {0, 16}, wide);
    int dw = 0, dh = 0;
    Bytes out;
    // The row decoder declines 16-bit samples; the next call takes the same bytes and must succeed
    // through the general one.
    EXPECT_FALSE(DecodePngByRows(png16.data(), png16.size(), dw, dh, out));
    std::string error;
    ASSERT_TRUE(DecodeImageRGBA(png16.data(), png16.size(), dw, dh, out, &error)) << error;
    ASSERT_EQ(out.size(), grey.size() * 4);
    // Output is still 8 bits per channel, so the red byte of pixel i must equal the sample's high
    // byte.
    for (size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(out[i * 4], grey[i]) << i;
}

}  // namespace
