#pragma once
// PNG files for screenshots, captures, baked atlases and test pictures, through libpng. Writes 8-bit
// RGBA (or RGB when asked); reads any PNG into 8-bit RGBA with straight alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Image.h"

namespace engine {

struct PngOptions {
    bool dropAlpha = false;  // write RGB: smaller files for opaque screenshots
    int level = 6;           // zlib compression level, 0..9
    bool fastFilters = false;  // only the row filters that are cheap to undo (baked atlases: read often)
};

struct PngReadOptions {
    // Off for files the build wrote itself (the baked atlases): the checksums cost a tenth of the time.
    bool checksums = true;
};

std::vector<std::uint8_t> EncodePng(const Image& image, const PngOptions& options = {});
// False with a reason in *error when the file can't be written.
bool WritePngFile(const std::string& path, const Image& image, const PngOptions& options = {},
                  std::string* error = nullptr);

// Empty image and a reason in *error for anything malformed or unsupported.
Image DecodePng(const std::uint8_t* data, std::size_t size, std::string* error = nullptr, const PngReadOptions& options = {});
Image ReadPngFile(const std::string& path, std::string* error = nullptr, const PngReadOptions& options = {});

}  // namespace engine
