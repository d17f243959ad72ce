#include "platform/render/Png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
    PutU32(out, std::uint32_t(size));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, uInt(size + 4));
    PutU32(out, std::uint32_t(crc));
}

int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Applies filter `type` to one row; prev is the previous unfiltered row (zeros for the first).
void FilterRow(int type, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, int bpp, std::uint8_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        int a = i >= std::size_t(bpp) ? row[i - bpp] : 0, b = prev[i], c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
        int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? Paeth(a, b, c) : 0;
        out[i] = std::uint8_t(row[i] - pred);
    }
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image, const PngOptions& options) {
    const int w = image.Width(), h = image.Height(), bpp = options.dropAlpha ? 3 : 4;
    const std::size_t rowBytes = std::size_t(w) * bpp;
    // Each row is filtered with whichever filter gives the smallest sum of magnitudes: the usual
    // cheap heuristic that makes flat UI pictures compress well.
    std::vector<std::uint8_t> raw((rowBytes + 1) * h);
    std::vector<std::uint8_t> cur(rowBytes), prev(rowBytes, 0), trial(rowBytes), best(rowBytes);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = image.Row(y);
        if (bpp == 4) {
            std::memcpy(cur.data(), src, rowBytes);
        } else {
            for (int x = 0; x < w; ++x) std::memcpy(&cur[std::size_t(x) * 3], src + x * 4, 3);
        }
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            FilterRow(type, cur.data(), prev.data(), rowBytes, bpp, trial.data());
            long score = 0;
            for (std::uint8_t v : trial) score += v < 128 ? v : 256 - v;
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best.swap(trial);
            }
        }
        std::uint8_t* dst = &raw[(rowBytes + 1) * y];
        dst[0] = std::uint8_t(bestType);
        std::memcpy(dst + 1, best.data(), rowBytes);
        prev.swap(cur);
    }
    uLongf zsize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> z(zsize);
    compress2(z.data(), &zsize, raw.data(), uLong(raw.size()), options.level < 0 ? 6 : options.level > 9 ? 9 : options.level);
    z.resize(zsize);

    std::vector<std::uint8_t> out(kSignature, kSignature + 8);
    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, std::uint32_t(w));
    PutU32(ihdr, std::uint32_t(h));
    ihdr.insert(ihdr.end(), {8, std::uint8_t(bpp == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(out, "IDAT", z.data(), z.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePngFile(const std::string& path, const Image& image, const PngOptions& options, std::string* error) {
    if (image.Empty()) return Fail(error, "empty image");
    auto bytes = EncodePng(image, options);
    // Written beside the target and renamed, so a crash never leaves half a picture under the name.
    std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return Fail(error, "cannot open file for writing");
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return Fail(error, "cannot write file");
    }
    return true;
}

Image DecodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
    auto fail = [&](const char* why) {
        Fail(error, why);
        return Image();
    };
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return fail("not a PNG file");
    std::size_t pos = 8;
    std::uint32_t w = 0, h = 0;
    int depth = 0, colorType = -1;
    std::vector<std::uint8_t> idat, palette, paletteAlpha;
    bool sawEnd = false;
    while (pos + 12 <= size && !sawEnd) {
        std::uint32_t len = GetU32(data + pos);
        if (len > size - pos - 12) return fail("truncated chunk");
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = type + 4;
        if (uint32_t(crc32(0L, type, len + 4)) != GetU32(body + len)) return fail("chunk checksum mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return fail("bad header");
            w = GetU32(body);
            h = GetU32(body + 4);
            depth = body[8];
            colorType = body[9];
            if (body[10] != 0 || body[11] != 0) return fail("unknown compression or filter method");
            if (body[12] != 0) return fail("interlaced PNG is not supported");
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            palette.assign(body, body + len);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            paletteAlpha.assign(body, body + len);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.insert(idat.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
        } else if (!(type[0] & 0x20)) {
            return fail("unknown critical chunk");
        }
        pos += 12 + len;
    }
    if (colorType < 0) return fail("missing header");
    if (!sawEnd) return fail("missing end chunk");
    if (depth != 8) return fail("only 8-bit PNG is supported");
    int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 6 ? 4 : 0;
    if (!channels) return fail("unknown colour type");
    if (colorType == 3 && palette.empty()) return fail("palette missing");
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return fail("unsupported size");

    const std::size_t rowBytes = std::size_t(w) * channels;
    std::vector<std::uint8_t> raw((rowBytes + 1) * h);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail("inflate failed");
    zs.next_in = idat.data();
    zs.avail_in = uInt(idat.size());
    zs.next_out = raw.data();
    zs.avail_out = uInt(raw.size());
    int zr = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (zr != Z_STREAM_END || zs.avail_out != 0) return fail("corrupt image data");

    Image img(static_cast<int>(w), static_cast<int>(h));
    std::vector<std::uint8_t> prev(rowBytes, 0), cur(rowBytes);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = &raw[(rowBytes + 1) * y];
        int type = src[0];
        if (type > 4) return fail("bad row filter");
        for (std::size_t i = 0; i < rowBytes; ++i) {
            int a = i >= std::size_t(channels) ? cur[i - channels] : 0, b = prev[i];
            int c = i >= std::size_t(channels) ? prev[i - channels] : 0;
            int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? Paeth(a, b, c) : 0;
            cur[i] = std::uint8_t(src[1 + i] + pred);
        }
        std::uint8_t* dst = img.Row(int(y));
        for (std::uint32_t x = 0; x < w; ++x, dst += 4) {
            const std::uint8_t* p = &cur[std::size_t(x) * channels];
            switch (colorType) {
            case 0: dst[0] = dst[1] = dst[2] = p[0]; dst[3] = 255; break;
            case 4: dst[0] = dst[1] = dst[2] = p[0]; dst[3] = p[1]; break;
            case 2: std::memcpy(dst, p, 3); dst[3] = 255; break;
            case 6: std::memcpy(dst, p, 4); break;
            case 3: {
                std::size_t i = p[0];
                if (i * 3 + 2 >= palette.size()) return fail("palette index out of range");
                std::memcpy(dst, &palette[i * 3], 3);
                dst[3] = i < paletteAlpha.size() ? paletteAlpha[i] : 255;
                break;
            }
            }
        }
        prev.swap(cur);
    }
    return img;
}

Image ReadPngFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open file");
        return Image();
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size(), error);
}

}  // namespace engine
