// PNG written by hand around zlib: each band of rows is deflated on its own thread, ending on a
// byte boundary (a full flush), so the bands join into one valid stream whose checksum is the
// bands' checksums combined.
#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace engine {

namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    putU32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(4 + size));
    putU32(out, static_cast<std::uint32_t>(crc));
}

struct Band {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::size_t rawSize = 0;
    bool ok = false;
};

// Each row gets the Sub filter (every byte less the same channel of the pixel before), which
// flat game art compresses well with run-length matching.
void compressBand(const std::uint8_t* pixels, int width, std::size_t pitch, Band& band)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(band.rows) * (rowBytes + 1));
    std::uint8_t* out = raw.data();
    for (int y = band.firstRow; y < band.firstRow + band.rows; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        *out++ = 1;
        std::memcpy(out, row, std::min<std::size_t>(4, rowBytes));
        for (std::size_t i = 4; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - 4]);
        out += rowBytes;
    }
    band.rawSize = raw.size();
    band.adler = adler32(1L, raw.data(), static_cast<uInt>(raw.size()));

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 64);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    const int rc = deflate(&z, band.last ? Z_FINISH : Z_FULL_FLUSH);
    band.ok = band.last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

} // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                                    unsigned threads)
{
    std::vector<std::uint8_t> png;
    if (!pixels || width <= 0 || height <= 0 || pitch < static_cast<std::size_t>(width) * 4) return png;

    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Bands of at least 64 rows: fewer, longer runs compress better and start fewer threads.
    const int bandCount = std::max(1, std::min(static_cast<int>(threads), height / 64));
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[i].firstRow = height * i / bandCount;
        bands[i].rows = height * (i + 1) / bandCount - bands[i].firstRow;
        bands[i].last = i == bandCount - 1;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < bandCount; ++i)
        workers.emplace_back([&, i] { compressBand(pixels, width, pitch, bands[i]); });
    compressBand(pixels, width, pitch, bands[0]);
    for (std::thread& t : workers) t.join();

    std::vector<std::uint8_t> idat = {0x78, 0x01};  // zlib header: deflate, 32 KiB window, fastest
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.ok) return {};
        idat.insert(idat.end(), b.deflated.begin(), b.deflated.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.rawSize));
    }
    putU32(idat, static_cast<std::uint32_t>(adler));

    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", idat.data(), idat.size());
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
              std::string& error)
{
    std::vector<std::uint8_t> png = encodePng(pixels, width, height, pitch);
    if (png.empty()) {
        error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !wrote) {
        error = std::strerror(wrote ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace engine
