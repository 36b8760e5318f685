// Pictures through libpng's simplified reader and libjpeg, errors caught rather than fatal.
#include "engine/render/ImageFile.h"

#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {

namespace {

// Larger than any picture the game ships by far; a bigger file is not read into memory.
constexpr std::size_t kMaxImageFileBytes = 256u << 20;

// Both decoders get their surface here, so the size limits hold for PNG and JPEG alike and are
// checked before pixel memory is asked for. RGBA32 means the bytes lie as R, G, B, A on every
// platform, which is the order both libraries are told to write. The caller owns the result.
SDL_Surface* newRgba(int width, int height, std::string& error)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is refused";
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) error = SDL_GetError();
    return s;
}

SDL_Surface* decodePng(const std::uint8_t* data, std::size_t size, std::string& error)
{
    // libpng's simplified reader requires the struct zeroed and its version set before the first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = std::string("not a readable PNG: ") + image.message;
        return nullptr;
    }
    // Set after the header is read and before the pixels are: libpng then converts palette, grey
    // and 16-bit pictures to 8-bit RGBA itself.
    image.format = PNG_FORMAT_RGBA;
    SDL_Surface* s = newRgba(static_cast<int>(image.width), static_cast<int>(image.height), error);
    if (!s) {
        // Between begin and finish libpng holds its reading state in `image`, so stopping halfway
        // has to release it.
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
        error = std::string("a broken PNG: ") + image.message;
        png_image_free(&image);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// libjpeg ends the process on an error unless its handler jumps back out.
struct JpegError {
    // Must stay the first member: libjpeg hands back only a pointer to `mgr`, and jpegFails casts
    // that to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error_exit never returns. The text is formatted first, while `info`
// still describes the error, then the jump makes the setjmp in decodeJpeg or writeJpeg return 1.
void jpegFails(j_common_ptr info)
{
    auto* e = reinterpret_cast<JpegError*>(info->err);
    e->mgr.format_message(info, e->message);
    std::longjmp(e->back, 1);
}

void jpegWarns(j_common_ptr, int) {}

SDL_Surface* decodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error)
{
    jpeg_decompress_struct info;
    JpegError e;
    info.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpegFails;
    e.mgr.emit_message = jpegWarns;
    // Touched between setjmp and longjmp, so kept where a jump cannot lose it.
    SDL_Surface* volatile s = nullptr;
    // Returns 0 when first passed; a libjpeg error further down lands here a second time. `s` is
    // still null when the failure came before the surface was made.
    if (setjmp(e.back)) {
        jpeg_destroy_decompress(&info);
        if (s) SDL_FreeSurface(s);
        error = std::string("a broken JPEG: ") + e.message;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Has to come after jpeg_read_header, which fills in a default output colour space, and before
    // decompression starts.
    info.out_color_space = JCS_EXT_RGBA;
    // Fills output_width and output_height early, so an oversized picture is refused before
    // decompression begins.
    jpeg_calc_output_dimensions(&info);
    s = newRgba(static_cast<int>(info.output_width), static_cast<int>(info.output_height), error);
    if (!s) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // Rows are stepped by the surface's pitch, which may exceed width × 4. jpeg_read_scanlines
        // advances output_scanline, and that ends the loop.
        JSAMPROW row = static_cast<JSAMPROW>(s->pixels) + static_cast<std::size_t>(info.output_scanline) * s->pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return s;
}

} // namespace

SDL_Surface* decodeImage(const std::uint8_t* data, std::size_t size, std::string& error)
{
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size is tested before the bytes, so short or null data is never read and ends at the
    // message below.
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) return decodePng(data, size, error);
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg(data, size, error);
    error = "neither a PNG nor a JPEG picture";
    return nullptr;
}

SDL_Surface* readImageFile(const std::string& path, std::string& error)
{
    // Opened at its end, so tellg gives the size; the seekg below goes back before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    const std::streamoff end = in.tellg();
    if (end < 0 || static_cast<std::size_t>(end) > kMaxImageFileBytes) {
        error = end < 0 ? "cannot read the file" : "the file is over " + std::to_string(kMaxImageFileBytes >> 20) + " MiB";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read the file";
        return nullptr;
    }
    return decodeImage(bytes.data(), bytes.size(), error);
}

bool writeJpeg(const std::string& path, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
               int quality, std::string& error, PixelLayout layout)
{
    // The pitch may be larger than a row but not smaller: 100 pixels need at least 400 bytes.
    if (!pixels || width <= 0 || height <= 0 || pitch < static_cast<std::size_t>(width) * 4) {
        error = "no picture to write";
        return false;
    }
    std::FILE* volatile file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    jpeg_compress_struct info;
    JpegError e;
    info.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpegFails;
    e.mgr.emit_message = jpegWarns;
    if (setjmp(e.back)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        error = e.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    // The other layout is a 32-bit ARGB number, which lies in memory as B, G, R, A on
    // little-endian machines and as A, R, G, B on big-endian ones.
    info.in_color_space = layout == PixelLayout::Rgba ? JCS_EXT_RGBA : JCS_EXT_BGRA;
#else
    info.in_color_space = layout == PixelLayout::Rgba ? JCS_EXT_RGBA : JCS_EXT_ARGB;
#endif
    // Chooses the file's colour space from in_color_space, so that must be set already; the
    // quality comes after, as this call resets it.
    jpeg_set_defaults(&info);
    // Out-of-range quality is clamped: 0 becomes 1 and 150 becomes 100. TRUE keeps the
    // quantisation tables within baseline limits.
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * pitch);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may fail only now, on a full disk for instance. errno is saved at once
    // because fclose can change it.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int why = errno;
    // fclose stands first in the condition so that the file is closed even when the flush failed.
    if (std::fclose(file) != 0 || !flushed) {
        error = std::strerror(flushed ? errno : why);
        return false;
    }
    return true;
}

} // namespace engine
