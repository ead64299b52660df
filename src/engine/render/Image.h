#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::render {

// A picture that could not be read or written.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// RGBA, 8 bits a channel, rows top to bottom. Colour is premultiplied by alpha everywhere inside the
// renderer, so blending and filtering need no division.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width == 0 || height == 0; }
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Which frame of which painter the pixels hold, so a painter can repaint only what changed since.
    // A copy, a move or a fill holds none; whoever writes pixels by hand calls Invalidate on the
    // painter.
    struct PaintStamp {
        unsigned long long value = 0;
        PaintStamp() = default;
        PaintStamp(const PaintStamp&) noexcept {}
        PaintStamp& operator=(const PaintStamp&) noexcept {
            value = 0;
            return *this;
        }
    };
    PaintStamp painted;
};

// The largest picture the game accepts from a file, each way.
inline constexpr int kMaxImageSide = 4096;

// Decodes a PNG file's bytes into a premultiplied image. Anything else, a damaged file or one larger
// than kMaxImageSide throws ImageError.
Image DecodePng(std::span<const uint8_t> bytes);

// Writes a premultiplied image as a PNG file (colour unpremultiplied again). Throws ImageError.
void WritePng(const Image& image, const std::string& file);

// Straight colour back from premultiplied (r, g, b, a).
void Unpremultiply(uint8_t* px);

}  // namespace engine::render
