/*
 * Encodes images to PNG in memory and decodes them back, with libpng reading and writing through
 * callbacks on plain byte buffers. The file functions wrap these two with disk access. libpng
 * reports errors by jumping, so the encoder and decoder each set a landing point with setjmp, and
 * the error callbacks jump there instead of returning. Each landing point frees the libpng structs
 * and returns an empty result.
 */
#include "platform/render/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

struct Writer {
    std::vector<std::uint8_t>* out;
    std::string message;
};

// libpng hands over the stream in pieces, in order, so appending them yields the finished file.
void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + size);
}

// Output goes to memory, so there is nothing to flush. A null callback would make libpng use its
// stdio flush on the Writer pointer.
void FlushNothing(png_structp) {}

// libpng requires that an error handler does not return; the jump lands in EncodePng's setjmp
// branch.
[[noreturn]] void OnWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    if (w) w->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to stderr.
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
    // setjmp returns 0 when first called and non-zero after a jump. Bytes written so far are
    // dropped, so callers see either a complete PNG or an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &w, WriteBytes, FlushNothing);
    png_set_error_fn(png, &w, OnWriteError, OnWarning);
    // Out-of-range levels are clamped: -1 becomes 0 and 12 becomes 9.
    png_set_compression_level(png, options.level < 0 ? 0 : options.level > 9 ? 9 : options.level);
    if (options.fastFilters) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()), 8,
                 options.dropAlpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* src = image.Row(y);
        if (options.dropAlpha) {
            // Copies R, G and B and skips alpha: pixel 2 takes source bytes 8..10 into row bytes
            // 6..8.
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
    // fclose comes first in the expression so the file is closed even after a short write. It also
    // flushes buffered bytes, so its failure counts as a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return Fail(error, "cannot write file");
    }
    return true;
}

namespace {

// Borrows the caller's bytes, which must outlive the decode. pos never passes size.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::string message;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids overflow in pos + n; the subtraction can't wrap because
    // pos <= size.
    if (n > r->size - r->pos) {
        r->message = "truncated file";
        png_longjmp(png, 1);
    }
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

[[noreturn]] void OnReadError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Keeps the first message, as that one is nearest to the cause.
    if (r && r->message.empty()) r->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

}  // namespace

Image DecodePng(const std::uint8_t* data, std::size_t size, std::string* error, const PngReadOptions& options) {
    // The length test must come first, since the comparison reads 8 bytes. It doesn't advance the
    // Reader, so libpng still reads the signature itself.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        Fail(error, "not a PNG file");
        return Image();
    }
    Reader r{data, size};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: without a png struct, info is null too.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        Fail(error, "out of memory");
        return Image();
    }
    Image out;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        Fail(error, "damaged PNG: " + r.message);
        return Image();
    }
    png_set_read_fn(png, &r, ReadBytes);
    png_set_error_fn(png, &r, OnReadError, OnWarning);
    if (!options.checksums) {
        // Data with a wrong CRC is used without a warning; the option below also skips zlib's own
        // checksum.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#if defined(PNG_IGNORE_ADLER32)
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    // Checked before the pixel buffer is allocated; the largest accepted picture takes 16384 ×
    // 16384 × 4 bytes, 1 GiB.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        Fail(error, "unsupported PNG size");
        return Image();
    }
    // Everything becomes 8-bit RGBA with straight alpha.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Pictures with no transparency of their own get an opaque fourth byte. Without it libpng
    // would write 3 bytes per pixel into rows laid out for 4.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out = Image(static_cast<int>(w), static_cast<int>(h));
    rows.resize(h);
    // libpng decodes straight into the image through these pointers, so `out` must not be resized
    // or reassigned until reading ends.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.Row(static_cast<int>(y));
    // Set again: a jump must not land before `out` and `rows` were made (they would be unknown there).
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        Fail(error, "damaged PNG: " + r.message);
        return Image();
    }
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data is still reported as
    // damaged.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) error->clear();
    return out;
}

Image ReadPngFile(const std::string& path, std::string* error, const PngReadOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open " + path);
        return Image();
    }
    // An empty file gives size 0, which DecodePng rejects before it touches the pointer.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size(), error, options);
}

}  // namespace engine
