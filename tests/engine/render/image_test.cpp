/*
 * Writes small images as PNG, reads the bytes back and checks what DecodePng makes of them. Encode
 * supplies valid bytes by way of a temporary file. One test decodes them unchanged; the other
 * damages copies, by overwriting header fields or cutting the end off, and expects ImageError for
 * each.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/Image.h"

using namespace engine::render;

namespace {

std::vector<uint8_t> Encode(const Image& img) {
    // The process id and test name keep test processes running side by side from sharing a file.
    // current_test_info() is null outside a running test, so Encode must be called from within
    // one.
    auto file = (std::filesystem::temp_directory_path() /
                 ("bingo_image_test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                    .string();
    WritePng(img, file);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

void PutBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

TEST(Png, RoundTripKeepsPremultipliedColour) {
    Image img(3, 2);
    img.Fill(0, 0, 0, 0);
    uint8_t* p = img.at(1, 0);
    p[0] = 100, p[1] = 50, p[2] = 0, p[3] = 128;  // premultiplied half-transparent orange
    uint8_t* q = img.at(2, 1);
    q[0] = 10, q[1] = 20, q[2] = 30, q[3] = 255;
    Image back = DecodePng(Encode(img));
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    // PNG stores colour not multiplied by alpha, so 100 at alpha 128 is written as about 199 and
    // comes back as 99.9: rounding may cost 1.
    EXPECT_NEAR(back.at(1, 0)[0], 100, 1);
    EXPECT_NEAR(back.at(1, 0)[1], 50, 1);
    EXPECT_EQ(back.at(1, 0)[3], 128);
    EXPECT_EQ(back.at(2, 1)[2], 30);
    EXPECT_EQ(back.at(0, 0)[3], 0);
}

TEST(Png, BadFilesAreRefused) {
    Image img(4, 4);
    img.Fill(255, 255, 255, 255);
    std::vector<uint8_t> good = Encode(img);
    auto withSize = [&](uint32_t w, uint32_t h) {
        auto b = good;
        // The signature takes 8 bytes and the header chunk's length and type 8 more, so width
        // starts at byte 16 and height at 20.
        PutBigEndian(b, 16, w);
        PutBigEndian(b, 20, h);
        return b;
    };
    auto longChunk = good;
    PutBigEndian(longChunk, 33, 0x7fffffff);  // the chunk after the header claims 2 GB
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"chunk past the end", longChunk},
        {"empty", {}},
        {"not a PNG", std::vector<uint8_t>(64, 'x')},
        {"cut after the signature", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"too wide", withSize(kMaxImageSide + 1, 4)},
        {"zero high", withSize(4, 0)},
        {"huge", withSize(0x7fffffff, 0x7fffffff)},
    };
    for (auto& c : cases) EXPECT_THROW(DecodePng(c.bytes), ImageError) << c.name;
    EXPECT_NO_THROW(DecodePng(good));
}
