#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/Sprites.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

inline float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}
inline int Clamp256(float v) {
    return v <= 0 ? 0 : v >= 1 ? 256 : int(v * 256.f + 0.5f);
}
inline float Sat(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline uint8_t To8(float v) {
    return uint8_t(std::lround(Sat(v) * 255.f));
}
inline unsigned Div255(unsigned x) {
    return ((x + 128) * 257) >> 16;
}

// src (premultiplied) over dst.
inline void Blend(uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a >= 255) {
        d[0] = uint8_t(r), d[1] = uint8_t(g), d[2] = uint8_t(b), d[3] = 255;
        return;
    }
    unsigned k = 255 - a;
    d[0] = uint8_t(std::min(255u, r + Div255(d[0] * k)));
    d[1] = uint8_t(std::min(255u, g + Div255(d[1] * k)));
    d[2] = uint8_t(std::min(255u, b + Div255(d[2] * k)));
    d[3] = uint8_t(std::min(255u, a + Div255(d[3] * k)));
}

// Where a region is painted: the target picture, or a kept piece of one whose top-left pixel is
// (ox, oy) in the target's coordinates.
struct Surface {
    uint8_t* base = nullptr;
    size_t stride = 0;  // bytes a row
    int ox = 0, oy = 0;
    explicit Surface(Image& img) : base(img.pixels.data()), stride(size_t(img.width) * 4) {}
    Surface(uint32_t* px, int width, int x0, int y0)
        : base(reinterpret_cast<uint8_t*>(px)), stride(size_t(width) * 4), ox(x0), oy(y0) {}
    uint8_t* at(int x, int y) const { return base + size_t(y - oy) * stride + size_t(x - ox) * 4; }
};

// The affine frame of a drawn quad in pixels: P = p0 + s * A + t * B for s, t in [0, 1].
struct QuadFrame {
    Vector2 p0, a, b;
    float det = 0;
    float sx = 0, sy = 0, sc = 0, tx = 0, ty = 0, tc = 0;  // s and t at a pixel position
    float ks = 0, kt = 0;                                  // pixels per unit of s and of t

    bool Build() {
        det = Cross(a, b);
        if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(det) || std::fabs(det) < 1e-3f)
            return false;
        sx = b.y / det, sy = -b.x / det, sc = -(sx * p0.x + sy * p0.y);
        tx = -a.y / det, ty = a.x / det, tc = -(tx * p0.x + ty * p0.y);
        ks = std::fabs(det) / b.magnitude();
        kt = std::fabs(det) / a.magnitude();
        return true;
    }
};

// One piece of a quad to draw: a box of (s, t) with its own stretch of the picture.
struct Region {
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;       // drawn part
    bool smooth[4] = {true, true, true, true};  // s0, s1, t0, t1 edges smoothed (outer edges)
    float ms0 = 0, ms1 = 1, mt0 = 0, mt1 = 1;   // part the picture stretch below is laid on
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;       // picture stretch, v up
};

// Clockwise sweep from twelve o'clock over a fraction of the turn, smoothed at both rays.
struct Radial {
    bool on = false;
    bool wide = false;  // more than half a turn: union of the half-planes, else intersection
    Vector2 c;          // centre in pixels
    Vector2 ns, ne;     // unit normals of the start and end rays, pointing into the sweep
    float Coverage(float x, float y) const {
        float dx = x - c.x, dy = y - c.y;
        float hs = Sat(dx * ns.x + dy * ns.y + 0.5f);
        float he = Sat(dx * ne.x + dy * ne.y + 0.5f);
        return wide ? std::max(hs, he) : std::min(hs, he);
    }
    // Narrows the columns [x0, x1) of the row with centre y to where a sweep of at most half a turn
    // may cover anything (two pixels to spare for rounding); x1 = x0 when it covers none of them.
    void Narrow(float y, int& x0, int& x1) const {
        if (wide) return;
        const float dy = y - c.y;
        float lo = float(x0), hi = float(x1);
        for (Vector2 n : {ns, ne}) {
            if (!(std::fabs(n.x) >= 1e-3f)) continue;
            // Pixel x is inside where (x + 0.5 - c.x) * n.x + dy * n.y + 0.5 > 0.
            const float at = c.x - (dy * n.y + 0.5f) / n.x - 0.5f;
            if (n.x > 0)
                lo = std::max(lo, std::floor(at) - 2);
            else
                hi = std::min(hi, std::ceil(at) + 2);
        }
        if (!(lo < hi)) return void(x1 = x0);
        x0 = int(lo), x1 = int(hi);
    }
};

struct Tint {
    int r = 256, g = 256, b = 256, a = 256;  // premultiplied tint, 256 = one
    bool grey = false;
};

// Two channels at a time: red and blue in one word, green and alpha in another.
inline uint32_t Lerp2(uint32_t p, uint32_t q, unsigned f) {
    uint32_t rb = ((((p & 0xFF00FFu) * (256 - f)) + ((q & 0xFF00FFu) * f)) >> 8) & 0xFF00FFu;
    uint32_t ag = (((((p >> 8) & 0xFF00FFu) * (256 - f)) + (((q >> 8) & 0xFF00FFu) * f)) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}
// All four channels times k / 256.
inline uint32_t Scale4(uint32_t p, unsigned k) {
    return ((((p & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) |
           (((((p >> 8) & 0xFF00FFu) * k) >> 8 & 0xFF00FFu) << 8);
}
// Premultiplied src over dst.
inline uint32_t Over4(uint32_t src, uint32_t dst) {
    unsigned a = src >> 24;
    if (a == 255) return src;
    unsigned k = 255 - a;
    k += k >> 7;
    uint32_t rb = (src & 0xFF00FFu) + ((((dst & 0xFF00FFu) * k) >> 8) & 0xFF00FFu);
    uint32_t ag = ((src >> 8) & 0xFF00FFu) + (((((dst >> 8) & 0xFF00FFu) * k) >> 8) & 0xFF00FFu);
    return rb | (ag << 8);
}

// Spans four pixels at a time. Every step is the scalar one above done in 16-bit lanes (products of
// a channel and a weight of at most 256 fit), so the pixels come out exactly as the scalar code makes
// them, whatever the instruction set; without SSE2 the scalar loops do it all.
#if defined(__SSE2__)
// Each 16-bit lane of p and q blended by its own weight f (0..256).
inline __m128i Lerp16(__m128i p, __m128i q, __m128i f) {
    const __m128i k256 = _mm_set1_epi16(256);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(k256, f)), _mm_mullo_epi16(q, f)),
                          8);
}
// Premultiplied src over dst, two pixels in 16-bit lanes: Over4 lane by lane.
inline __m128i Over16(__m128i s, __m128i d) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
    k = _mm_add_epi16(k, _mm_srli_epi16(k, 7));
    return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(d, k), 8));
}
// Four pixels of src over four of dst; a src pixel with no alpha leaves its dst as it was.
inline __m128i Over4x4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = Over16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = Over16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    __m128i out = _mm_packus_epi16(lo, hi);
    __m128i none = _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(int(0xFF000000u))), zero);
    return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
}
// Four pixels of src over dst in memory: opaque ones simply replace it, invisible ones leave it.
inline void StoreOver(uint32_t* d, __m128i c) {
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    __m128i a = _mm_and_si128(c, opaque);
    __m128i* dp = reinterpret_cast<__m128i*>(d);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) == 0xFFFF)
        _mm_storeu_si128(dp, c);
    else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xFFFF)
        _mm_storeu_si128(dp, Over4x4(c, _mm_loadu_si128(dp)));
}
// Vector lanes to keep in a std::vector (which would drop the type's alignment attribute).
struct Lanes {
    __m128i v;
};
// Two pixels' weights, each spread over its four channels.
inline __m128i Weights2(unsigned f0, unsigned f1) {
    return _mm_set_epi16(short(f1), short(f1), short(f1), short(f1), short(f0), short(f0), short(f0),
                         short(f0));
}
#endif

// Solid colour over a span.
inline void OverSolidSpan(uint32_t* d, int n, uint32_t solid) {
    int i = 0;
    if (solid >> 24 == 255) {
        std::fill(d, d + n, solid);
        return;
    }
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(int(solid));
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4x4(s, v));
    }
#endif
    for (; i < n; ++i) d[i] = Over4(solid, d[i]);
}

// Premultiplied src over dst along a span: opaque pixels replace, invisible ones leave it.
inline void OverSpan(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) StoreOver(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#endif
    for (; i < n; ++i)
        if (s[i] >> 24) d[i] = Over4(s[i], d[i]);
}

// Where a row of finished pixels has anything to lay: [l, r) holds all its visible pixels and
// [ol, or_) its longest run of opaque ones, which is simply copied. Kept pieces store it in two words
// just ahead of the row's pixels, so that laying a row reads one stream of memory.
struct RowSpan {
    uint16_t l, ol, or_, r;
};
constexpr int kSpanWords = sizeof(RowSpan) / 4;
static_assert(sizeof(RowSpan) % 4 == 0);

// rows: h rows of kSpanWords + w words each, the pixels filled in; writes each row's span.
void FindSpans(uint32_t* rows, int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint32_t* head = rows + size_t(y) * size_t(w + kSpanWords);
        const uint32_t* row = head + kSpanWords;
        int l = 0, r = w;
        while (l < r && !(row[l] >> 24)) ++l;
        while (r > l && !(row[r - 1] >> 24)) --r;
        int best0 = l, best1 = l;
        for (int x = l; x < r;) {
            if (row[x] >> 24 != 255) {
                ++x;
                continue;
            }
            int x0 = x;
            while (x < r && row[x] >> 24 == 255) ++x;
            if (x - x0 > best1 - best0) best0 = x0, best1 = x;
        }
        const RowSpan sp{uint16_t(l), uint16_t(best0), uint16_t(best1), uint16_t(r)};
        std::memcpy(head, &sp, sizeof sp);
    }
}

// Lays row (w pixels, from picture column x) over d, where [c0, c1) of the picture's columns is to
// be painted: nothing where it is clear, a copy where it is opaque, a blend elsewhere.
inline void LayRow(uint32_t* d, const uint32_t* row, const RowSpan& sp, int x, int c0, int c1) {
    auto part = [&](int a, int b, bool copy) {
        a = std::max(a + x, c0), b = std::min(b + x, c1);
        if (a >= b) return;
        if (copy)
            std::memcpy(d + (a - c0), row + (a - x), size_t(b - a) * 4);
        else
            OverSpan(d + (a - c0), row + (a - x), b - a);
    };
    part(sp.l, sp.ol, false);
    part(sp.ol, sp.or_, true);
    part(sp.or_, sp.r, false);
}

// The pixels a region may touch inside a clip: the box of its corners, one pixel wider for the
// smoothed edges.
PixelRect RegionBox(int cx0, int cy0, int cx1, int cy1, const QuadFrame& f, const Region& r) {
    Vector2 pts[4] = {f.p0 + f.a * r.s0 + f.b * r.t0, f.p0 + f.a * r.s1 + f.b * r.t0,
                      f.p0 + f.a * r.s1 + f.b * r.t1, f.p0 + f.a * r.s0 + f.b * r.t1};
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (auto& p : pts)
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x), miny = std::min(miny, p.y),
        maxy = std::max(maxy, p.y);
    // Far-off coordinates are cut to the clip before they become whole numbers.
    minx = std::clamp(minx, float(cx0) - 2, float(cx1) + 2),
    maxx = std::clamp(maxx, float(cx0) - 2, float(cx1) + 2);
    miny = std::clamp(miny, float(cy0) - 2, float(cy1) + 2),
    maxy = std::clamp(maxy, float(cy0) - 2, float(cy1) + 2);
    int x0 = std::max(cx0, int(std::floor(minx)) - 1), x1 = std::min(cx1, int(std::ceil(maxx)) + 1);
    int y0 = std::max(cy0, int(std::floor(miny)) - 1), y1 = std::min(cy1, int(std::ceil(maxy)) + 1);
    return {x0, y0, x1, y1};
}

// One pixel of an edge (or of a piece tinted unevenly): four texels, their blend across (fx) and
// down (fy), the coverage (256 = whole); painted in batches once a row is worked out.
struct EdgePixel {
    uint32_t* d;
    uint32_t p00, p10, p01, p11;
    unsigned fx, fy, c256;
};

// A row's worth of edge pixels, field by field, so that two neighbours' texels and weights load as
// one vector each: the weights come spread over four 16-bit lanes (one a channel).
struct EdgeBatch {
    static constexpr int kMost = 64;
    alignas(16) uint32_t p00[kMost], p10[kMost], p01[kMost], p11[kMost];
    alignas(16) uint64_t fx[kMost], fy[kMost], c256[kMost];
    uint32_t* d[kMost];
    int n = 0;
    static uint64_t Spread(unsigned w) { return uint64_t(w) * 0x0001000100010001ull; }
    void Add(uint32_t* at, uint32_t q00, uint32_t q10, uint32_t q01, uint32_t q11, unsigned wx, unsigned wy,
             unsigned c) {
        d[n] = at, p00[n] = q00, p10[n] = q10, p01[n] = q01, p11[n] = q11;
        fx[n] = Spread(wx), fy[n] = Spread(wy), c256[n] = Spread(c);
        ++n;
    }
    EdgePixel At(int i) const {
        return {d[i],
                p00[i],
                p10[i],
                p01[i],
                p11[i],
                unsigned(fx[i] & 0xFFFF),
                unsigned(fy[i] & 0xFFFF),
                unsigned(c256[i] & 0xFFFF)};
    }
};

