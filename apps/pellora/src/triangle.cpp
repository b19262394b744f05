/*
 * Geometry for picking a point in an equilateral triangle laid out in an area: the triangle
 * itself, barycentric coordinates, the inside test, the reduced integer ratio and halo radii eased
 * toward a target.
 */
#include "pellora/triangle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace pellora {

Triangle triangle_in(const Rect& area, float margin, float shift) {
    const float w = area.max_x - area.min_x;
    const float h = area.max_y - area.min_y;
    // The side is the largest that fits both width and height less margins, since the height is
    // side times √3/2. Margins that use up the area give side 0, with every corner at the centre.
    const float side = std::min(w - 2.0f * margin, (h - 2.0f * margin) / 0.8660254f);
    const float height = side * 1.7320508f * 0.5f;
    const float cx = (area.min_x + area.max_x) * 0.5f;
    const float cy = (area.min_y + area.max_y) * 0.5f + shift;
    return Triangle{{cx, cy - 2.0f * height / 3.0f},
                    {cx - side / 2.0f, cy + height / 3.0f},
                    {cx + side / 2.0f, cy + height / 3.0f},
                    {cx, cy},
                    area};
}

std::array<float, 3> barycentric(const Triangle& t, Point p) {
    const Point a = t.a;
    const Point b = t.b;
    const Point c = t.c;
    const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    // A triangle of near-zero area gives all zeros, which is_inside counts as inside.
    if (std::fabs(d) < 1e-6f) return {0.0f, 0.0f, 0.0f};
    const float la = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    const float lb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    return {la, lb, 1.0f - la - lb};
}

bool is_inside(const std::array<float, 3>& coordinates) {
    return std::all_of(coordinates.begin(), coordinates.end(), [](float l) { return l >= 0.0f; });
}

std::array<std::uint32_t, 3> reduced_weights(const std::array<float, 3>& coordinates) {
    std::array<std::uint32_t, 3> weights{};
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const float scaled = std::round(coordinates[corner] * 1000.0f);
        constexpr float top = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
        if (!(scaled > 0.0f)) {
            weights[corner] = 0;
        } else if (scaled >= top) {
            weights[corner] = std::numeric_limits<std::uint32_t>::max();
        } else {
            weights[corner] = static_cast<std::uint32_t>(scaled);
        }
    }
    // Zeros count as 1 for the gcd, so any zero weight blocks reduction and all-zero weights
    // divide by 1. Thus 500,250,250 becomes 2:1:1, but 1000,0,0 stays.
    const auto at_least_one = [](std::uint32_t w) { return std::max<std::uint32_t>(w, 1); };
    const std::uint32_t divisor = std::gcd(
        std::gcd(at_least_one(weights[0]), at_least_one(weights[1])), at_least_one(weights[2]));
    for (auto& weight : weights) weight /= divisor;
    return weights;
}

float halo_target(float coordinate) { return std::clamp(coordinate, 0.0f, 1.0f) * 34.0f + 6.0f; }

// Each step closes a quarter of the gap: from 0 toward 6, the first step gives 1.5.
float eased(float previous, float target) { return 0.25f * target + 0.75f * previous; }

}  // namespace pellora
