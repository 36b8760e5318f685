// PNG written by hand around zlib: each band of rows is deflated on its own thread, ending on a
// byte boundary (a full flush), so the bands join into one valid stream whose checksums are the
// bands' checksums combined.
#include "engine/render/PngWriter.h"

#include <SDL_endian.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace engine {

namespace {

// A band's filtered rows go to zlib a few at a time from a buffer that stays in cache, rather than
// from a fresh copy of the whole band.
constexpr std::size_t kChunkBytes = 64 * 1024;
// Far beyond any screen; keeps every zlib count inside 32 bits.
constexpr std::size_t kMaxBandBytes = std::size_t(1) << 30;

void putU32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t b[4];
    putU32(b, v);
    out.insert(out.end(), b, b + 4);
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

// Byte offsets of R, G, B and A inside one source pixel.
struct Channels {
    int r, g, b, a;
};

constexpr Channels kRgba{0, 1, 2, 3};
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr Channels kArgbWords{2, 1, 0, 3};
#else
constexpr Channels kArgbWords{1, 2, 3, 0};
#endif

struct Source {
    const std::uint8_t* pixels;
    int width;
    std::size_t pitch;
    Channels channels;
    bool opaque;  // alpha known to be 255 in meaning, whatever the bytes say
};

struct Band {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    bool rgb = false;  // written without alpha
    std::unique_ptr<std::uint8_t[]> deflated;
    std::size_t deflatedSize = 0;
    uLong adler = 1;
    uLong crc = 0;
    std::size_t rawSize = 0;
    bool ok = false;
};

// Each row gets the Sub filter (every byte less the same channel of the pixel before), which flat
// game art compresses well with run-length matching; channels are put in PNG order on the way.
// With alpha left out (N = 3) it gives the AND of the row's alphas, so that can be checked as it goes.
template <int R, int G, int B, int A, int N>
std::uint8_t filterRow(const std::uint8_t* row, int width, std::uint8_t* out)
{
    *out++ = 1;
    out[0] = row[R];
    out[1] = row[G];
    out[2] = row[B];
    if (N == 4) out[3] = row[A];
    std::uint8_t alpha = row[A];
    for (int x = 1; x < width; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        std::uint8_t* o = out + static_cast<std::size_t>(x) * N;
        o[0] = static_cast<std::uint8_t>(p[R] - p[R - 4]);
        o[1] = static_cast<std::uint8_t>(p[G] - p[G - 4]);
        o[2] = static_cast<std::uint8_t>(p[B] - p[B - 4]);
        if (N == 4) o[3] = static_cast<std::uint8_t>(p[A] - p[A - 4]);
        if (N == 3) alpha &= p[A];
    }
    return alpha;
}

using RowFilter = std::uint8_t (*)(const std::uint8_t*, int, std::uint8_t*);

RowFilter rowFilterFor(const Channels& c, bool rgb)
{
    if (c.r == kRgba.r && c.g == kRgba.g && c.b == kRgba.b)
        return rgb ? filterRow<kRgba.r, kRgba.g, kRgba.b, kRgba.a, 3> : filterRow<kRgba.r, kRgba.g, kRgba.b, kRgba.a, 4>;
    return rgb ? filterRow<kArgbWords.r, kArgbWords.g, kArgbWords.b, kArgbWords.a, 3>
               : filterRow<kArgbWords.r, kArgbWords.g, kArgbWords.b, kArgbWords.a, 4>;
}

// zlib's state memory written through once as it is handed over. zlib reads parts of it before
// writing them (the hash chains it slides), and a fresh page read first and written after costs a
// second fault and a TLB flush on every core running this process's other bands.
voidpf touchedAlloc(voidpf, uInt items, uInt size)
{
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    auto* p = static_cast<volatile std::uint8_t*>(std::malloc(bytes));
    // Volatile, so the compiler cannot fold it into a calloc that leaves fresh pages untouched.
    if (p)
        for (std::size_t i = 0; i < bytes; i += 4096) p[i] = 0;
    return const_cast<std::uint8_t*>(p);
}

void plainFree(voidpf, voidpf p)
{
    std::free(p);
}

// Deflates the band as RGB (`rgb`) or RGBA. An RGB attempt stops, false, as soon as this band
// meets an alpha below 255 or `translucentSeen` says another band has; it sets the flag itself.
bool deflateBand(const Source& src, bool rgb, Band& band, std::atomic<bool>& translucentSeen)
{
    Band fresh;
    fresh.firstRow = band.firstRow;
    fresh.rows = band.rows;
    fresh.last = band.last;
    fresh.rgb = rgb;
    band = std::move(fresh);
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(src.width) * (rgb ? 3 : 4);
    band.rawSize = rowBytes * static_cast<std::size_t>(band.rows);
    if (band.rawSize > kMaxBandBytes) return true;
    const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / rowBytes));
    std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[rowBytes * chunkRows]);
    if (!chunk) return true;
    const RowFilter filter = rowFilterFor(src.channels, rgb);

    z_stream z{};
    z.zalloc = touchedAlloc;
    z.zfree = plainFree;
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return true;
    // Room for the worst case plus the flush's empty block; never zero-filled, so pages the
    // compressed band does not reach are never touched.
    const std::size_t room = deflateBound(&z, static_cast<uLong>(band.rawSize)) + 64;
    band.deflated.reset(new (std::nothrow) std::uint8_t[room]);
    if (!band.deflated) {
        deflateEnd(&z);
        return true;
    }
    z.next_out = band.deflated.get();
    z.avail_out = static_cast<uInt>(room);
    int rc = Z_OK;
    bool opaque = true;
    const int end = band.firstRow + band.rows;
    for (int y = band.firstRow; y < end && opaque; y += chunkRows) {
        if (rgb && translucentSeen.load(std::memory_order_relaxed)) {
            opaque = false;
            break;
        }
        const int rows = std::min(chunkRows, end - y);
        std::uint8_t* out = chunk.get();
        std::uint8_t alpha = 0xFF;
        for (int r = 0; r < rows; ++r, out += rowBytes)
            alpha &= filter(src.pixels + static_cast<std::size_t>(y + r) * src.pitch, src.width, out);
        if (rgb && alpha != 0xFF && !src.opaque) {
            translucentSeen.store(true, std::memory_order_relaxed);
            opaque = false;
            break;
        }
        const std::size_t size = rowBytes * static_cast<std::size_t>(rows);
        band.adler = adler32(band.adler, chunk.get(), static_cast<uInt>(size));
        z.next_in = chunk.get();
        z.avail_in = static_cast<uInt>(size);
        const bool final = y + rows == end;
        rc = deflate(&z, !final ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_FULL_FLUSH);
        if (rc == Z_STREAM_ERROR || z.avail_in != 0 || z.avail_out == 0) break;
    }
    band.ok = opaque && z.avail_in == 0 && (band.last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_out != 0);
    band.deflatedSize = z.total_out;
    deflateEnd(&z);
    if (band.ok) band.crc = crc32(0L, band.deflated.get(), static_cast<uInt>(band.deflatedSize));
    return opaque;
}