// The picture's colour there (rounded), tinted, times coverage, over the target.
inline void ShadeOne(const EdgePixel& e, const Tint& sh) {
    auto ch = [](uint32_t p, int k) { return (p >> (8 * k)) & 255u; };
    const unsigned fx = e.fx, fy = e.fy;
    const unsigned w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    auto bilinear = [&](int k) {
        return (ch(e.p00, k) * w00 + ch(e.p10, k) * w10 + ch(e.p01, k) * w01 + ch(e.p11, k) * w11 + 32768) >>
               16;
    };
    const unsigned pa = bilinear(3);
    if (pa == 0) return;
    unsigned cr = (bilinear(0) * unsigned(sh.r)) >> 8, cg = (bilinear(1) * unsigned(sh.g)) >> 8,
             cb = (bilinear(2) * unsigned(sh.b)) >> 8;
    unsigned ca = (pa * unsigned(sh.a)) >> 8;
    if (sh.grey) cr = cg = cb = (cr * 77 + cg * 150 + cb * 29) >> 8;
    if (e.c256 < 256) {
        cr = (cr * e.c256) >> 8, cg = (cg * e.c256) >> 8, cb = (cb * e.c256) >> 8;
        ca = (ca * e.c256) >> 8;
    }
    // The same blend as the inner spans', so that a region kept aside and laid over the target
    // later comes out exactly as one painted straight into it.
    const uint32_t c = std::min(cr, ca) | std::min(cg, ca) << 8 | std::min(cb, ca) << 16 | ca << 24;
    *e.d = Over4(c, *e.d);
}

#if defined(__SSE2__)
// ShadeOne for two pixels side by side in 16-bit lanes, to the same bits: the blend across fits 16
// bits, the one down is done in 32; a pixel that comes out clear leaves the target as it was, as
// ShadeOne does.
inline void ShadeTwo(const EdgeBatch& e, int i, const Tint& sh, __m128i tint) {
    const __m128i zero = _mm_setzero_si128();
    auto lanes = [&](const uint32_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)), zero);
    };
    auto weights = [&](const uint64_t* w) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    };
    const __m128i fx = weights(e.fx), wx = _mm_sub_epi16(_mm_set1_epi16(256), fx);
    const __m128i fy = weights(e.fy), wy = _mm_sub_epi16(_mm_set1_epi16(256), fy);
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(lanes(e.p00), wx), _mm_mullo_epi16(lanes(e.p10), fx));
    const __m128i bot = _mm_add_epi16(_mm_mullo_epi16(lanes(e.p01), wx), _mm_mullo_epi16(lanes(e.p11), fx));
    const __m128i tl = _mm_mullo_epi16(top, wy), th = _mm_mulhi_epu16(top, wy);
    const __m128i bl = _mm_mullo_epi16(bot, fy), bh = _mm_mulhi_epu16(bot, fy);
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i sa = _mm_srli_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(tl, th), _mm_unpacklo_epi16(bl, bh)), half), 16);
    const __m128i sb = _mm_srli_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(tl, th), _mm_unpackhi_epi16(bl, bh)), half), 16);
    __m128i v = _mm_packs_epi32(sa, sb);
    v = _mm_srli_epi16(_mm_mullo_epi16(v, tint), 8);
    if (sh.grey) {
        __m128i g = _mm_madd_epi16(v, _mm_set_epi16(0, 29, 150, 77, 0, 29, 150, 77));
        g = _mm_srli_epi32(_mm_add_epi32(g, _mm_shuffle_epi32(g, _MM_SHUFFLE(2, 3, 0, 1))), 8);
        g = _mm_packs_epi32(g, g);  // s s s' s' ...
        g = _mm_shufflehi_epi16(_mm_shufflelo_epi16(g, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(2, 2, 2, 2));
        const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        v = _mm_or_si128(_mm_and_si128(alpha, v), _mm_andnot_si128(alpha, g));
    }
    v = _mm_srli_epi16(_mm_mullo_epi16(v, weights(e.c256)), 8);
    v = _mm_min_epi16(
        v, _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
    uint32_t* const da = e.d[i];
    uint32_t* const db = e.d[i + 1];
    // Neighbours in the target (most are) go as one load and one store.
    if (db == da + 1) {
        const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(da)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_packus_epi16(Over16(v, d), zero));
        return;
    }
    const __m128i d = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(*db), int(*da)), zero);
    const __m128i out = _mm_packus_epi16(Over16(v, d), zero);
    *da = uint32_t(_mm_cvtsi128_si32(out));
    *db = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
}
#endif

// Paints a row's worth of edge pixels and empties the list.
inline void ShadeAll(EdgeBatch& px, const Tint& sh) {
    const int n = px.n;
    int i = 0;
#if defined(__SSE2__)
    const __m128i tint = _mm_set_epi16(short(sh.a), short(sh.b), short(sh.g), short(sh.r), short(sh.a),
                                       short(sh.b), short(sh.g), short(sh.r));
    for (; i + 2 <= n; i += 2) ShadeTwo(px, i, sh, tint);
#endif
    // An odd one out goes the scalar way: which pixel that is depends on where the row was cut, so
    // the two ways are held to the same bits by painting parts of rows.
    for (; i < n; ++i) ShadeOne(px.At(i), sh);
    px.n = 0;
}

