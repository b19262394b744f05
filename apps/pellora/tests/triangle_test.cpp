/*
 * Tests the triangle geometry that turns a click into three weights. triangle_in fits an
 * equilateral triangle into a Rect using two margins, and barycentric gives a point's coordinates
 * against vertices A, B and C. is_inside tells from those coordinates whether the point lies
 * within the triangle, and reduced_weights turns them into integer weights. Weights are
 * thousandths of each coordinate, rounded half away from zero. They are divided by their common
 * divisor only when none is zero, so 500:250:250 becomes 2:1:1 while 500:500:0 stays. halo_target
 * and eased give halo sizes.
 */
#include "pellora/triangle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace pellora {
namespace {

using Weights = std::array<std::uint32_t, 3>;

// At 500 wide and 600 high, the width limits the side.
const Rect area{0, 0, 500, 600};

// For coordinates that sum to 1, this gives the point whose barycentric coordinates are la, lb and
// lc, so each expected weight follows from the mix: 0.5, 0.25, 0.25 gives 500:250:250, then 2:1:1.
Point mix(const Triangle& t, float la, float lb, float lc) {
    return {la * t.a.x + lb * t.b.x + lc * t.c.x, la * t.a.y + lb * t.b.y + lc * t.c.y};
}

TEST(Triangle, GeometryInsideTheArea) {
    const Triangle t = triangle_in(area, 50, 50);
    // side = min(500 - 100, 500 / 0.8660254) = 400, height = 400 * sqrt(3) / 2.
    const float height = 400.0f * 1.7320508f * 0.5f;
    EXPECT_FLOAT_EQ(t.a.x, 250);
    // A sits two thirds of the height above the centre and B and C one third below, which makes
    // the centre the centroid with equal coordinates, 333:333:333, reduced to 1:1:1.
    EXPECT_FLOAT_EQ(t.a.y, 350 - 2 * height / 3);
    EXPECT_FLOAT_EQ(t.b.x, 50);
    EXPECT_FLOAT_EQ(t.b.y, 350 + height / 3);
    EXPECT_FLOAT_EQ(t.c.x, 450);
    EXPECT_FLOAT_EQ(t.c.y, 350 + height / 3);
    EXPECT_EQ(t.centre, (Point{250, 350}));

    // A margin beyond half the height mirrors the triangle: A below, B right, C left.
    const Triangle mirrored = triangle_in(area, 320, 0);
    EXPECT_GT(mirrored.a.y, mirrored.b.y);
    EXPECT_GT(mirrored.b.x, mirrored.c.x);
}

TEST(Triangle, PickPointsGiveReducedWeights) {
    const Triangle t = triangle_in(area, 50, 50);
    const Triangle mirrored = triangle_in(area, 320, 0);
    struct Case {
        std::string what;
        Triangle triangle;
        Point pick;
        bool inside;
        Weights weights;
    };
    // Near edge BC, 0.0004 is 0.4 thousandths and rounds to 0, so 0:500:500 is left unreduced.
    const Case cases[] = {
        {"corner A", t, t.a, true, {1000, 0, 0}},
        {"corner B", t, t.b, true, {0, 1000, 0}},
        {"corner C", t, t.c, true, {0, 0, 1000}},
        {"middle of AB", t, mix(t, 0.5f, 0.5f, 0), true, {500, 500, 0}},
        {"middle of BC", t, mix(t, 0, 0.5f, 0.5f), true, {0, 500, 500}},
        {"centre", t, t.centre, true, {1, 1, 1}},
        {"half A", t, mix(t, 0.5f, 0.25f, 0.25f), true, {2, 1, 1}},
        {"near edge BC", t, mix(t, 0.0004f, 0.5f, 0.4996f), true, {0, 500, 500}},
        {"outside", t, {5, 5}, false, {0, 0, 0}},
        {"mirrored half A", mirrored, mix(mirrored, 0.5f, 0.25f, 0.25f), true, {2, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto coordinates = barycentric(c.triangle, c.pick);
        EXPECT_EQ(is_inside(coordinates), c.inside) << c.what;
        // Weights are checked only for points inside, and (5, 5) lies beyond the top-left of the
        // triangle.
        if (c.inside) {
            EXPECT_EQ(reduced_weights(coordinates), c.weights) << c.what;
        }
    }
}

TEST(Triangle, DegenerateTriangleHasEveryPointInsideWithNoWeight) {
    // In an area wider than high, a margin of exactly half the height leaves side 0.
    const Triangle t = triangle_in(Rect{0, 0, 500, 300}, 150, 0);
    for (const Point p : {Point{0, 0}, Point{250, 300}, Point{499, 10}}) {
        // With a side of 0, every point gives all-zero coordinates, which is_inside accepts and
        // which weigh nothing.
        const auto coordinates = barycentric(t, p);
        EXPECT_EQ(coordinates, (std::array<float, 3>{0, 0, 0}));
        EXPECT_TRUE(is_inside(coordinates));
        EXPECT_EQ(reduced_weights(coordinates), (Weights{0, 0, 0}));
    }
}

TEST(Triangle, WeightsSaturateAndRound) {
    struct Case {
        std::array<float, 3> coordinates;
        Weights weights;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.0625f, 0.4375f, 0.5f}, {63, 438, 500}},  // halves away from zero
        {{0.3334f, 0.3333f, 0.3333f}, {1, 1, 1}},    // 333:333:333
        {{-0.2f, 0.6f, 0.6f}, {0, 600, 600}},        // negative gives 0, which divides by 1
        {{nan, 0.3f, 0.7f}, {0, 300, 700}},          // not a number gives 0
        {{5e6f, 0.5f, 0}, {4294967295u, 500, 0}},    // beyond 32 bits saturates
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reduced_weights(c.coordinates), c.weights)
            << c.coordinates[0] << " " << c.coordinates[1] << " " << c.coordinates[2];
    }
}

TEST(Triangle, HalosEaseTowardsTheirTargets) {
    // The argument is clamped to 0..1 and mapped linearly from 6 to 40, so 0.5 gives 6 + 0.5·34 =
    // 23.
    EXPECT_FLOAT_EQ(halo_target(-0.5f), 6);
    EXPECT_FLOAT_EQ(halo_target(0), 6);
    EXPECT_FLOAT_EQ(halo_target(0.5f), 23);
    EXPECT_FLOAT_EQ(halo_target(1), 40);
    EXPECT_FLOAT_EQ(halo_target(2), 40);
    // Each step closes a quarter of the gap: 0 + 40/4 = 10, and 10 + 30/4 = 17.5.
    EXPECT_FLOAT_EQ(eased(0, 40), 10);
    EXPECT_FLOAT_EQ(eased(10, 40), 17.5f);
}

}  // namespace
}  // namespace pellora
