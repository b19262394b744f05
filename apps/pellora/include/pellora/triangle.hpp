// The triangle of a triplet: its geometry inside the drawing area, the barycentric
// coordinates of a pick point and the three integer weights they give.
//
// All computation is in 32-bit floats in logical points, y growing downwards.
#pragma once

#include <array>
#include <cstdint>

namespace pellora {

struct Point {
    float x;
    float y;
    bool operator==(const Point&) const = default;
};

struct Rect {
    float min_x;
    float min_y;
    float max_x;
    float max_y;
    bool operator==(const Rect&) const = default;
};

// Corner a is the top (first name), b the bottom left, c the bottom right. A margin larger
// than half the area's height makes the side negative and mirrors the triangle through its
// centre; every rule below holds unchanged for it.
struct Triangle {
    Point a;
    Point b;
    Point c;
    Point centre;
    Rect area;
};

// The equilateral triangle inside `area`, kept `margin` from its edges and moved down by
// `shift` from the area's centre.
Triangle triangle_in(const Rect& area, float margin, float shift);

// The coordinates of `p` against the corners a, b, c; all three 0 for a degenerate
// triangle.
std::array<float, 3> barycentric(const Triangle& triangle, Point p);

// True when no coordinate is negative; a point on an edge is inside.
bool is_inside(const std::array<float, 3>& coordinates);

// Each coordinate times 1000, rounded half away from zero (negative or not a number giving
// 0), then all three divided by their greatest common divisor, in which a zero weight counts
// as 1: the corner itself gives 1000:0:0 and the centre 1:1:1.
std::array<std::uint32_t, 3> reduced_weights(const std::array<float, 3>& coordinates);

// The halo radius a corner eases towards for its coordinate: 6 at 0 or below, 40 at 1.
float halo_target(float coordinate);

// One frame of easing from `previous` a quarter of the way towards `target`.
float eased(float previous, float target);

}  // namespace pellora