void RasterRegion(const Surface& dst, int cx0, int cy0, int cx1, int cy1, const QuadFrame& f, const Region& r,
                  const Image* tex, const Tint& sh, const Radial& radial) {
    const PixelRect box = RegionBox(cx0, cy0, cx1, cy1, f, r);
    if (box.empty()) return;
    const int x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;

    // Accepted ranges: smoothed edges reach half a pixel out.
    float es = 0.5f / f.ks, et = 0.5f / f.kt;
    float slo = r.s0 - (r.smooth[0] ? es : 0), shi = r.s1 + (r.smooth[1] ? es : 0);
    float tlo = r.t0 - (r.smooth[2] ? et : 0), thi = r.t1 + (r.smooth[3] ? et : 0);

    // Picture coordinates (texels of the chosen level) as a linear function of the pixel position.
    float ax = 0, ay = 0, ac = 0, bx = 0, by = 0, bc = 0;
    int tw = 0, th = 0;
    float txLo = 0, txHi = 0, tyLo = 0, tyHi = 0;
    const uint8_t* texPx = nullptr;
    if (tex) {
        tw = tex->width, th = tex->height;
        float du = (r.u1 - r.u0) / (r.ms1 - r.ms0), dv = (r.v1 - r.v0) / (r.mt1 - r.mt0);
        // X = (u0 + (s - ms0) * du) * tw ; Y = (1 - v0 - (t - mt0) * dv) * th
        ax = f.sx * du * float(tw), ay = f.sy * du * float(tw), ac = (r.u0 + (f.sc - r.ms0) * du) * float(tw);
        bx = -f.tx * dv * float(th), by = -f.ty * dv * float(th),
        bc = (1 - r.v0 - (f.tc - r.mt0) * dv) * float(th);
        texPx = tex->pixels.data();
        // Filtering stays inside the piece's own texels, so a stretched middle never takes colour
        // from its borders.
        txLo = std::min(r.u0, r.u1) * float(tw), txHi = std::max(std::max(r.u0, r.u1) * float(tw) - 1, txLo);
        tyLo = (1 - std::max(r.v0, r.v1)) * float(th),
        tyHi = std::max((1 - std::min(r.v0, r.v1)) * float(th) - 1, tyLo);
    }

    const bool sm0 = r.smooth[0], sm1 = r.smooth[1], sm2 = r.smooth[2], sm3 = r.smooth[3];
    const int txMax = int(txHi), tyMax = int(tyHi);
    // A tint equal in all channels (white, or white fading) scales whole pixels.
    const bool even = sh.r == sh.a && sh.g == sh.a && sh.b == sh.a && !sh.grey;
    const bool fastInner = even && !radial.on;
    const unsigned evenTint = unsigned(sh.a);
    const uint32_t* tex32 = texPx ? reinterpret_cast<const uint32_t*>(texPx) : nullptr;
    const uint32_t solid =
        Scale4(0xFFFFFFFFu, std::min(256u, evenTint)) | (evenTint >= 256 ? 0xFF000000u : 0);

    // One pixel: texels ix and ix1 of picture rows row0 and row1 blended by fx and fy (or white when
    // there is no picture), tinted, times coverage, over the target; painted when the row is done.
    thread_local EdgeBatch pending;
    pending.n = 0;
    auto shadeTexels = [&](uint8_t* d, const uint8_t* row0, const uint8_t* row1, int ix, int ix1, unsigned fx,
                           unsigned fy, unsigned c256) {
        uint32_t* at = reinterpret_cast<uint32_t*>(d);
        if (texPx) {
            const uint32_t* r0 = reinterpret_cast<const uint32_t*>(row0);
            const uint32_t* r1 = reinterpret_cast<const uint32_t*>(row1);
            pending.Add(at, r0[ix], r0[ix1], r1[ix], r1[ix1], fx, fy, c256);
        } else {
            pending.Add(at, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, fx, fy, c256);
        }
        if (pending.n == EdgeBatch::kMost) ShadeAll(pending, sh);
    };
    // The texel a picture coordinate falls on along one axis, the next one and the blend between.
    struct Axis {
        int i, i1;
        unsigned f;
    };
    auto axis = [](float v, float lo, float hi, int max) {
        float c = std::clamp(v, lo, hi);
        int i = int(c);  // at least 0: truncation is the floor
        return Axis{i, std::min(i + 1, max), unsigned((c - float(i)) * 256.f)};
    };
    auto texRow = [&](int iy) { return texPx + size_t(iy) * size_t(tw) * 4; };
    // One pixel at (xc, yc) anywhere.
    auto shade = [&](uint8_t* d, float xc, float yc, unsigned c256) {
        if (!texPx) return shadeTexels(d, nullptr, nullptr, 0, 0, 0, 0, c256);
        const Axis ux = axis(ax * xc + ay * yc + ac - 0.5f, txLo, txHi, txMax);
        const Axis uy = axis(bx * xc + by * yc + bc - 0.5f, tyLo, tyHi, tyMax);
        shadeTexels(d, texRow(uy.i), texRow(uy.i1), ux.i, ux.i1, ux.f, uy.f, c256);
    };

    // Upright: s and the picture's x follow the pixel's x alone, t and the picture's y its y alone, so
    // what a column needs (its texels, its coverage by the s edges) is worked out once for all rows.
    const bool upright = f.a.y == 0 && f.b.x == 0;
    struct Column {
        float cov;  // coverage by the s edges
        int ix, ix1;
        unsigned fx;
        bool in;  // inside the unsmoothed s edges
    };
    thread_local std::vector<Column> columnsOfThread;
    std::vector<Column>& columns = columnsOfThread;
    if (upright) {
        columns.resize(size_t(x1 - x0));
        const float yc = float(y0) + 0.5f, srow = f.sy * yc + f.sc;
        for (int x = x0; x < x1; ++x) {
            const float xc = float(x) + 0.5f, s = f.sx * xc + srow;
            Column& c = columns[size_t(x - x0)];
            c.cov = 1, c.in = true;
            if (sm0)
                c.cov *= Sat((s - r.s0) * f.ks + 0.5f);
            else if (s < r.s0)
                c.in = false;
            if (sm1)
                c.cov *= Sat((r.s1 - s) * f.ks + 0.5f);
            else if (s >= r.s1)
                c.in = false;
            c.ix = c.ix1 = 0, c.fx = 0;
            if (texPx) {
                const Axis ux = axis(ax * xc + ay * yc + ac - 0.5f, txLo, txHi, txMax);
                c.ix = ux.i, c.ix1 = ux.i1, c.fx = ux.f;
            }
        }
    }

    // Pixels in the inner span lie a half pixel or more inside every edge: no coverage to work out.
    const float silo = r.s0 + (sm0 ? es : 0) + 1e-4f, sihi = r.s1 - (sm1 ? es : 0) - 1e-4f;
    const float tilo = r.t0 + (sm2 ? et : 0) + 1e-4f, tihi = r.t1 - (sm3 ? et : 0) - 1e-4f;
    // The span of a row along one axis, outer (every pixel the accepted range may touch) or inner.
    auto narrow = [](float k, float base, float a, float b, bool inner, float& lo, float& hi) {
        if (std::fabs(k) < 1e-9f) {
            if (base < a || base > b) lo = 1, hi = 0;
            return;
        }
        float xa = (a - base) / k - 0.5f, xb = (b - base) / k - 0.5f;
        if (xa > xb) std::swap(xa, xb);
        if (inner)
            lo = std::max(lo, std::ceil(xa)), hi = std::min(hi, std::floor(xb) + 1);
        else
            lo = std::max(lo, std::floor(xa)), hi = std::min(hi, std::ceil(xb) + 1);
    };
    float sLo = 0, sHi = 0, siLo = 0, siHi = 0;  // an upright region's s spans, the same every row
    // How the inner span of an upright picture row is laid: where it reads the picture, and which
    // stretches of it go which way (the same for every row of an upright region).
    struct {
        bool ready = false;
        int64_t axF = 0, x0F = 0, loF = 0, hiF = 0;
        bool one = false, step = false;  // xa1, xb1 and xa2, xb2 worked out
        int xa1 = 0, xb1 = 0, xa2 = 0, xb2 = 0;
    } plan;
#if defined(__SSE2__)
    // An upright region's picture rows blended across its span (see the stepped inner span): the
    // picture columns and weights of its pixels, and the last two picture rows done.
    struct {
        bool ready = false;
        int x = 0, n = 0;
        int iy[2] = {-1, -1};
    } spanRows;
    thread_local std::vector<int> acrossIx;
    thread_local std::vector<Lanes> acrossW, acrossRows;
#endif
    for (int y = y0; y < y1; ++y) {
        float yc = float(y) + 0.5f;
        float srow = f.sy * yc + f.sc, trow = f.ty * yc + f.tc;
        // The span of this row inside the accepted ranges, and the inner span.
        float lo = float(x0), hi = float(x1), ilo = float(x0), ihi = float(x1);
        if (!upright || y == y0) {
            narrow(f.sx, srow, slo, shi, false, lo, hi);
            narrow(f.sx, srow, silo, sihi, true, ilo, ihi);
            sLo = lo, sHi = hi, siLo = ilo, siHi = ihi;
        } else {
            lo = sLo, hi = sHi, ilo = siLo, ihi = siHi;
        }
        narrow(f.tx, trow, tlo, thi, false, lo, hi);
        if (lo >= hi) continue;
        narrow(f.tx, trow, tilo, tihi, true, ilo, ihi);
        int xs = int(lo), xe = int(hi);
        int xi0 = xs, xi1 = xs;
        if (ilo < ihi && !radial.on) xi0 = std::clamp(int(ilo), xs, xe), xi1 = std::clamp(int(ihi), xi0, xe);

        // An upright row: its t edges' coverage and its picture rows, for every pixel of it.
        float rowC = 1, rowD = 1;
        const uint8_t *row0 = nullptr, *row1 = nullptr;
        unsigned rowFy = 0;
        if (upright) {
            const float xc = float(x0) + 0.5f, t = f.tx * xc + trow;
            if (sm2)
                rowC = Sat((t - r.t0) * f.kt + 0.5f);
            else if (t < r.t0)
                continue;
            if (sm3)
                rowD = Sat((r.t1 - t) * f.kt + 0.5f);
            else if (t >= r.t1)
                continue;
            if (texPx) {
                const Axis uy = axis(bx * xc + by * yc + bc - 0.5f, tyLo, tyHi, tyMax);
                row0 = texRow(uy.i), row1 = texRow(uy.i1), rowFy = uy.f;
            }
        }

        auto edge = [&](int x) {
            float xc = float(x) + 0.5f;
            float cov = 1;
            if (upright) {
                const Column& c = columns[size_t(x - x0)];
                if (!c.in) return;
                cov = c.cov;
                if (sm2) cov *= rowC;
                if (sm3) cov *= rowD;
            } else {
                float s = f.sx * xc + srow, t = f.tx * xc + trow;
                if (sm0)
                    cov *= Sat((s - r.s0) * f.ks + 0.5f);
                else if (s < r.s0)
                    return;
                if (sm1)
                    cov *= Sat((r.s1 - s) * f.ks + 0.5f);
                else if (s >= r.s1)
                    return;
                if (sm2)
                    cov *= Sat((t - r.t0) * f.kt + 0.5f);
                else if (t < r.t0)
                    return;
                if (sm3)
                    cov *= Sat((r.t1 - t) * f.kt + 0.5f);
                else if (t >= r.t1)
                    return;
            }
            if (radial.on) cov *= radial.Coverage(xc, yc);
            int c256 = Clamp256(cov);
            if (c256 <= 0) return;
            if (upright) {
                const Column& c = columns[size_t(x - x0)];
                shadeTexels(dst.at(x, y), row0, row1, c.ix, c.ix1, c.fx, rowFy, unsigned(c256));
            } else {
                shade(dst.at(x, y), xc, yc, unsigned(c256));
            }
        };
        // An upright row's edge pixels as edge() paints them, in one loop rather than a call a pixel.
        auto uprightEdges = [&](int xa, int xb) {
            for (int x = xa; x < xb; ++x) {
                const Column& c = columns[size_t(x - x0)];
                if (!c.in) continue;
                float cov = c.cov;
                if (sm2) cov *= rowC;
                if (sm3) cov *= rowD;
                if (radial.on) cov *= radial.Coverage(float(x) + 0.5f, yc);
                const int c256 = Clamp256(cov);
                if (c256 <= 0) continue;
                shadeTexels(dst.at(x, y), row0, row1, c.ix, c.ix1, c.fx, rowFy, unsigned(c256));
            }
        };
        if (upright)
            uprightEdges(xs, xi0);
        else
            for (int x = xs; x < xi0; ++x) edge(x);
        if (fastInner && xi1 > xi0) {
            // The inside of the span, untinted or tinted evenly: whole pixels at a time.
            uint32_t* d = reinterpret_cast<uint32_t*>(dst.at(xi0, y));
            float x0c = float(xi0) + 0.5f;
            if (!texPx) {
                OverSolidSpan(d, xi1 - xi0, solid);
            } else {
                // Positions are worked out per pixel, never stepped along the row, so a pixel comes
                // out the same whichever part of the row is painted.
                if (bx == 0) {
                    // Upright: the picture row stays the same along the span.
                    float Y = bx * x0c + by * yc + bc - 0.5f;
                    float cy = std::clamp(Y, tyLo, tyHi);
                    int iy = int(cy);
                    unsigned fy = unsigned((cy - float(iy)) * 256.f);
                    const uint32_t* r0 = tex32 + size_t(iy) * size_t(tw);
                    const uint32_t* r1 = tex32 + size_t(std::min(iy + 1, tyMax)) * size_t(tw);
                    // Along the row in 16.16 fixed point, from the pixel's own x (whole numbers
                    // only: no conversions between float and int in the loop). An upright
                    // region's rows all start alike: worked out on its first row.
                    if (!upright || !plan.ready) {
                        plan.axF = std::llround(double(ax) * 65536.0);
                        plan.x0F = std::llround((double(ay) * yc + ac - 0.5 + double(ax) * 0.5) * 65536.0);
                        plan.loF = int64_t(std::ceil(double(txLo) * 65536.0));
                        plan.hiF = std::max(plan.loF, int64_t(std::floor(double(txHi) * 65536.0)));
                        plan.ready = true;
                        plan.one = plan.step = false;
                    }
                    const int64_t axF = plan.axF, x0F = plan.x0F, loF = plan.loF, hiF = plan.hiF;
                    // One pixel by itself, its texels clamped to the picture: the span's ends and
                    // whatever the vector loops leave.
                    auto onePixel = [&](int px, uint32_t* at) {
                        const int64_t XF = std::clamp(x0F + axF * px, loF, hiF);
                        int ix = int(XF >> 16);
                        unsigned fx = unsigned(XF >> 8) & 255u;
                        int ix1 = std::min(ix + 1, txMax);
                        // A picture at the window's scale often lands on whole texels: no filtering
                        // to do (a blend by 0 is the texel itself).
                        uint32_t top = fx ? Lerp2(r0[ix], r0[ix1], fx) : r0[ix];
                        uint32_t c = fy ? Lerp2(top, fx ? Lerp2(r1[ix], r1[ix1], fx) : r1[ix], fy) : top;
                        if (evenTint < 256) c = Scale4(c, evenTint);
                        if (c >> 24) *at = Over4(c, *at);
                    };
                    int x = xi0;
#if defined(__SSE2__)
                    // A picture at the window's scale: one texel a pixel, so every pixel of the row
                    // takes the same blend of two neighbouring texels (none at all when it lands on
                    // whole texels), read straight along the picture's rows.
                    if (axF == 65536) {
                        // The pixels whose texel and the one after it need no clamping.
                        auto floorDiv = [](int64_t v) {
                            return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
                        };
                        if (!plan.one) {
                            plan.one = true;
                            const int64_t topF = std::min(hiF, int64_t(txMax - 1) * 65536 + 65535);
                            plan.xa1 = int(std::clamp<int64_t>(-floorDiv(x0F - loF), xi0, xi1));
                            plan.xb1 = int(std::clamp<int64_t>(floorDiv(topF - x0F) + 1, plan.xa1, xi1));
                        }
                        const int xa = plan.xa1, xb = plan.xb1;
                        if (xb - xa >= 4) {
                            for (; x < xa; ++x, ++d) onePixel(x, d);
                            const unsigned fxc = unsigned(x0F >> 8) & 255u;
                            const int64_t base = x0F >> 16;  // texel of pixel 0
                            const uint32_t* s0 = r0 + base;
                            const uint32_t* s1 = r1 + base;
                            const __m128i zero = _mm_setzero_si128();
                            const __m128i tint16 = _mm_set1_epi16(short(std::min(256u, evenTint)));
                            const __m128i fx16 = _mm_set1_epi16(short(fxc)), fy16 = _mm_set1_epi16(short(fy));
                            const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
                            auto load = [](const uint32_t* p) {
                                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                            };
                            for (; x + 4 <= xb; x += 4, d += 4) {
                                __m128i c;
                                if (fxc == 0 && fy == 0 && evenTint >= 256) {
                                    c = load(s0 + x);
                                } else {
                                    auto half = [&](auto unpack) {
                                        __m128i top = unpack(load(s0 + x), zero);
                                        if (fxc) top = Lerp16(top, unpack(load(s0 + x + 1), zero), fx16);
                                        if (fy) {
                                            __m128i bottom = unpack(load(s1 + x), zero);
                                            if (fxc)
                                                bottom = Lerp16(bottom, unpack(load(s1 + x + 1), zero), fx16);
                                            top = Lerp16(top, bottom, fy16);
                                        }
                                        return evenTint < 256
                                                   ? _mm_srli_epi16(_mm_mullo_epi16(top, tint16), 8)
                                                   : top;
                                    };
                                    c = _mm_packus_epi16(
                                        half([](__m128i v, __m128i z) { return _mm_unpacklo_epi8(v, z); }),
                                        half([](__m128i v, __m128i z) { return _mm_unpackhi_epi8(v, z); }));
                                }
                                __m128i a = _mm_and_si128(c, opaque);
                                __m128i* dp = reinterpret_cast<__m128i*>(d);
                                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, opaque)) == 0xFFFF)
                                    _mm_storeu_si128(dp, c);  // all opaque
                                else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) != 0xFFFF)
                                    _mm_storeu_si128(dp, Over4x4(c, _mm_loadu_si128(dp)));
                            }
                        }
                    }
                    const __m128i zero = _mm_setzero_si128();
                    const __m128i tint16 = _mm_set1_epi16(short(std::min(256u, evenTint)));
                    const __m128i fy16 = _mm_set1_epi16(short(fy));
                    if (axF > 0 && x < xi1) {
                        // Any other step: the pixels whose two texels need no clamping read them as
                        // one pair from each picture row. Whole numbers step exactly, so stepping
                        // gives each pixel the position it would have by itself.
                        auto floorDiv = [axF](int64_t v) {
                            return v >= 0 ? v / axF : -((-v + axF - 1) / axF);
                        };
                        if (!plan.step) {
                            plan.step = true;
                            const int64_t topF = std::min(hiF, int64_t(txMax - 1) * 65536 + 65535);
                            plan.xa2 = int(std::clamp<int64_t>(-floorDiv(x0F - loF), x, xi1));
                            plan.xb2 = int(std::clamp<int64_t>(floorDiv(topF - x0F) + 1, plan.xa2, xi1));
                        }
                        const int xa = plan.xa2, xb = plan.xb2;
                        if (xb - xa >= 4) {
                            for (; x < xa; ++x, ++d) onePixel(x, d);
                            const __m128i k256 = _mm_set1_epi16(256);
                            int64_t XF = x0F + axF * x;
                            // Two pixels: each one's pair of texels blended across, then down.
                            auto two = [&]() {
                                const int ixA = int(XF >> 16);
                                const __m128i fA = _mm_set1_epi16(short(unsigned(XF >> 8) & 255u));
                                XF += axF;
                                const int ixB = int(XF >> 16);
                                const __m128i fB = _mm_set1_epi16(short(unsigned(XF >> 8) & 255u));
                                XF += axF;
                                const __m128i wA = _mm_unpacklo_epi64(_mm_sub_epi16(k256, fA), fA);
                                const __m128i wB = _mm_unpacklo_epi64(_mm_sub_epi16(k256, fB), fB);
                                auto pair = [&](const uint32_t* row, int ix) {
                                    return _mm_unpacklo_epi8(
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + ix)), zero);
                                };
                                auto across = [&](const uint32_t* row) {
                                    __m128i a = _mm_mullo_epi16(pair(row, ixA), wA),
                                            b = _mm_mullo_epi16(pair(row, ixB), wB);
                                    return _mm_srli_epi16(
                                        _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
                                };
                                __m128i c = across(r0);
                                if (fy) c = Lerp16(c, across(r1), fy16);
                                return evenTint < 256 ? _mm_srli_epi16(_mm_mullo_epi16(c, tint16), 8) : c;
                            };
                            if (upright) {
                                // Every row of an upright region reads the same columns of the
                                // picture: each picture row is blended across once for the whole
                                // span and kept, as the next row of pixels mostly reads it again
                                // (as its upper or its lower row). The same steps as two(), so
                                // the same bits.
                                const int n = (xb - x) & ~3;
                                if (!spanRows.ready || spanRows.x != x || spanRows.n != n) {
                                    spanRows.ready = true, spanRows.x = x, spanRows.n = n;
                                    spanRows.iy[0] = spanRows.iy[1] = -1;
                                    acrossIx.resize(size_t(n));
                                    acrossW.resize(size_t(n));
                                    acrossRows.resize(size_t(n));  // two rows of n / 2 pixel pairs
                                    int64_t XF = x0F + axF * x;
                                    for (int j = 0; j < n; ++j, XF += axF) {
                                        const __m128i fj = _mm_set1_epi16(short(unsigned(XF >> 8) & 255u));
                                        acrossIx[size_t(j)] = int(XF >> 16);
                                        acrossW[size_t(j)].v =
                                            _mm_unpacklo_epi64(_mm_sub_epi16(k256, fj), fj);
                                    }
                                }
                                const int pairs = n / 2;
                                // The slot holding picture row iy blended across, made in the slot
                                // other than keep when missing.
                                auto slot = [&](int iyv, int keep) {
                                    for (int k = 0; k < 2; ++k)
                                        if (spanRows.iy[k] == iyv) return k;
                                    const int k = keep == 0 ? 1 : 0;
                                    spanRows.iy[k] = iyv;
                                    const uint32_t* row = tex32 + size_t(iyv) * size_t(tw);
                                    Lanes* out = acrossRows.data() + size_t(k) * size_t(pairs);
                                    const int* ix = acrossIx.data();
                                    const Lanes* w = acrossW.data();
                                    for (int j = 0; j < pairs; ++j) {
                                        auto pair = [&](int i) {
                                            return _mm_unpacklo_epi8(
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)),
                                                zero);
                                        };
                                        __m128i a = _mm_mullo_epi16(pair(ix[2 * j]), w[2 * j].v),
                                                b = _mm_mullo_epi16(pair(ix[2 * j + 1]), w[2 * j + 1].v);
                                        out[j].v = _mm_srli_epi16(
                                            _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)),
                                            8);
                                    }
                                    return k;
                                };
                                const int iy1 = std::min(iy + 1, tyMax);
                                int k1 = -1;
                                if (fy)
                                    for (int k = 0; k < 2; ++k)
                                        if (spanRows.iy[k] == iy1) k1 = k;
                                const int k0 = slot(iy, k1);
                                if (fy) k1 = slot(iy1, k0);
                                const Lanes* h0 = acrossRows.data() + size_t(k0) * size_t(pairs);
                                const Lanes* h1 = fy ? acrossRows.data() + size_t(k1) * size_t(pairs) : h0;
                                for (int j = 0; j < pairs; j += 2, x += 4, d += 4) {
                                    __m128i lo = h0[j].v, hi = h0[j + 1].v;
                                    if (fy)
                                        lo = Lerp16(lo, h1[j].v, fy16), hi = Lerp16(hi, h1[j + 1].v, fy16);
                                    if (evenTint < 256)
                                        lo = _mm_srli_epi16(_mm_mullo_epi16(lo, tint16), 8),
                                        hi = _mm_srli_epi16(_mm_mullo_epi16(hi, tint16), 8);
                                    StoreOver(d, _mm_packus_epi16(lo, hi));
                                }
                            }
                            for (; x + 4 <= xb; x += 4, d += 4) {
                                __m128i lo = two();
                                __m128i hi = two();
                                StoreOver(d, _mm_packus_epi16(lo, hi));
                            }
                        }
                    }
                    for (; x + 4 <= xi1; x += 4, d += 4) {
                        alignas(16) uint32_t p00[4], p10[4], p01[4], p11[4];
                        unsigned fx[4];
                        for (int j = 0; j < 4; ++j) {
                            const int64_t XF = std::clamp(x0F + axF * (x + j), loF, hiF);
                            int ix = int(XF >> 16), ix1 = std::min(ix + 1, txMax);
                            fx[j] = unsigned(XF >> 8) & 255u;
                            p00[j] = r0[ix], p10[j] = r0[ix1], p01[j] = r1[ix], p11[j] = r1[ix1];
                        }
                        auto half = [&](int j, auto unpack) {
                            __m128i f = Weights2(fx[j], fx[j + 1]);
                            auto ld = [&](const uint32_t* v) {
                                return unpack(_mm_load_si128(reinterpret_cast<const __m128i*>(v)), zero);
                            };
                            __m128i top = Lerp16(ld(p00), ld(p10), f), bottom = Lerp16(ld(p01), ld(p11), f);
                            __m128i c = Lerp16(top, bottom, fy16);
                            return _mm_srli_epi16(_mm_mullo_epi16(c, tint16), 8);
                        };
                        __m128i lo = half(0, [](__m128i v, __m128i z) { return _mm_unpacklo_epi8(v, z); });
                        __m128i hi = half(2, [](__m128i v, __m128i z) { return _mm_unpackhi_epi8(v, z); });
                        StoreOver(d, _mm_packus_epi16(lo, hi));
                    }
