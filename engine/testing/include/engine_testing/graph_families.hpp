// Connected graph shapes on which the solver's methods behave differently, for the tests
// (small sizes) and the solver benchmark (large sizes). Arcs carry no flow yet.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/solver.hpp"

namespace engine::families {

struct Shape {
    std::uint32_t n = 0;
    std::vector<LocalArc> arcs;

    void add(std::uint32_t head, std::uint32_t tail) { arcs.push_back({head, tail, 0.0}); }
    std::uint32_t grow(std::uint32_t count) {
        const std::uint32_t first = n;
        n += count;
        return first;
    }
};

// Nodes first .. first+count−1 as a random tree plus random arcs: five arcs per node in all.
inline void well_mixed_part(Shape& shape, std::uint32_t first, std::uint32_t count,
                            std::mt19937_64& random) {
    for (std::uint32_t v = 1; v < count; ++v) {
        shape.add(first + v,
                  first + std::uniform_int_distribution<std::uint32_t>(0, v - 1)(random));
    }
    std::uniform_int_distribution<std::uint32_t> node(0, count - 1);
    for (std::size_t extra = 0; extra < 4 * static_cast<std::size_t>(count);) {
        const std::uint32_t a = node(random), b = node(random);
        if (a == b) continue;
        shape.add(first + a, first + b);
        ++extra;
    }
}

// A path of `count` new nodes hanging from `from`; returns its far end.
inline std::uint32_t path_part(Shape& shape, std::uint32_t from, std::uint32_t count) {
    const std::uint32_t first = shape.grow(count);
    std::uint32_t previous = from;
    for (std::uint32_t v = first; v < first + count; ++v) {
        shape.add(v, previous);
        previous = v;
    }
    return previous;
}

inline Shape well_mixed(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    well_mixed_part(shape, shape.grow(n), n, random);
    return shape;
}

// A path with arcs to the next 1 to 8 nodes: diameter about n/5.
inline Shape path_like(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    shape.grow(n);
    for (std::uint32_t v = 1; v < n; ++v) shape.add(v, v - 1);
    std::uniform_int_distribution<std::uint32_t> node(0, n - 1), reach(1, 8);
    while (shape.arcs.size() < 5 * static_cast<std::size_t>(n)) {
        const std::uint32_t a = node(random), b = std::min(n - 1, a + reach(random));
        if (a != b) shape.add(b, a);
    }
    return shape;
}

inline Shape path(std::uint32_t n) {
    Shape shape;
    path_part(shape, shape.grow(1), n - 1);
    return shape;
}

inline Shape random_tree(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    shape.grow(n);
    for (std::uint32_t v = 1; v < n; ++v) {
        shape.add(v, std::uniform_int_distribution<std::uint32_t>(0, v - 1)(random));
    }
    return shape;
}

inline Shape cycle(std::uint32_t n) {
    Shape shape = path(n);
    shape.add(0, n - 1);
    return shape;
}

// A well-mixed core of n/4 nodes with the other nodes in `tails` paths hanging from
// distinct core nodes.
inline Shape lollipop(std::uint32_t n, std::uint32_t tails, std::mt19937_64& random) {
    Shape shape;
    const std::uint32_t core = n / 4;
    well_mixed_part(shape, shape.grow(core), core, random);
    const std::uint32_t rest = n - core;
    for (std::uint32_t t = 0; t < tails; ++t) {
        path_part(shape, t * (core / tails), rest / tails + (t < rest % tails ? 1 : 0));
    }
    return shape;
}

// Two well-mixed cores of n/4 nodes joined by a path through the other half.
inline Shape barbell(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    const std::uint32_t core = n / 4;
    well_mixed_part(shape, shape.grow(core), core, random);
    const std::uint32_t end = path_part(shape, 0, n - 2 * core);
    const std::uint32_t second = shape.grow(core);
    well_mixed_part(shape, second, core, random);
    shape.add(second, end);
    return shape;
}

// A well-mixed core of n/10 nodes; the other nodes form teeth of 100 nodes, each hanging
// from a core node.
inline Shape comb(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    const std::uint32_t core = std::max<std::uint32_t>(n / 10, 8);
    well_mixed_part(shape, shape.grow(core), core, random);
    for (std::uint32_t tooth = 0; shape.n < n; ++tooth) {
        path_part(shape, tooth % core, std::min<std::uint32_t>(100, n - shape.n));
    }
    return shape;
}

// Two paths of n/2 nodes joined by a rung at every position: every node but the four ends has
// three neighbours, so nothing is a hanging tree or a chain, and the graph is as long as a
// path.
inline Shape ladder(std::uint32_t n) {
    Shape shape;
    const std::uint32_t half = n / 2;
    shape.grow(2 * half);
    for (std::uint32_t v = 0; v + 1 < half; ++v) {
        shape.add(v + 1, v);
        shape.add(half + v + 1, half + v);
    }
    for (std::uint32_t v = 0; v < half; ++v) shape.add(half + v, v);
    return shape;
}

// A complete graph of `core` nodes with one path of `tail` further nodes hanging from node 0.
inline Shape complete_with_tail(std::uint32_t core, std::uint32_t tail) {
    Shape shape;
    shape.grow(core);
    for (std::uint32_t a = 1; a < core; ++a) {
        for (std::uint32_t b = 0; b < a; ++b) shape.add(a, b);
    }
    path_part(shape, 0, tail);
    return shape;
}

// A square grid of about n nodes, each joined to its right and lower neighbours.
inline Shape grid(std::uint32_t n) {
    Shape shape;
    const auto side = static_cast<std::uint32_t>(std::lround(std::sqrt(static_cast<double>(n))));
    shape.grow(side * side);
    for (std::uint32_t row = 0; row < side; ++row) {
        for (std::uint32_t col = 0; col < side; ++col) {
            const std::uint32_t v = row * side + col;
            if (col + 1 < side) shape.add(v + 1, v);
            if (row + 1 < side) shape.add(v + side, v);
        }
    }
    return shape;
}

// Preferential attachment: each new node joins two nodes chosen with probability in
// proportion to their degree, giving a few hubs and many nodes of degree two.
inline Shape power_law(std::uint32_t n, std::mt19937_64& random) {
    Shape shape;
    shape.grow(n);
    std::vector<std::uint32_t> ends{0, 1};
    shape.add(1, 0);
    for (std::uint32_t v = 2; v < n; ++v) {
        const std::size_t known = ends.size();
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t u =
                ends[std::uniform_int_distribution<std::size_t>(0, known - 1)(random)];
            shape.add(v, u);
            ends.push_back(u);
            ends.push_back(v);
        }
    }
    return shape;
}