// Runs job(i) for every listed band: the first on the calling thread, each other on a thread of
// its own, or on the calling thread too when no thread can be had.
template <typename Job>
void runBands(const std::vector<int>& which, const Job& job)
{
    std::vector<std::thread> workers;
    std::vector<int> own;
    workers.reserve(which.size());  // nothing but starting a thread may fail once one runs
    own.reserve(which.size());
    for (std::size_t k = 1; k < which.size(); ++k) {
        try {
            workers.emplace_back([&job, i = which[k]] { job(i); });
        } catch (const std::system_error&) {
            own.push_back(which[k]);
        }
    }
    if (!which.empty()) job(which[0]);
    for (int i : own) job(i);
    for (std::thread& t : workers) t.join();
}

// Everything but the bands: signature, header and the IDAT chunk's opening before them, the
// stream's checksum, the chunk's CRC and the end chunk after.
struct Encoded {
    std::vector<std::uint8_t> head;
    std::vector<Band> bands;
    std::uint8_t tail[20] = {};
};

bool encode(const std::uint8_t* pixels, int width, int height, std::size_t pitch, PixelLayout layout,
            unsigned threads, Alpha alpha, Encoded& out)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < static_cast<std::size_t>(width) * 4) return false;
    const Source src{pixels, width, pitch, layout == PixelLayout::Rgba ? kRgba : kArgbWords, alpha == Alpha::Opaque};

    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Bands of at least 64 rows: fewer, longer runs compress better and start fewer threads.
    const int bandCount = std::max(1, std::min(static_cast<int>(threads), height / 64));
    out.bands.resize(static_cast<std::size_t>(bandCount));
    std::vector<Band>& bands = out.bands;
    std::vector<int> all;
    for (int i = 0; i < bandCount; ++i) {
        bands[i].firstRow = static_cast<int>(static_cast<long long>(height) * i / bandCount);
        bands[i].rows = static_cast<int>(static_cast<long long>(height) * (i + 1) / bandCount) - bands[i].firstRow;
        bands[i].last = i == bandCount - 1;
        all.push_back(i);
    }

    // Every band is first tried as RGB, the common case of an opaque frame, with no pass ahead to
    // find out; once any alpha below 255 turns up, bands not yet done switch to RGBA and bands
    // already done as RGB are done again.
    std::atomic<bool> translucentSeen{false};
    runBands(all, [&](int i) {
        if (!deflateBand(src, !translucentSeen.load(std::memory_order_relaxed), bands[i], translucentSeen))
            deflateBand(src, false, bands[i], translucentSeen);
    });
    const bool rgb = !translucentSeen.load();
    std::vector<int> again;
    for (int i = 0; i < bandCount; ++i)
        if (bands[i].rgb != rgb) again.push_back(i);
    runBands(again, [&](int i) { deflateBand(src, false, bands[i], translucentSeen); });

    std::size_t idatSize = 2 + 4;
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.ok || b.rgb != rgb) return false;
        idatSize += b.deflatedSize;
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.rawSize));
    }
    if (idatSize > 0x7FFFFFFFu) return false;  // a chunk's length is 31 bits

    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t>& head = out.head;
    head.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    // 8 bits, RGB or RGBA, deflate, adaptive filters, no interlace
    header.insert(header.end(), {8, static_cast<std::uint8_t>(rgb ? 2 : 6), 0, 0, 0});
    putChunk(head, "IHDR", header.data(), header.size());
    putU32(head, static_cast<std::uint32_t>(idatSize));
    const std::size_t idatStart = head.size();
    head.insert(head.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});  // zlib header: deflate, 32 KiB window, fastest

    uLong crc = crc32(0L, head.data() + idatStart, static_cast<uInt>(head.size() - idatStart));
    for (const Band& b : bands) crc = crc32_combine(crc, b.crc, static_cast<z_off_t>(b.deflatedSize));
    putU32(out.tail, static_cast<std::uint32_t>(adler));
    crc = crc32(crc, out.tail, 4);
    putU32(out.tail + 4, static_cast<std::uint32_t>(crc));
    static const std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::memcpy(out.tail + 8, kEnd, sizeof kEnd);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                                    PixelLayout layout, unsigned threads, Alpha alpha)
{
    Encoded e;
    if (!encode(pixels, width, height, pitch, layout, threads, alpha, e)) return {};
    std::vector<std::uint8_t> png = std::move(e.head);
    for (const Band& b : e.bands) png.insert(png.end(), b.deflated.get(), b.deflated.get() + b.deflatedSize);
    png.insert(png.end(), e.tail, e.tail + sizeof e.tail);
    return png;
}

bool writePng(const std::string& path, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
              std::string& error, PixelLayout layout, Alpha alpha)
{
    Encoded e;
    if (!encode(pixels, width, height, pitch, layout, 0, alpha, e)) {
        error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    // The pieces go out as they are, with no copy of the whole file in between.
    bool wrote = std::fwrite(e.head.data(), 1, e.head.size(), file) == e.head.size();
    for (const Band& b : e.bands)
        wrote = wrote && std::fwrite(b.deflated.get(), 1, b.deflatedSize, file) == b.deflatedSize;
    wrote = wrote && std::fwrite(e.tail, 1, sizeof e.tail, file) == sizeof e.tail;
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !wrote) {
        error = std::strerror(wrote ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace engine