#endif
                    for (; x < xi1; ++x, ++d) onePixel(x, d);
                } else {
                    const float rowX = ay * yc + ac - 0.5f, rowY = by * yc + bc - 0.5f;
                    int x = xi0;
#if defined(__SSE2__)
                    // Turned: four pixels at a time, their positions worked out in the vector lanes
                    // exactly as the scalar loop below does, the texels gathered one by one.
                    const __m128 ax4 = _mm_set1_ps(ax), bx4 = _mm_set1_ps(bx), rowX4 = _mm_set1_ps(rowX),
                                 rowY4 = _mm_set1_ps(rowY), half4 = _mm_set1_ps(0.5f),
                                 k256f = _mm_set1_ps(256.f);
                    const __m128 xLo4 = _mm_set1_ps(txLo), xHi4 = _mm_set1_ps(txHi), yLo4 = _mm_set1_ps(tyLo),
                                 yHi4 = _mm_set1_ps(tyHi);
                    const __m128i txMax4 = _mm_set1_epi32(txMax), tyMax4 = _mm_set1_epi32(tyMax),
                                  lanes = _mm_set_epi32(3, 2, 1, 0), one = _mm_set1_epi32(1);
                    const __m128i zero = _mm_setzero_si128();
                    const __m128i tint16 = _mm_set1_epi16(short(std::min(256u, evenTint)));
                    // min(v, most) lane by lane (SSE2 has no 32-bit min).
                    auto upTo = [](__m128i v, __m128i most) {
                        __m128i over = _mm_cmpgt_epi32(v, most);
                        return _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, v));
                    };
                    for (; x + 4 <= xi1; x += 4, d += 4) {
                        const __m128 xc =
                            _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lanes)), half4);
                        const __m128 cx =
                            _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(ax4, xc), rowX4), xLo4), xHi4);
                        const __m128 cy =
                            _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(bx4, xc), rowY4), yLo4), yHi4);
                        const __m128i ix = _mm_cvttps_epi32(cx), iy = _mm_cvttps_epi32(cy);
                        alignas(16) int ixs[4], ix1s[4], iys[4], iy1s[4], fxs[4], fys[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(ixs), ix);
                        _mm_store_si128(reinterpret_cast<__m128i*>(iys), iy);
                        _mm_store_si128(reinterpret_cast<__m128i*>(ix1s),
                                        upTo(_mm_add_epi32(ix, one), txMax4));
                        _mm_store_si128(reinterpret_cast<__m128i*>(iy1s),
                                        upTo(_mm_add_epi32(iy, one), tyMax4));
                        _mm_store_si128(
                            reinterpret_cast<__m128i*>(fxs),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(cx, _mm_cvtepi32_ps(ix)), k256f)));
                        _mm_store_si128(
                            reinterpret_cast<__m128i*>(fys),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(cy, _mm_cvtepi32_ps(iy)), k256f)));
                        alignas(16) uint32_t p00[4], p10[4], p01[4], p11[4];
                        for (int j = 0; j < 4; ++j) {
                            const uint32_t* r0 = tex32 + size_t(iys[j]) * size_t(tw);
                            const uint32_t* r1 = tex32 + size_t(iy1s[j]) * size_t(tw);
                            p00[j] = r0[ixs[j]], p10[j] = r0[ix1s[j]], p01[j] = r1[ixs[j]],
                            p11[j] = r1[ix1s[j]];
                        }
                        auto halfOf = [&](int j, auto unpack) {
                            auto ld = [&](const uint32_t* v) {
                                return unpack(_mm_load_si128(reinterpret_cast<const __m128i*>(v)), zero);
                            };
                            const __m128i fx = Weights2(unsigned(fxs[j]), unsigned(fxs[j + 1]));
                            __m128i top = Lerp16(ld(p00), ld(p10), fx), bottom = Lerp16(ld(p01), ld(p11), fx);
                            __m128i c = Lerp16(top, bottom, Weights2(unsigned(fys[j]), unsigned(fys[j + 1])));
                            return _mm_srli_epi16(_mm_mullo_epi16(c, tint16), 8);
                        };
                        __m128i lo = halfOf(0, [](__m128i v, __m128i z) { return _mm_unpacklo_epi8(v, z); });
                        __m128i hi = halfOf(2, [](__m128i v, __m128i z) { return _mm_unpackhi_epi8(v, z); });
                        StoreOver(d, _mm_packus_epi16(lo, hi));
                    }
#endif
                    for (; x < xi1; ++x, ++d) {
                        float xc = float(x) + 0.5f;
                        float cx = std::clamp(ax * xc + rowX, txLo, txHi),
                              cy = std::clamp(bx * xc + rowY, tyLo, tyHi);
                        int ix = int(cx), iy = int(cy);
                        unsigned fx = unsigned((cx - float(ix)) * 256.f),
                                 fy = unsigned((cy - float(iy)) * 256.f);
                        int ix1 = std::min(ix + 1, txMax), iy1 = std::min(iy + 1, tyMax);
                        const uint32_t* r0 = tex32 + size_t(iy) * size_t(tw);
                        const uint32_t* r1 = tex32 + size_t(iy1) * size_t(tw);
                        uint32_t c = Lerp2(Lerp2(r0[ix], r0[ix1], fx), Lerp2(r1[ix], r1[ix1], fx), fy);
                        if (evenTint < 256) c = Scale4(c, evenTint);
                        if (c >> 24) *d = Over4(c, *d);
                    }
                }
            }
        } else {
            uint8_t* d = dst.at(xi0, y);
            if (upright) {
                for (int x = xi0; x < xi1; ++x, d += 4) {
                    const Column& c = columns[size_t(x - x0)];
                    shadeTexels(d, row0, row1, c.ix, c.ix1, c.fx, rowFy, 256);
                }
            } else {
                for (int x = xi0; x < xi1; ++x, d += 4) shade(d, float(x) + 0.5f, yc, 256);
            }
        }
        int ex0 = std::max(xi1, xi0), ex1 = xe;
        if (radial.on) radial.Narrow(yc, ex0, ex1);
        if (upright)
            uprightEdges(ex0, ex1);
        else
            for (int x = ex0; x < ex1; ++x) edge(x);
        ShadeAll(pending, sh);
    }
}

// The level of a picture's halvings that keeps about one texel per pixel.
const Image* PickLevel(const Texture& tex, const QuadFrame& f, const Region& r) {
    const Image& base = tex.base();
    float du = (r.u1 - r.u0) / (r.ms1 - r.ms0) * float(base.width);
    float dv = (r.v1 - r.v0) / (r.mt1 - r.mt0) * float(base.height);
    // Texels per pixel along the pixel axes.
    float rx = std::hypot(f.sx * du, f.tx * dv), ry = std::hypot(f.sy * du, f.ty * dv);
    float rho = std::max(rx, ry);
    int level = rho > 1 ? int(std::floor(std::log2(rho) + 0.3f)) : 0;
    level = std::clamp(level, 0, int(tex.levels.size()) - 1);
    return &tex.levels[size_t(level)];
}