// Random flows in [−10, 10]: generally inconsistent, a true least-squares problem.
inline void random_flows(Shape& shape, std::mt19937_64& random) {
    std::uniform_real_distribution<double> flow(-10.0, 10.0);
    for (LocalArc& arc : shape.arcs) arc.flow = flow(random);
}

// Potentials in thousandths between −10 and 10 whose sum is exactly zero, so they are the
// minimum-norm solution of the flows set to their differences.
inline std::vector<double> known_potentials(std::uint32_t n, std::mt19937_64& random) {
    std::uniform_int_distribution<int> thousandths(-10'000, 10'000);
    std::vector<long> units(n);
    long sum = 0;
    for (long& unit : units) sum += unit = thousandths(random);
    for (std::uint32_t v = 0; sum != 0; v = (v + 1) % n) {
        const long step = std::clamp<long>(-sum, -10'000 - units[v], 10'000 - units[v]);
        units[v] += step;
        sum += step;
    }
    std::vector<double> potentials(n);
    for (std::uint32_t v = 0; v < n; ++v) potentials[v] = static_cast<double>(units[v]) / 1000.0;
    return potentials;
}

inline void consistent_flows(Shape& shape, const std::vector<double>& potentials) {
    for (LocalArc& arc : shape.arcs) arc.flow = potentials[arc.head] - potentials[arc.tail];
}

}  // namespace engine::families
