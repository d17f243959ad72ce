/*
 * Checks PNG encoding and decoding, in memory and through files. Noise supplies repeatable pixels
 * for round trips and damage cases, while Chunk builds raw chunks by hand, so the decoder also
 * meets a palette image that the encoder did not write. A failed decode shows as an empty image.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include "platform/render/Png.h"

using namespace engine;

namespace {

// The same seed gives the same pixels. Red is in the top byte and alpha in the lowest; opaque
// forces alpha to 0xff, without which an image saved without alpha could not compare equal after
// decoding.
Image Noise(int w, int h, bool opaque, std::uint32_t seed) {
    Image img(w, h);
    std::uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Mix gradients and noise so every row filter gets used.
            std::uint32_t v = (x % 3 == 0) ? s : (std::uint32_t(x * 7) << 24 | std::uint32_t(y * 5) << 16 | 0x8000u | (s & 0xff));
            img.SetPixelRGBA(x, y, opaque ? (v | 0xff) : v);
        }
    return img;
}

// Lays out big-endian body length, four type letters, body, then a CRC-32 over type and body but
// not the length, hence the offset of 4. A 13-byte body starts with 0, 0, 0, 13.
std::vector<std::uint8_t> Chunk(const char* type, std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> c = {std::uint8_t(body.size() >> 24), std::uint8_t(body.size() >> 16),
                                   std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
    for (int i = 0; i < 4; ++i) c.push_back(std::uint8_t(type[i]));
    for (std::uint8_t b : body) c.push_back(b);
    uLong crc = crc32(0, c.data() + 4, uInt(body.size() + 4));
    for (int s = 24; s >= 0; s -= 8) c.push_back(std::uint8_t(crc >> s));
    return c;
}

}  // namespace

TEST(RenderPng, RoundTripsRgbaAndRgb) {
    for (bool dropAlpha : {false, true}) {
        Image src = Noise(37, 23, dropAlpha, 7);
        auto bytes = EncodePng(src, {.dropAlpha = dropAlpha});
        std::string err;
        Image back = DecodePng(bytes.data(), bytes.size(), &err);
        EXPECT_EQ(err, "");
        EXPECT_TRUE(back == src) << "dropAlpha=" << dropAlpha;
    }
}

TEST(RenderPng, WritesWellFormedChunks) {
    Image src(2, 1, Color{1, 0, 0, 1});
    auto bytes = EncodePng(src);
    // The signature takes 8 bytes and the IHDR chunk 25 (4 length, 4 type, 13 body, 4 checksum),
    // 33 in all; the type letters sit at bytes 12 to 15.
    ASSERT_GT(bytes.size(), 33u);
    // Header chunk first, IEND last with its fixed checksum AE 42 60 82.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    std::vector<std::uint8_t> tail(bytes.end() - 12, bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
    // A flat 1080p screenshot must compress to a small file, not 8 MB of stored blocks.
    Image flat(1920, 1080, Color{0.9f, 0.5f, 0.2f, 1});
    EXPECT_LT(EncodePng(flat, {.dropAlpha = true}).size(), 40000u);
}

TEST(RenderPng, ReadsPaletteWithTransparency) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto add = [&](const std::vector<std::uint8_t>& c) { png.insert(png.end(), c.begin(), c.end()); };
    add(Chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0}));
    add(Chunk("PLTE", {255, 0, 0, 0, 0, 255}));
    // One alpha for two palette entries: entry 0 gets 128, entry 1 has none and must decode as
    // opaque.
    add(Chunk("tRNS", {128}));
    // Filter byte 0, then palette indices 0 and 1.
    std::vector<std::uint8_t> raw = {0, 0, 1};
    uLongf zn = compressBound(3);
    std::vector<std::uint8_t> z(zn);
    compress(z.data(), &zn, raw.data(), 3);
    // compress has replaced the capacity in zn with the real size; unused bytes must not enter the
    // chunk.
    z.resize(zn);
    add(Chunk("IDAT", z));
    add(Chunk("IEND", {}));
    std::string err;
    Image img = DecodePng(png.data(), png.size(), &err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(img.PixelRGBA(0, 0), 0xff000080u);
    EXPECT_EQ(img.PixelRGBA(1, 0), 0x0000ffffu);
}

TEST(RenderPng, RejectsDamagedFilesWithAReason) {
    auto good = EncodePng(Noise(8, 8, false, 3));
    struct Case { const char* name; std::vector<std::uint8_t> bytes; const char* error; };
    auto flipped = good;
    flipped[40] ^= 0x55;  // inside IDAT: the checksum catches it
    // Cutting at 50 stays in range: signature, IHDR and the framing of IDAT and IEND alone come to
    // 57 bytes.
    std::vector<Case> cases = {
        {"empty", {}, "not a PNG file"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 50), "damaged PNG: "},
        {"bit flip", flipped, "damaged PNG: "},
    };
    for (auto& c : cases) {
        std::string err;
        Image img = DecodePng(c.bytes.data(), c.bytes.size(), &err);
        EXPECT_TRUE(img.Empty()) << c.name;
        // rfind at position 0 tests for a prefix, so the detail after the colon may vary.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.name << ": " << err;
    }
}

TEST(RenderPng, FileWriteReplacesWholeAndReadsBack) {
    auto dir = std::filesystem::temp_directory_path() / ("slumride-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    Image src = Noise(16, 9, false, 11);
    std::string err;
    ASSERT_TRUE(WritePngFile(path, src, {}, &err)) << err;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_TRUE(ReadPngFile(path, &err) == src);
    EXPECT_FALSE(WritePngFile((dir / "missing" / "x.png").string(), src, {}, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(ReadPngFile((dir / "none.png").string(), &err).Empty());
    std::filesystem::remove_all(dir);
}