// The pieces a quad is drawn in, as spans of s and t with the stretches of the picture they show:
// nine for a picture with borders, else one.
struct Pieces {
    float sb[4] = {0, 1, 1, 1}, tb[4] = {0, 1, 1, 1}, ub[4] = {0, 1, 1, 1}, vb[4] = {0, 1, 1, 1};
    int ns = 1, nt = 1;
};
Pieces SplitQuad(const Quad& q, const Texture* tex) {
    Pieces p;
    if (!tex || !tex->sliced()) return p;
    float w = (q.corners[3] - q.corners[0]).magnitude(), h = (q.corners[1] - q.corners[0]).magnitude();
    // A picture drawn smaller than its natural size keeps its proportions, borders included.
    float kb = std::min({1.f, w / tex->nativeSize.x, h / tex->nativeSize.y});
    float l = tex->border[0] * kb, b = tex->border[1] * kb, rr = tex->border[2] * kb, t = tex->border[3] * kb;
    // Borders wider than the quad shrink together, as a short button still shows both ends.
    if (l + rr > w && l + rr > 0) {
        float k = w / (l + rr);
        l *= k, rr *= k;
    }
    if (b + t > h && b + t > 0) {
        float k = h / (b + t);
        b *= k, t *= k;
    }
    if (w > 0 && h > 0) {
        p.ns = 3, p.nt = 3;
        p.sb[1] = l / w, p.sb[2] = 1 - rr / w, p.sb[3] = 1;
        p.ub[1] = tex->border[0] / tex->nativeSize.x, p.ub[2] = 1 - tex->border[2] / tex->nativeSize.x,
        p.ub[3] = 1;
        p.tb[1] = b / h, p.tb[2] = 1 - t / h, p.tb[3] = 1;
        p.vb[1] = tex->border[1] / tex->nativeSize.y, p.vb[2] = 1 - tex->border[3] / tex->nativeSize.y,
        p.vb[3] = 1;
    }
    return p;
}

// Narrows [a, b) to the pixels x whose centre puts k * (x + 0.5) + m inside [lo, hi], one pixel
// fewer at each end (rounding in the painter's own arithmetic never reaches that far).
void NarrowTo(float k, float m, float lo, float hi, int& a, int& b) {
    if (!(lo <= hi)) {
        b = a;
        return;
    }
    if (std::fabs(k) < 1e-9f) {
        if (m < lo || m > hi) b = a;
        return;
    }
    float x0 = (lo - m) / k - 0.5f, x1 = (hi - m) / k - 0.5f;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::clamp(x0, -1e6f, 1e6f), x1 = std::clamp(x1, -1e6f, 1e6f);
    a = std::max(a, int(std::ceil(x0)) + 1);
    b = std::min(b, int(std::floor(x1)));
}

// The pixels an upright quad paints fully opaque whatever lies beneath (an opaque tint, a full fill,
// inside its smoothed edges, where the picture level it reads has only opaque texels around): what is
// painted there before it cannot show. Empty when there are none or the quad is turned.
PixelRect OpaqueArea(const Quad& q, const Texture* tex, const Viewport& vp) {
    if (q.color.a < 1 || q.fillAmount < 1 || q.texture) return {};
    QuadFrame f;
    f.p0 = vp.ToPixel(q.corners[0]);
    f.a = vp.ToPixel(q.corners[3]) - f.p0;
    f.b = vp.ToPixel(q.corners[1]) - f.p0;
    if (f.a.y != 0 || f.b.x != 0 || !f.Build()) return {};
    const Pieces pc = SplitQuad(q, tex);
    const int i = pc.ns == 3 ? 1 : 0, j = pc.nt == 3 ? 1 : 0;  // the middle piece
    Region r;
    r.ms0 = r.s0 = pc.sb[i], r.ms1 = r.s1 = pc.sb[i + 1];
    r.mt0 = r.t0 = pc.tb[j], r.mt1 = r.t1 = pc.tb[j + 1];
    if (r.s1 - r.s0 <= 1e-6f || r.t1 - r.t0 <= 1e-6f) return {};
    r.u0 = pc.ub[i], r.u1 = pc.ub[i + 1], r.v0 = pc.vb[j], r.v1 = pc.vb[j + 1];
    const float es = 0.5f / f.ks, et = 0.5f / f.kt;
    int x0 = -1000000, x1 = 1000000, y0 = -1000000, y1 = 1000000;
    NarrowTo(f.sx, f.sc, r.s0 + es, r.s1 - es, x0, x1);
    NarrowTo(f.ty, f.tc, r.t0 + et, r.t1 - et, y0, y1);
    if (tex) {
        const Image* level = PickLevel(*tex, f, r);
        const size_t li = size_t(level - tex->levels.data());
        if (li >= tex->opaque.size() || tex->opaque[li].empty()) return {};
        const TexelBox& ob = tex->opaque[li];
        const float tw = float(level->width), th = float(level->height);
        // The painter's own picture coordinates (see RasterRegion): both texels each pixel filters
        // between lie in the opaque box, and inside the piece's own texels.
        const float du = (r.u1 - r.u0) / (r.ms1 - r.ms0), dv = (r.v1 - r.v0) / (r.mt1 - r.mt0);
        const float ax = f.sx * du * tw, ac = (r.u0 + (f.sc - r.ms0) * du) * tw;
        const float by = -f.ty * dv * th, bc = (1 - r.v0 - (f.tc - r.mt0) * dv) * th;
        const float txLo = std::min(r.u0, r.u1) * tw, txHi = std::max(std::max(r.u0, r.u1) * tw - 1, txLo);
        const float tyLo = (1 - std::max(r.v0, r.v1)) * th,
                    tyHi = std::max((1 - std::min(r.v0, r.v1)) * th - 1, tyLo);
        NarrowTo(ax, ac - 0.5f, std::max(float(ob.x0), txLo) + 0.01f,
                 std::min(float(ob.x1) - 1, txHi) - 0.01f, x0, x1);
        NarrowTo(by, bc - 0.5f, std::max(float(ob.y0), tyLo) + 0.01f,
                 std::min(float(ob.y1) - 1, tyHi) - 0.01f, y0, y1);
    }
    PixelRect out{x0, y0, x1, y1};
    return out.empty() ? PixelRect{} : out;
}

}  // namespace

// Threads that live as long as the renderer and paint bands of rows when asked; the caller paints
// its share too and returns once every band is done.
class SoftwareRenderer::Pool {
public:
    explicit Pool(int workers) {
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int workers() const { return int(threads_.size()); }

    void Run(int jobs, const std::function<void(int)>& job) {
        std::unique_lock<std::mutex> lk(m_);
        job_ = &job, next_ = 0, count_ = jobs, left_ = jobs;
        ++round_;
        wake_.notify_all();
        Work(lk);
        done_.wait(lk, [&] { return left_ == 0; });
        job_ = nullptr;
    }

private:
    void Work(std::unique_lock<std::mutex>& lk) {
        while (job_ && next_ < count_) {
            int k = next_++;
            const std::function<void(int)>* job = job_;
            lk.unlock();
            (*job)(k);
            lk.lock();
            if (--left_ == 0) done_.notify_all();
        }
    }
    void Loop() {
        std::unique_lock<std::mutex> lk(m_);
        unsigned seen = 0;
        for (;;) {
            wake_.wait(lk, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            Work(lk);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int next_ = 0, count_ = 0, left_ = 0;
    unsigned round_ = 0;
    bool stop_ = false;
};

namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Whole pixels around a float box, one more on each side than the painter reaches.
PixelRect Around(float minx, float miny, float maxx, float maxy) {
    if (!(std::isfinite(minx) && std::isfinite(miny) && std::isfinite(maxx) && std::isfinite(maxy)))
        return {};
    auto c = [](float v) { return std::clamp(v, -1e6f, 1e6f); };
    return {int(std::floor(c(minx))) - 2, int(std::floor(c(miny))) - 2, int(std::ceil(c(maxx))) + 2,
            int(std::ceil(c(maxy))) + 2};
}

// Fewer, larger boxes: two boxes become one where that paints few pixels more than the two, and at
// most a handful are left (each box costs a pass over the list).
void MergeRects(std::vector<PixelRect>& rects) {
    constexpr size_t kMaxRects = 16;
    constexpr long long kSlack = 32 * 32;
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }),
                rects.end());
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                PixelRect u = Union(rects[i], rects[j]);
                if (u.area() <= rects[i].area() + rects[j].area() + kSlack) {
                    rects[i] = u;
                    rects.erase(rects.begin() + long(j));
                    merged = true;
                    break;
                }
            }
    }
    while (rects.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long long cost = Union(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (best < 0 || cost < best) best = cost, bi = i, bj = j;
            }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
}

}  // namespace

// Regions kept as finished pixels. A region's pixels depend only on what is in its key (where it
// lies, which picture and part of it, tint, fill, the clips around it), never on what lies beneath,
// so laying the kept pixels over the target with the painter's own blend gives exactly what painting
// it there again would. Only what was drawn at the same place two frames running is kept: a picture
// in flight is painted straight, every frame somewhere else.
class SoftwareRenderer::Kept {
public:
    // Draws the region where clip allows, tile by tile: a tile is laid from what is kept, kept first
    // when it was seen the frame before, else painted straight. Tiles hold what is kept to the parts
    // frames really repaint (a picture in flight over the backdrop keeps the tiles along its way, not
    // the whole backdrop) and what making one costs to its own pixels.
    void Draw(Image& target, const Clip& clip, const Clip& within, const QuadFrame& f, const Region& r,
              const Image* level, const Tint& sh, const Radial& radial) {
        const PixelRect box = RegionBox(within.x0, within.y0, within.x1, within.y1, f, r);
        const PixelRect part = Intersect(box, clip);
        if (part.empty()) return;
        Key key = MakeKey(within, f, r, level, sh, radial);
        const uint64_t base = key.hash;
        const int i0 = (part.x0 - box.x0) / kTile, i1 = (part.x1 - 1 - box.x0) / kTile;
        const int j0 = (part.y0 - box.y0) / kTile, j1 = (part.y1 - 1 - box.y0) / kTile;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const PixelRect piece{box.x0 + i * kTile, box.y0 + j * kTile,
                                      std::min(box.x1, box.x0 + (i + 1) * kTile),
                                      std::min(box.y1, box.y0 + (j + 1) * kTile)};
                const PixelRect now = Intersect(piece, clip);
                const uint32_t tile = uint32_t(j) << 16 | uint32_t(i);
                key.w.back() = tile;
                key.hash = (base ^ tile) * 1099511628211ull;
                Entry* e = Find(key, piece);
                if (!e) {
                    RasterRegion(Surface(target), now.x0, now.y0, now.x1, now.y1, f, r, level, sh, radial);
                    continue;
                }
                if (!e->ready.load(std::memory_order_acquire)) {
                    // Worked out on a blank piece: the painter's blend over nothing leaves the region's
                    // own premultiplied colour.
                    const int w = piece.x1 - piece.x0, h = piece.y1 - piece.y0;
                    e->px.assign(size_t(h) * size_t(w + kSpanWords), 0u);
                    RasterRegion(Surface(e->px.data() + kSpanWords, w + kSpanWords, piece.x0, piece.y0),
                                 piece.x0, piece.y0, piece.x1, piece.y1, f, r, level, sh, radial);
                    FindSpans(e->px.data(), w, h);
                    e->ready.store(true, std::memory_order_release);
                }
                Lay(*e, target, now);
            }
    }

    // After a frame: what went unused for a second is dropped, and over the allowance what went
    // unused longest.
    void EndFrame(long long budget) {
        budget_ = budget;
        ++frame_;
        if (frame_ % 16 == 0 || total_ > budget_) {
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (it->second.used + kUnused <= frame_) {
                    total_ -= Bytes(it->second.box);
                    it = entries_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (total_ > budget_) {
            std::vector<std::pair<unsigned long long, const Key*>> byUse;
            for (auto& [k, e] : entries_) byUse.push_back({e.used, &k});
            std::sort(byUse.begin(), byUse.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [used, k] : byUse) {
                if (total_ <= budget_ * 3 / 4) break;
                auto it = entries_.find(*k);
                total_ -= Bytes(it->second.box);
                entries_.erase(it);
            }
        }
        std::sort(seen_.begin(), seen_.end());
        seen_.erase(std::unique(seen_.begin(), seen_.end()), seen_.end());
        seenBefore_.swap(seen_);
        seen_.clear();
    }
    void Clear() {
        entries_.clear();
        seen_.clear();
        seenBefore_.clear();
        total_ = 0;
    }
    long long bytes() const { return total_; }

private:
    static constexpr int kTile = 64;                   // pixels a side
    static constexpr unsigned long long kUnused = 60;  // frames
    struct Key {
        std::array<uint32_t, 38> w{};  // the last word: which tile
        uint64_t hash = 0;
        bool operator==(const Key& o) const { return w == o.w; }
    };
    struct Hash {
        size_t operator()(const Key& k) const { return size_t(k.hash); }
    };
    struct Entry {
        PixelRect box;
        // Box's rows one after another, each its RowSpan and then its premultiplied pixels.
        std::vector<uint32_t> px;
        unsigned long long used = 0;
        std::atomic<bool> ready{false};
    };

    static long long Bytes(const PixelRect& box) {
        return box.area() * 4 + (long long)(box.y1 - box.y0) * (long long)sizeof(RowSpan);
    }

    // The kept tile for key, made (empty, for the caller to fill) when it was seen the frame before
    // and the allowance has room; null when the tile is to be painted straight, also while another
    // thread is still filling it.
    Entry* Find(const Key& key, const PixelRect& piece) {
        std::lock_guard<std::mutex> lk(m_);
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            Entry* e = &it->second;
            e->used = frame_;
            return e->ready.load(std::memory_order_acquire) ? e : nullptr;
        }
        bool again = std::binary_search(seenBefore_.begin(), seenBefore_.end(), key.hash);
        seen_.push_back(key.hash);
        const long long bytes = Bytes(piece);
        if (!again || total_ + bytes > budget_) return nullptr;
        // Made in the map's own node: one trip to memory less for every tile laid.
        Entry* e = &entries_.try_emplace(key).first->second;
        e->box = piece;
        e->used = frame_;
        total_ += bytes;
        return e;
    }

    static Key MakeKey(const Clip& within, const QuadFrame& f, const Region& r, const Image* level,
                       const Tint& sh, const Radial& radial) {
        Key k;
        size_t n = 0;
        auto put = [&](auto v) {
            static_assert(sizeof(v) == 4);
            std::memcpy(&k.w[n++], &v, 4);
        };
        uint64_t ptr = uint64_t(reinterpret_cast<uintptr_t>(level));
        put(uint32_t(ptr)), put(uint32_t(ptr >> 32));
        put(within.x0), put(within.y0), put(within.x1), put(within.y1);
        put(f.p0.x), put(f.p0.y), put(f.a.x), put(f.a.y), put(f.b.x), put(f.b.y);
        for (float v : {r.s0, r.s1, r.t0, r.t1, r.ms0, r.ms1, r.mt0, r.mt1, r.u0, r.u1, r.v0, r.v1}) put(v);
        put(uint32_t(r.smooth[0]) | uint32_t(r.smooth[1]) << 1 | uint32_t(r.smooth[2]) << 2 |
            uint32_t(r.smooth[3]) << 3 | uint32_t(sh.grey) << 4 | uint32_t(radial.on) << 5 |
            uint32_t(radial.wide) << 6);
        put(sh.r), put(sh.g), put(sh.b), put(sh.a);
        if (radial.on)
            for (float v : {radial.c.x, radial.c.y, radial.ns.x, radial.ns.y, radial.ne.x, radial.ne.y})
                put(v);
        uint64_t h = 1469598103934665603ull;
        for (uint32_t w : k.w) h = (h ^ w) * 1099511628211ull;
        k.hash = h;
        return k;
    }

    static void Lay(const Entry& e, Image& target, const Clip& clip) {
        const PixelRect c = Intersect(e.box, clip);
        if (c.empty()) return;
        const size_t stride = size_t(e.box.x1 - e.box.x0 + kSpanWords);
        for (int y = c.y0; y < c.y1; ++y) {
            const uint32_t* head = e.px.data() + size_t(y - e.box.y0) * stride;
            RowSpan sp;
            std::memcpy(&sp, head, sizeof sp);
            LayRow(reinterpret_cast<uint32_t*>(target.at(c.x0, y)), head + kSpanWords, sp, e.box.x0, c.x0,
                   c.x1);
        }
    }

    std::mutex m_;
    std::unordered_map<Key, Entry, Hash> entries_;  // nodes stay put: Entry pointers last until erased
    // Missed this frame (in any order), and the frame before (sorted): plain arrays, as a frame
    // misses hundreds of times and a set would allocate for each.
    std::vector<uint64_t> seen_, seenBefore_;
    long long total_ = 0, budget_ = 0;
    unsigned long long frame_ = 0;
};

