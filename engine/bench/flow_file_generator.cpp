#include "flow_file_generator.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace engine::bench {

std::string generate_flow_file(GraphKind kind, std::size_t n, std::size_t m, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> flow(-10.0, 10.0);
    std::vector<std::size_t> heads, tails;
    heads.reserve(m);
    tails.reserve(m);
    auto add = [&](std::size_t head, std::size_t tail) {
        heads.push_back(head);
        tails.push_back(tail);
    };
    for (std::size_t v = 1; v < n; ++v) {
        const std::size_t u = kind == GraphKind::WellMixed
                                  ? std::uniform_int_distribution<std::size_t>(0, v - 1)(random)
                                  : v - 1;
        add(v, u);
    }
    std::uniform_int_distribution<std::size_t> node(0, n - 1), reach(1, 8);
    while (heads.size() < m) {
        const std::size_t a = node(random);
        const std::size_t b =
            kind == GraphKind::WellMixed ? node(random) : std::min(n - 1, a + reach(random));
        if (a != b) add(a, b);
    }

    fmt::memory_buffer out;
    auto text = [&](std::string_view piece) { out.append(piece); };
    auto list = [&](std::size_t count, auto&& item) {
        for (std::size_t k = 0; k < count; ++k) {
            if (k) out.push_back(',');
            item(k);
        }
        text(";\n");
    };
    auto number = [&](auto value) { fmt::format_to(std::back_inserter(out), "{}", value); };
    text("[project]\nproject_name = bench;\n\n[nodes]\nnodes_names = ");
    list(n, [&](std::size_t v) { number(v); });
    text("\n[arcs]\nheads = ");
    list(m, [&](std::size_t r) { number(heads[r]); });
    text("tails = ");
    list(m, [&](std::size_t r) { number(tails[r]); });
    text("fvalues = ");
    list(m, [&](std::size_t) { fmt::format_to(std::back_inserter(out), "{:.3f}", flow(random)); });
    return fmt::to_string(out);
}

std::string flow_file_path(GraphKind kind, std::size_t n, std::size_t m) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("varnel_bench_{}_{}_{}.dat",
                                  kind == GraphKind::WellMixed ? "mixed" : "path", n, m);
    if (!std::filesystem::exists(path)) {
        std::ofstream(path, std::ios::binary) << generate_flow_file(kind, n, m, 42);
    }
    return path.string();
}

}  // namespace engine::bench
