#include "platform/render/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

struct Writer {
    std::vector<std::uint8_t>* out;
    std::string message;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + size);
}

void FlushNothing(png_structp) {}

[[noreturn]] void OnWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    if (w) w->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image, const PngOptions& options) {
    std::vector<std::uint8_t> out;
    if (image.Empty()) return out;
    Writer w{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Rows for the RGB case are converted one at a time; the buffer lives outside the jump.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &w, WriteBytes, FlushNothing);
    png_set_error_fn(png, &w, OnWriteError, OnWarning);
    png_set_compression_level(png, options.level < 0 ? 0 : options.level > 9 ? 9 : options.level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()), 8,
                 options.dropAlpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* src = image.Row(y);
        if (options.dropAlpha) {
            for (int x = 0; x < image.Width(); ++x) std::memcpy(&row[static_cast<std::size_t>(x) * 3], src + x * 4, 3);
            png_write_row(png, row.data());
        } else {
            png_write_row(png, const_cast<png_bytep>(src));
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WritePngFile(const std::string& path, const Image& image, const PngOptions& options, std::string* error) {
    if (image.Empty()) return Fail(error, "empty image");
    auto bytes = EncodePng(image, options);
    if (bytes.empty()) return Fail(error, "cannot encode the picture");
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
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        Fail(error, "not a PNG file");
        return Image();
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        Fail(error, std::string("damaged PNG: ") + img.message);
        png_image_free(&img);
        return Image();
    }
    img.format = PNG_FORMAT_RGBA;
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        Fail(error, "unsupported PNG size");
        png_image_free(&img);
        return Image();
    }
    Image out(static_cast<int>(img.width), static_cast<int>(img.height));
    if (!png_image_finish_read(&img, nullptr, out.Data(), out.Pitch(), nullptr)) {
        Fail(error, std::string("damaged PNG: ") + img.message);
        png_image_free(&img);
        return Image();
    }
    if (error) error->clear();
    return out;
}

Image ReadPngFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open " + path);
        return Image();
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size(), error);
}

}  // namespace engine