struct SoftwareRenderer::PreparedText::Pixels {
    std::atomic<int> state{0};          // 0: not made, 1: being made, 2: made, 3: not to be kept
    unsigned long long preparedIn = 0;  // the frame the label was laid out for
    PixelRect box;
    std::vector<uint32_t> px;  // premultiplied ink, box's rows one after another
};

SoftwareRenderer::SoftwareRenderer(SpriteLibrary& sprites, Fonts& fonts) : sprites_(sprites), fonts_(fonts) {}
SoftwareRenderer::SoftwareRenderer() : SoftwareRenderer(SpriteLibrary::Shared(), Fonts::Shared()) {}
SoftwareRenderer::~SoftwareRenderer() = default;

namespace {
void HashIn(uint64_t& h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
template <class T>
void HashIn(uint64_t& h, const T& v) {
    HashIn(h, &v, sizeof v);
}
}  // namespace

// Whole repainted boxes as finished pixels, by what was drawn in them. A box is painted from its
// clear colours and the commands that reach into it alone (each pixel from its own position), so
// the same box with the same commands, clips and pictures comes out the same: it is copied. A box is
// kept the second time it is seen, so what changes for good costs nothing but a look-up.
class SoftwareRenderer::Boxes {
public:
    struct Key {
        uint64_t hash = 0;
        PixelRect box;
        std::vector<Command> cmds;
        std::vector<PixelRect> clips;
        bool operator==(const Key& o) const {
            return hash == o.hash && box == o.box && clips == o.clips && cmds == o.cmds;
        }
    };
    // The key of what is drawn in box, or false when something in it may change under the same
    // command (a picture made while drawing).
    static bool MakeKey(const std::vector<Command>& cmds, const std::vector<Prepared>& prep,
                        const PixelRect& box, Key& key) {
        key.box = box;
        key.cmds.clear(), key.clips.clear();
        uint64_t h = 1469598103934665603ull;
        HashIn(h, box);
        for (size_t k = 0; k < cmds.size(); ++k) {
            if (Intersect(prep[k].bounds, box).empty()) continue;
            if (auto* q = std::get_if<Quad>(&cmds[k])) {
                if (q->texture) return false;
                HashIn(h, q->sprite.data(), q->sprite.size());
                HashIn(h, q->corners), HashIn(h, q->color), HashIn(h, q->fillAmount);
                HashIn(h, q->fillMethod), HashIn(h, q->grey);
            } else if (auto* t = std::get_if<Text>(&cmds[k])) {
                HashIn(h, t->text.data(), t->text.size());
                HashIn(h, t->rect), HashIn(h, t->fontSize), HashIn(h, t->color), HashIn(h, t->rotation);
            }
            HashIn(h, prep[k].clip);
            key.cmds.push_back(cmds[k]);
            key.clips.push_back(prep[k].clip);
        }
        key.hash = h;
        return true;
    }
    // Lays the kept pixels of key into target; false when none are kept.
    bool Copy(const Key& key, Image& target) {
        auto it = entries_.find(key.hash);
        for (; it != entries_.end() && it->first == key.hash; ++it) {
            Entry& e = it->second;
            if (!(e.key == key)) continue;
            const PixelRect& b = key.box;
            const size_t w = size_t(b.x1 - b.x0);
            for (int y = b.y0; y < b.y1; ++y)
                std::memcpy(target.at(b.x0, y), e.px.data() + size_t(y - b.y0) * w, w * 4);
            e.used = frame_;
            return true;
        }
        return false;
    }
    // Whether the key was seen before (the box is then worth keeping once painted).
    bool Seen(const Key& key) {
        auto [it, added] = seen_.try_emplace(key.hash, frame_);
        it->second = frame_;
        return !added;
    }
    void Keep(Key key, const Image& target) {
        const PixelRect& b = key.box;
        const size_t w = size_t(b.x1 - b.x0);
        Entry e;
        e.px.resize(w * size_t(b.y1 - b.y0));
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(e.px.data() + size_t(y - b.y0) * w, target.at(b.x0, y), w * 4);
        e.used = frame_;
        total_ += Bytes(e);
        const uint64_t h = key.hash;
        e.key = std::move(key);
        entries_.emplace(h, std::move(e));
    }
    // After a frame: what went unused for a few turns of a loop is dropped, and over the allowance
    // what went unused longest.
    void EndFrame(long long budget) {
        ++frame_;
        if (frame_ % 32 == 0 || total_ > budget) {
            for (auto it = entries_.begin(); it != entries_.end();)
                if (it->second.used + kUnused <= frame_ ||
                    (total_ > budget && it->second.used + 1 < frame_)) {
                    total_ -= Bytes(it->second);
                    it = entries_.erase(it);
                } else {
                    ++it;
                }
            for (auto it = seen_.begin(); it != seen_.end();)
                it = it->second + kUnused <= frame_ ? seen_.erase(it) : std::next(it);
        }
    }
    void Clear() {
        entries_.clear();
        seen_.clear();
        total_ = 0;
    }
    // What the boxes were painted for: a change of any of it paints them anew.
    bool SameContext(const std::array<long long, 8>& c) {
        if (c == context_) return true;
        context_ = c;
        return false;
    }

private:
    struct Entry {
        Key key;
        std::vector<uint32_t> px;
        unsigned long long used = 0;
    };
    static long long Bytes(const Entry& e) {
        return (long long)(e.px.size() * 4 + sizeof(Entry) + e.key.cmds.size() * sizeof(Command));
    }
    static constexpr unsigned long long kUnused = 64;
    std::unordered_multimap<uint64_t, Entry> entries_;
    std::unordered_map<uint64_t, unsigned long long> seen_;
    long long total_ = 0;
    unsigned long long frame_ = 0;
    std::array<long long, 8> context_{};
};

long long SoftwareRenderer::keptNow() const {
    return kept_ ? kept_->bytes() : 0;
}

long long SoftwareRenderer::damagedPixels() const {
    long long n = 0;
    for (const PixelRect& r : damage_) n += r.area();
    return n;
}

SoftwareRenderer::Clip SoftwareRenderer::Bounds(const Command& cmd, const Prepared& p,
                                                const Viewport& vp) const {
    PixelRect b;
    if (auto* q = std::get_if<Quad>(&cmd)) {
        if (q->color.a <= 0 || q->fillAmount <= 0) return {};
        // The fourth corner follows from the other three, as the painter takes it.
        Vector2 p0 = vp.ToPixel(q->corners[0]), pa = vp.ToPixel(q->corners[3]),
                pb = vp.ToPixel(q->corners[1]);
        Vector2 pc = pa + pb - p0;
        b = Around(std::min({p0.x, pa.x, pb.x, pc.x}), std::min({p0.y, pa.y, pb.y, pc.y}),
                   std::max({p0.x, pa.x, pb.x, pc.x}), std::max({p0.y, pa.y, pb.y, pc.y}));
    } else if (std::holds_alternative<Text>(cmd)) {
        if (!p.text || p.text->glyphs.empty()) return {};
        const PreparedText& t = *p.text;
        float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
        for (const PreparedGlyph& g : t.glyphs) {
            for (float dx : {0.f, float(g.glyph->width)})
                for (float dy : {0.f, float(g.glyph->height)}) {
                    float x = float(g.x) + dx, y = float(g.y) + dy;
                    if (t.turned) {
                        float ox = x - t.cx, oy = y - t.cy;
                        x = t.cx + t.cos * ox + t.sin * oy, y = t.cy - t.sin * ox + t.cos * oy;
                    }
                    minx = std::min(minx, x), maxx = std::max(maxx, x);
                    miny = std::min(miny, y), maxy = std::max(maxy, y);
                }
        }
        b = Around(minx, miny, maxx, maxy);
    } else {
        return {};
    }
    b = Intersect(b, p.clip);
    return b.empty() ? PixelRect{} : b;
}

std::vector<PixelRect> SoftwareRenderer::Diff(const DrawList& list, const Viewport& vp, const Clip& canvas,
                                              bool reuse) {
    const std::vector<Command>& cmds = list.commands();
    const size_t n = cmds.size(), m = reuse ? last_.size() : 0;
    prep_.assign(n, Prepared{});

    // The clip each command is drawn in.
    std::vector<Clip> clips{canvas};
    for (size_t k = 0; k < n; ++k) {
        prep_[k].clip = clips.back();
        if (auto* pc = std::get_if<PushClip>(&cmds[k])) {
            Vector2 tl = vp.ToPixel({pc->rect.x, pc->rect.y + pc->rect.h});
            Vector2 br = vp.ToPixel({pc->rect.x + pc->rect.w, pc->rect.y});
            auto px = [](float v) {
                return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0;
            };
            clips.push_back(Intersect(clips.back(), {px(tl.x), px(tl.y), px(br.x), px(br.y)}));
        } else if (std::holds_alternative<PopClip>(cmds[k])) {
            // An unmatched pop never removes the canvas itself.
            if (clips.size() > 1) clips.pop_back();
        }
    }

    auto same = [&](size_t k, size_t j) { return prep_[k].clip == lastPrep_[j].clip && cmds[k] == last_[j]; };
    auto take = [&](size_t k, size_t j) {
        Clip c = prep_[k].clip;
        prep_[k] = lastPrep_[j];
        prep_[k].clip = c;
    };
    // Everything that touches a cache happens here, on the calling thread: pictures are made and
    // characters rasterised before the bands are painted side by side.
    auto fresh = [&](size_t k) {
        Prepared& p = prep_[k];
        if (auto* q = std::get_if<Quad>(&cmds[k])) {
            if (q->texture)
                p.tex = q->texture.get();
            else if (!q->sprite.empty() && q->color.a > 0 && q->fillAmount > 0)
                p.tex = sprites_.Get(q->sprite);
        } else if (auto* t = std::get_if<Text>(&cmds[k])) {
            p.text = PrepareText(*t, vp);
        }
        p.bounds = Bounds(cmds[k], p, vp);
        if (auto* q = std::get_if<Quad>(&cmds[k]); q && !p.bounds.empty())
            p.opaque = OpaqueArea(*q, p.tex, vp);
    };

    std::vector<PixelRect> damage;
    // What both lists start and end with is drawn alike; in between, commands at the same place are
    // paired when the lengths agree, else the whole stretch counts as changed.
    size_t pre = 0;
    while (pre < n && pre < m && same(pre, pre)) take(pre, pre), ++pre;
    size_t suf = 0;
    while (suf < n - pre && suf < m - pre && same(n - 1 - suf, m - 1 - suf))
        take(n - 1 - suf, m - 1 - suf), ++suf;
    const size_t midNew = n - pre - suf, midOld = m - pre - suf;
    if (reuse && midNew == midOld) {
        for (size_t i = pre; i < pre + midNew; ++i) {
            if (same(i, i)) {
                take(i, i);
                continue;
            }
            fresh(i);
            damage.push_back(prep_[i].bounds);
            damage.push_back(lastPrep_[i].bounds);
        }
    } else {
        for (size_t i = pre; i < pre + midNew; ++i) fresh(i), damage.push_back(prep_[i].bounds);
        for (size_t j = pre; j < pre + midOld; ++j) damage.push_back(lastPrep_[j].bounds);
    }
    return damage;
}

void SoftwareRenderer::Render(const DrawList& list, Image& target) {
    Viewport vp = Viewport::Fit(target.width, target.height);
    Clip canvas{std::max(0, int(std::lround(vp.offsetX))), std::max(0, int(std::lround(vp.offsetY))),
                std::min(target.width, int(std::lround(vp.offsetX + kCanvasWidth * vp.scale))),
                std::min(target.height, int(std::lround(vp.offsetY + kCanvasHeight * vp.scale)))};

    fonts_.Trim();
    boxesCopied_ = 0;
    // What was drawn last is only worth comparing against when it is still what the picture holds
    // and every picture and character it used is still there.
    // What was worked out for the last list (pictures found, labels laid out and kept) serves the
    // same commands again at the same size, even when the picture itself is to be painted anew.
    bool prepared = stamp_ != 0 && lastWidth_ == target.width && lastHeight_ == target.height &&
                    spriteGeneration_ == sprites_.generation() && fontGeneration_ == fonts_.generation() &&
                    recipeScale_ == sprites_.recipeScale;
    bool reuse = prepared && valid_ && target.painted.value == stamp_ && lastBar_ == barColor &&
                 lastCanvas_ == canvasColor;
    std::vector<PixelRect> rects = Diff(list, vp, canvas, prepared);
    const PixelRect whole{0, 0, target.width, target.height};
    if (!reuse) {
        rects = {whole};
    } else {
        for (PixelRect& r : rects) r = Intersect(r, whole);
        MergeRects(rects);
    }
    damage_ = rects;
    if (!rects.empty()) {
        // Kept regions point into pictures that a new generation or scale of them replaced.
        if (!kept_) kept_ = std::make_unique<Kept>();
        if (keptGeneration_ != sprites_.generation() || keptScale_ != sprites_.recipeScale) kept_->Clear();
        keptGeneration_ = sprites_.generation(), keptScale_ = sprites_.recipeScale;
        const long long boxBudget = keptBoxBytes >= 0 ? keptBoxBytes : 2ll * target.width * target.height * 4;
        std::vector<PixelRect> paint = rects;
        std::vector<Boxes::Key> keep;
        if (reuse && boxBudget > 0) {
            if (!boxes_) boxes_ = std::make_unique<Boxes>();
            uint64_t colours = 1469598103934665603ull;
            HashIn(colours, barColor), HashIn(colours, canvasColor), HashIn(colours, sprites_.recipeScale);
            if (!boxes_->SameContext({target.width, target.height, (long long)sprites_.generation(),
                                      (long long)fonts_.generation(), (long long)colours, 0, 0, 0}))
                boxes_->Clear();
            paint.clear();
            Boxes::Key key;
            for (const PixelRect& r : rects) {
                // Big boxes are a screen changing, not an animation looping.
                if (r.area() * 4 > whole.area() || !Boxes::MakeKey(list.commands(), prep_, r, key)) {
                    paint.push_back(r);
                } else if (boxes_->Copy(key, target)) {
                    ++boxesCopied_;
                } else {
                    paint.push_back(r);
                    if (boxes_->Seen(key)) keep.push_back(key);
                }
            }
        }
        if (!paint.empty()) Paint(list, target, vp, canvas, paint);
        for (Boxes::Key& k : keep) boxes_->Keep(std::move(k), target);
        if (boxes_) boxes_->EndFrame(boxBudget);
        long long budget = keptBytes >= 0 ? keptBytes : 8ll * target.width * target.height * 4;
        kept_->EndFrame(budget);
        ++frame_;
    }

    last_ = list.commands();
    lastPrep_.swap(prep_);
    valid_ = true;
    // Stamps are unique across renderers, so a picture painted by another one is never taken for ours.
    static std::atomic<unsigned long long> stamps{0};
    target.painted.value = stamp_ = ++stamps;
    lastWidth_ = target.width, lastHeight_ = target.height;
    lastBar_ = barColor, lastCanvas_ = canvasColor;
    spriteGeneration_ = sprites_.generation(), fontGeneration_ = fonts_.generation();
    recipeScale_ = sprites_.recipeScale;
}

void SoftwareRenderer::Paint(const DrawList& list, Image& target, const Viewport& vp, const Clip& canvas,
                             const std::vector<PixelRect>& rects) {
    const uint8_t bar8[4] = {To8(barColor.r * barColor.a), To8(barColor.g * barColor.a),
                             To8(barColor.b * barColor.a), To8(barColor.a)};
    const uint8_t cc8[4] = {To8(canvasColor.r), To8(canvasColor.g), To8(canvasColor.b), 255};
    uint32_t bar = 0, cc = 0;
    std::memcpy(&bar, bar8, 4);
    std::memcpy(&cc, cc8, 4);
    const std::vector<Command>& cmds = list.commands();

    // Tiles of kCull pixels a side, each marked with the last command that paints all of it opaque:
    // what comes before that command is not painted there.
    constexpr int kCull = 8;
    const int tilesX = (target.width + kCull - 1) / kCull, tilesY = (target.height + kCull - 1) / kCull;
    bool culling = false;
    if (cull) {
        cover_.assign(size_t(tilesX) * size_t(tilesY), -1);
        for (size_t k = 0; k < cmds.size(); ++k) {
            const PixelRect o = Intersect(Intersect(prep_[k].opaque, prep_[k].clip),
                                          PixelRect{0, 0, target.width, target.height});
            if (o.empty()) continue;
            // Tiles wholly inside; a tile cut short by the picture's edge counts as whole there.
            const int tx0 = (o.x0 + kCull - 1) / kCull, ty0 = (o.y0 + kCull - 1) / kCull;
            const int tx1 = o.x1 >= target.width ? tilesX : o.x1 / kCull;
            const int ty1 = o.y1 >= target.height ? tilesY : o.y1 / kCull;
            for (int ty = ty0; ty < ty1; ++ty)
                for (int tx = tx0; tx < tx1; ++tx) cover_[size_t(ty) * size_t(tilesX) + size_t(tx)] = int(k);
            culling = culling || (tx1 > tx0 && ty1 > ty0);
        }
    }
    // The parts of c where command k is not covered by a later opaque one: boxes of whole tiles (cut
    // to c), runs of a row of tiles joined with the same run of the row above.
    auto visible = [&](size_t k, const PixelRect& c, std::vector<PixelRect>& parts,
                       std::vector<size_t>& above, std::vector<size_t>& here) {
        parts.clear(), above.clear();
        const int tx0 = c.x0 / kCull, tx1 = (c.x1 - 1) / kCull + 1, ty0 = c.y0 / kCull,
                  ty1 = (c.y1 - 1) / kCull + 1;
        for (int ty = ty0; ty < ty1; ++ty) {
            const int* row = cover_.data() + size_t(ty) * size_t(tilesX);
            const int y0 = std::max(c.y0, ty * kCull), y1 = std::min(c.y1, (ty + 1) * kCull);
            here.clear();
            for (int tx = tx0; tx < tx1;) {
                if (row[tx] > int(k)) {
                    ++tx;
                    continue;
                }
                const int a = tx;
                while (tx < tx1 && row[tx] <= int(k)) ++tx;
                const int x0 = std::max(c.x0, a * kCull), x1 = std::min(c.x1, tx * kCull);
                size_t at = parts.size();
                for (size_t i : above)
                    if (parts[i].x0 == x0 && parts[i].x1 == x1) at = i;
                if (at == parts.size())
                    parts.push_back({x0, y0, x1, y1});
                else
                    parts[at].y1 = y1;
                here.push_back(at);
            }
            above.swap(here);
        }
    };
    auto paint = [&](const PixelRect& r) {
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(target.at(0, y));
            bool inRows = y >= canvas.y0 && y < canvas.y1;
            int c0 = inRows ? std::clamp(canvas.x0, r.x0, r.x1) : r.x1;
            int c1 = inRows ? std::clamp(canvas.x1, c0, r.x1) : r.x1;
            std::fill(row + r.x0, row + c0, bar);
            std::fill(row + c0, row + c1, cc);
            std::fill(row + c1, row + r.x1, bar);
        }
        std::vector<PixelRect> parts;
        std::vector<size_t> above, here;
        for (size_t k = 0; k < cmds.size(); ++k) {
            const Prepared& p = prep_[k];
            Clip c = Intersect(p.bounds, r);
            if (c.empty()) continue;
            const Quad* q = std::get_if<Quad>(&cmds[k]);
            // A picture made while drawing may change under the same pointer: never kept.
            const bool keep = q && !q->texture && keptBytes != 0;
            if (culling) {
                visible(k, c, parts, above, here);
                // Kept pixels are laid by whole rows of their tiles, cheaper than cut into many
                // parts: only what is hidden altogether is left out.
                if (keep && !parts.empty()) parts.assign(1, c);
            } else {
                parts.assign(1, c);
            }
            for (const PixelRect& part : parts) {
                if (q)
                    DrawQuad(*q, p.tex, target, vp, part, p.clip, keep);
                else if (p.text)
                    DrawText(*p.text, target, part, p.bounds);
            }
        }
    };

