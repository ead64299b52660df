/*
 * Converts between PNG data and premultiplied images. Decoding checks the raw bytes first, hands
 * them to SDL_image, then multiplies colour by alpha while copying row by row. Writing undoes that
 * multiplication on a separate surface, so the caller's image stays premultiplied. Failures
 * reported by SDL become ImageError.
 */
#include "engine/render/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine::render {

namespace {

// Frees a surface on every way out of a function, including the throws.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// PNG stores its numbers high byte first; building them from single bytes works whatever the
// host's byte order and alignment.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

void Image::Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Drops the stamp, since the pixels no longer hold the frame it stood for.
    painted.value = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
}

void Unpremultiply(uint8_t* px) {
    unsigned a = px[3];
    if (a == 0) {
        px[0] = px[1] = px[2] = 0;
    } else if (a < 255) {
        // Adding half of alpha rounds to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 =
        // 128. The cap handles colour larger than its alpha, which would otherwise wrap round in a
        // byte.
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::min(255u, (px[c] * 255u + a / 2) / a));
    }
}

Image DecodePng(std::span<const uint8_t> bytes) {
    // Check the signature and the header's size before the decoder allocates anything.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk of 25, so the fixed offsets read
    // below lie inside the data.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        throw ImageError("not a PNG file");
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) throw ImageError("PNG file without a header");
    uint32_t w = BigEndian32(bytes.data() + 16), h = BigEndian32(bytes.data() + 20);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide)
        throw ImageError("PNG picture of " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1.." +
                         std::to_string(kMaxImageSide));

    // Every chunk must lie inside the file: the decoder would otherwise read on past its end.
    size_t pos = 8;
    bool ended = false;
    while (!ended && pos + 12 <= bytes.size()) {
        uint32_t len = BigEndian32(bytes.data() + pos);
        // The 12 bytes are a chunk's length, type and checksum. The loop condition ensures they
        // fit, so this subtraction cannot wrap below zero.
        if (len > bytes.size() - pos - 12) throw ImageError("PNG chunk runs past the end of the file");
        ended = std::memcmp(bytes.data() + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t(len);
    }
    if (!ended) throw ImageError("PNG file cut short");

    // Keeps the PNG decoder loaded instead of loading it for every picture.
    static const bool pngReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    (void)pngReady;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) throw ImageError(SDL_GetError());
    SurfacePtr loaded(IMG_LoadTyped_RW(rw, 1, "PNG"));
    if (!loaded) throw ImageError(std::string("damaged PNG file: ") + IMG_GetError());
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) throw ImageError(SDL_GetError());
    // The size limits were tested on the header's numbers, so the decoded picture has to agree
    // with them.
    if (rgba->w != int(w) || rgba->h != int(h)) throw ImageError("PNG size differs from its header");

    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        uint8_t* dst = img.at(0, y);
        for (int x = 0; x < img.width; ++x, src += 4, dst += 4) {
            unsigned a = src[3];
            // Adding 127 rounds to nearest: 201 at alpha 128 gives 101, where plain division would
            // give 100.
            for (int c = 0; c < 3; ++c) dst[c] = uint8_t((src[c] * a + 127) / 255);
            dst[3] = uint8_t(a);
        }
    }
    SDL_UnlockSurface(rgba.get());
    return img;
}

void WritePng(const Image& image, const std::string& file) {
    if (image.empty()) throw ImageError("nothing to write to " + file);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) throw ImageError(SDL_GetError());
    SDL_LockSurface(s.get());
    for (int y = 0; y < image.height; ++y) {
        // Surface rows may be padded, so each one is found by pitch, while the image's own rows
        // are tightly packed.
        uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        std::memcpy(dst, image.at(0, y), size_t(image.width) * 4);
        for (int x = 0; x < image.width; ++x) Unpremultiply(dst + x * 4);
    }
    SDL_UnlockSurface(s.get());
    if (IMG_SavePNG(s.get(), file.c_str()) != 0)
        throw ImageError("cannot write " + file + ": " + IMG_GetError());
}

}  // namespace engine::render