    long long area = 0;
    for (const PixelRect& r : rects) area += r.area();
        // Asked once: the C library reads a file under /sys for it, which every frame would pay for.
#if defined(__EMSCRIPTEN__)
    (void)threads;
    int n = 1;  // a page without shared memory has no threads to paint with
#else
    static const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    int n = threads > 0 ? threads : cores;
#endif
    // Small repaints are not worth waking anyone for; with pieces kept, a repaint of a few hundred
    // thousand pixels costs less than waking the pool.
    if (area < (threads > 0 ? 64 : 192) * 1024) n = 1;
    n = std::clamp(n, 1, std::max(1, target.height / 32));
    if (n == 1) {
        for (const PixelRect& r : rects) paint(r);
        return;
    }
    if (!pool_ || pool_->workers() != n - 1) pool_ = std::make_unique<Pool>(n - 1);
    // Each band takes its share of the rows of every box.
    std::function<void(int)> job = [&](int b) {
        for (const PixelRect& r : rects) {
            int h = r.y1 - r.y0, rows = (h + n - 1) / n;
            PixelRect part{r.x0, r.y0 + b * rows, r.x1, std::min(r.y1, r.y0 + (b + 1) * rows)};
            if (!part.empty()) paint(part);
        }
    };
    pool_->Run(n, job);
}

std::shared_ptr<SoftwareRenderer::PreparedText> SoftwareRenderer::PrepareText(const Text& t,
                                                                              const Viewport& vp) {
    if (t.text.empty() || t.color.a <= 0 || !fonts_.available()) return nullptr;
    // Far-off or broken boxes draw nothing (and keep pixel arithmetic in range).
    for (float v : {t.rect.x, t.rect.y, t.rect.w, t.rect.h, t.fontSize})
        if (!std::isfinite(v) || std::fabs(v) > 1e5f) return nullptr;
    if (!std::isfinite(t.rotation)) return nullptr;
    auto p = std::make_shared<PreparedText>();
    p->kept = std::make_shared<PreparedText::Pixels>();
    p->kept->preparedIn = frame_;
    if (float turn = std::remainder(t.rotation, 360.f); std::fabs(turn) > 1e-3f) {
        p->turned = true;
        p->cos = std::cos(turn * kPi / 180), p->sin = std::sin(turn * kPi / 180);
        Vector2 c = vp.ToPixel({t.rect.x + t.rect.w * 0.5f, t.rect.y + t.rect.h * 0.5f});
        p->cx = c.x, p->cy = c.y;
    }
    TextBlock block = LayoutText(fonts_, t, vp.scale);
    Vector2 topLeft = vp.ToPixel({t.rect.x, t.rect.y + t.rect.h});
    float wpx = t.rect.w * vp.scale, hpx = t.rect.h * vp.scale;
    int a = int(t.alignment);
    int col = a % 3, row = a / 3;
    float voff = row == 0 ? 0 : row == 1 ? (hpx - block.height) * 0.5f : hpx - block.height;
    for (const PlacedGlyph& pg : block.glyphs) {
        const Glyph& g = fonts_.GetGlyph(pg.px, pg.bold, pg.c);
        if (g.alpha.empty()) continue;
        float lw = block.lineWidths[size_t(pg.line)];
        float hoff = col == 0 ? 0 : col == 1 ? (wpx - lw) * 0.5f : wpx - lw;
        PreparedGlyph out;
        out.glyph = &g;
        out.x = int(std::lround(topLeft.x + hoff + pg.x)) + g.left;
        out.y = int(std::lround(topLeft.y + voff + pg.baseline)) - g.top;
        float ca = Sat(pg.color.a);
        out.r = unsigned(Clamp256(pg.color.r * ca)), out.g = unsigned(Clamp256(pg.color.g * ca));
        out.b = unsigned(Clamp256(pg.color.b * ca)), out.a = unsigned(Clamp256(ca));
        p->glyphs.push_back(out);
    }
    return p;
}

void SoftwareRenderer::DrawQuad(const Quad& q, const Texture* tex, Image& target, const Viewport& vp,
                                const Clip& clip, const Clip& within, bool keep) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    if (q.color.a <= 0 || q.fillAmount <= 0) return;

    QuadFrame f;
    f.p0 = vp.ToPixel(q.corners[0]);
    f.a = vp.ToPixel(q.corners[3]) - f.p0;
    f.b = vp.ToPixel(q.corners[1]) - f.p0;
    if (!f.Build()) return;

    float alpha = Sat(q.color.a);
    Tint sh;
    sh.r = Clamp256(q.color.r * alpha), sh.g = Clamp256(q.color.g * alpha),
    sh.b = Clamp256(q.color.b * alpha);
    sh.a = Clamp256(alpha);
    sh.grey = q.grey;

    float fill = std::min(1.f, q.fillAmount);
    Radial radial;
    if (fill < 1 && q.fillMethod == FillMethod::Radial360) {
        radial.on = true;
        radial.wide = fill > 0.5f;
        radial.c = f.p0 + f.a * 0.5f + f.b * 0.5f;
        float theta = fill * 2 * kPi;
        Vector2 ds = f.b, de = f.a * std::sin(theta) + f.b * std::cos(theta);  // the rays in pixels
        // Inside the sweep lies clockwise of the start ray and anticlockwise of the end ray, as seen
        // on the picture; the sign of the frame keeps that true for mirrored quads.
        float sgn = f.det > 0 ? 1.f : -1.f;
        auto normal = [&](Vector2 d, float side) {
            float len = d.magnitude();
            return Vector2{d.y / len * side, -d.x / len * side};
        };
        radial.ns = normal(ds, sgn);
        radial.ne = normal(de, -sgn);
    }

    const Pieces pc = SplitQuad(q, tex);
    const float *sb = pc.sb, *tb = pc.tb, *ub = pc.ub, *vb = pc.vb;
    const int ns = pc.ns, nt = pc.nt;

    for (int j = 0; j < nt; ++j) {
        for (int i = 0; i < ns; ++i) {
            Region r;
            r.ms0 = r.s0 = sb[i], r.ms1 = r.s1 = sb[i + 1];
            r.mt0 = r.t0 = tb[j], r.mt1 = r.t1 = tb[j + 1];
            if (r.s1 - r.s0 <= 1e-6f || r.t1 - r.t0 <= 1e-6f) continue;
            r.u0 = ub[i], r.u1 = ub[i + 1], r.v0 = vb[j], r.v1 = vb[j + 1];
            r.smooth[0] = i == 0, r.smooth[1] = i == ns - 1, r.smooth[2] = j == 0, r.smooth[3] = j == nt - 1;
            if (fill < 1 && q.fillMethod == FillMethod::Horizontal) {
                if (r.s0 >= fill) continue;
                if (fill < r.s1) r.s1 = fill, r.smooth[1] = true;
            } else if (fill < 1 && q.fillMethod == FillMethod::Vertical) {
                if (r.t0 >= fill) continue;
                if (fill < r.t1) r.t1 = fill, r.smooth[3] = true;
            }
            const Image* level = tex ? PickLevel(*tex, f, r) : nullptr;
            if (keep && kept_)
                kept_->Draw(target, clip, within, f, r, level, sh, radial);
            else
                RasterRegion(Surface(target), clip.x0, clip.y0, clip.x1, clip.y1, f, r, level, sh, radial);
        }
    }
}

namespace {

// Blended labels keep the blend they always had (rounded division by 255), four pixels at a time:
// the vector lanes do exactly what Blend does, so kept ink laid over the target matches ink painted
// straight into it.
inline void BlendSpan(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255), k128 = _mm_set1_epi16(128),
                  k257 = _mm_set1_epi16(257);
    for (; i + 4 <= n; i += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
        __m128i* dp = reinterpret_cast<__m128i*>(d + i);
        __m128i dst = _mm_loadu_si128(dp);
        auto half = [&](__m128i sv, __m128i dv) {
            __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, _MM_SHUFFLE(3, 3, 3, 3)),
                                            _MM_SHUFFLE(3, 3, 3, 3));
            __m128i x = _mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(k255, a)), k128);
            return _mm_add_epi16(sv, _mm_mulhi_epu16(x, k257));
        };
        __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        // A clear pixel leaves the target as it was, as the straight path skips it.
        __m128i none = _mm_cmpeq_epi32(src, zero);
        _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(none, dst), _mm_andnot_si128(none, out)));
    }
#endif
    for (; i < n; ++i) {
        if (!s[i]) continue;
        uint8_t* dp = reinterpret_cast<uint8_t*>(d + i);
        Blend(dp, s[i] & 255u, (s[i] >> 8) & 255u, (s[i] >> 16) & 255u, s[i] >> 24);
    }
}

}  // namespace

void SoftwareRenderer::DrawText(const PreparedText& text, Image& target, const Clip& clip,
                                const Clip& within) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    auto straight = [&] {
        PaintText(
            text, [&](int x, int y) { return target.at(x, y); }, clip, nullptr);
    };
    // Labels bigger than the picture are not worth holding.
    PreparedText::Pixels* k = text.kept.get();
    if (!k || keptBytes == 0 || within.empty() || within.area() > (long long)target.width * target.height)
        return straight();
    int state = k->state.load(std::memory_order_acquire);
    if (state == 0 && frame_ > k->preparedIn &&
        k->state.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
        // Seen in an earlier frame and still the same: its ink is worked out once on a clear piece.
        k->box = within;
        const int w = within.x1 - within.x0;
        k->px.assign(size_t(within.area()), 0u);
        bool overlap = false;
        PaintText(
            text,
            [&](int x, int y) {
                return reinterpret_cast<uint8_t*>(k->px.data() + size_t(y - within.y0) * size_t(w) +
                                                  size_t(x - within.x0));
            },
            within, &overlap);
        // Where two glyphs' ink meets, blending them first and the sum over the target after would
        // round otherwise than blending each over the target: such a label is painted straight.
        if (overlap) {
            k->px = {};
            k->state.store(3, std::memory_order_release);
            return straight();
        }
        k->state.store(2, std::memory_order_release);
        state = 2;
    }
    if (state != 2) return straight();
    const PixelRect c = Intersect(k->box, clip);
    if (c.empty()) return;
    const size_t w = size_t(k->box.x1 - k->box.x0);
    for (int y = c.y0; y < c.y1; ++y)
        BlendSpan(reinterpret_cast<uint32_t*>(target.at(c.x0, y)),
                  k->px.data() + size_t(y - k->box.y0) * w + size_t(c.x0 - k->box.x0), c.x1 - c.x0);
}

template <class At>
void SoftwareRenderer::PaintText(const PreparedText& text, const At& at, const Clip& clip, bool* overlap) {
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    if (text.turned) {
        for (const PreparedGlyph& pg : text.glyphs) PaintTurnedGlyph(text, pg, at, clip, overlap);
        return;
    }
    for (const PreparedGlyph& pg : text.glyphs) {
        const Glyph& g = *pg.glyph;
        int yStart = std::max(pg.y, clip.y0), yEnd = std::min(pg.y + g.height, clip.y1);
        int xStart = std::max(pg.x, clip.x0), xEnd = std::min(pg.x + g.width, clip.x1);
        for (int y = yStart; y < yEnd; ++y) {
            const uint8_t* m = &g.alpha[size_t(y - pg.y) * size_t(g.width)];
            uint8_t* d = at(xStart, y);
            for (int x = xStart; x < xEnd; ++x, d += 4) {
                unsigned m8 = m[x - pg.x];
                if (!m8) continue;
                if (overlap && (d[0] | d[1] | d[2] | d[3])) *overlap = true;
                Blend(d, (m8 * pg.r) >> 8, (m8 * pg.g) >> 8, (m8 * pg.b) >> 8, (m8 * pg.a) >> 8);
            }
        }
    }
}

// A glyph's mask turned about the label's centre: every pixel of the turned mask's bounds looks back
// into the upright mask and filters it, so edges stay smooth at any angle.
template <class At>
void SoftwareRenderer::PaintTurnedGlyph(const PreparedText& text, const PreparedGlyph& pg, const At& at,
                                        const Clip& clip, bool* overlap) {
    const Glyph& g = *pg.glyph;
    if (g.width <= 0 || g.height <= 0) return;
    const float c = text.cos, s = text.sin;
    // Upright mask corner relative to the centre; on screen (y down) a turn anticlockwise by a maps
    // an offset (x, y) to (c x + s y, -s x + c y).
    const float ox = float(pg.x) - text.cx, oy = float(pg.y) - text.cy;
    float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
    for (float dx : {0.f, float(g.width)})
        for (float dy : {0.f, float(g.height)}) {
            float x = ox + dx, y = oy + dy;
            float px = text.cx + c * x + s * y, py = text.cy - s * x + c * y;
            minx = std::min(minx, px), maxx = std::max(maxx, px);
            miny = std::min(miny, py), maxy = std::max(maxy, py);
        }
    int x0 = std::max(clip.x0, int(std::floor(minx)) - 1), x1 = std::min(clip.x1, int(std::ceil(maxx)) + 1);
    int y0 = std::max(clip.y0, int(std::floor(miny)) - 1), y1 = std::min(clip.y1, int(std::ceil(maxy)) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    const int w = g.width, h = g.height;
    auto texel = [&](int i, int j) -> unsigned {
        return i >= 0 && j >= 0 && i < w && j < h ? g.alpha[size_t(j) * size_t(w) + size_t(i)] : 0u;
    };
    for (int y = y0; y < y1; ++y) {
        // Back into the upright mask: the inverse turn, (c x - s y, s x + c y), stepped along the row.
        // Worked out per pixel, not stepped, so a part of the row painted alone comes out the same.
        const float qy = float(y) + 0.5f - text.cy;
        const float rowX = -s * qy - ox - 0.5f, rowY = c * qy - oy - 0.5f;
        uint8_t* d = at(x0, y);
        for (int x = x0; x < x1; ++x, d += 4) {
            const float qx = float(x) + 0.5f - text.cx;
            const float mx = c * qx + rowX, my = s * qx + rowY;
            if (mx <= -1 || my <= -1 || mx >= float(w) || my >= float(h)) continue;
            int ix = int(std::floor(mx)), iy = int(std::floor(my));
            unsigned fx = unsigned((mx - float(ix)) * 256.f), fy = unsigned((my - float(iy)) * 256.f);
            unsigned top = texel(ix, iy) * (256 - fx) + texel(ix + 1, iy) * fx;
            unsigned bottom = texel(ix, iy + 1) * (256 - fx) + texel(ix + 1, iy + 1) * fx;
            unsigned m8 = (top * (256 - fy) + bottom * fy + 32768) >> 16;
            if (!m8) continue;
            if (overlap && (d[0] | d[1] | d[2] | d[3])) *overlap = true;
            Blend(d, (m8 * pg.r) >> 8, (m8 * pg.g) >> 8, (m8 * pg.b) >> 8, (m8 * pg.a) >> 8);
        }
    }
}

void SavePng(const DrawList& list, int w, int h, const std::string& file) {
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        throw ImageError("screenshot size " + std::to_string(w) + "x" + std::to_string(h) +
                         " is out of range");
    Image img(w, h);
    SoftwareRenderer renderer;
    renderer.Render(list, img);
    WritePng(img, file);
}

}  // namespace engine::render
