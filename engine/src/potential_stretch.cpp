#include "engine/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stretch_potential.hpp"

namespace engine {

namespace {

// The node's potential as the solver found it, before its rounding to a double.
long double unrounded_potential(const Node& node) {
    return static_cast<long double>(node.potential) + node.potential_rest;
}

}  // namespace

PotentialStretch::PotentialStretch(const Graph& graph, const std::optional<Range>& xrange)
    : xrange_(xrange) {
    if (graph.nodes.empty()) return;
    lo_ = hi_ = unrounded_potential(graph.nodes.front());
    for (const Node& node : graph.nodes) {
        lo_ = std::min(lo_, unrounded_potential(node));
        hi_ = std::max(hi_, unrounded_potential(node));
    }
}

PotentialStretch::PotentialStretch(const Graph& graph, const GraphCosmeticsArgs& options)
    : PotentialStretch(graph, options.xrange) {}

long double PotentialStretch::unrounded(const Node& node) const {
    if (!xrange_) return node.potential;
    return stretch_onto(unrounded_potential(node), lo_, hi_, *xrange_);
}

double PotentialStretch::operator()(const Node& node) const {
    return static_cast<double>(unrounded(node));
}

long double PotentialStretch::slope() const {
    if (!xrange_) return 1.0L;
    return (static_cast<long double>(xrange_->second) - xrange_->first) / (hi_ - lo_);
}

long double PotentialStretch::own_rounding(const Node& node) const {
    if (!xrange_) return 0.0L;
    // Three sums to extended precision and seven operations in it, each rounding by at most
    // u = 2^-64 of its result: p's and lo's roundings move the value by u·|s|·(|p| + 2|lo|),
    // hi's by at most u·|s|·|hi| (|p − lo| ≤ hi − lo), the operations by u·(5|s|·|p − lo| +
    // |x1|) at most. 2^-60 = 16u covers all of them with room for the terms of second order.
    static_assert(std::numeric_limits<long double>::digits >= 64);
    const long double p = std::fabs(unrounded_potential(node));
    const long double size = std::fabs(slope()) * (p + std::fabs(lo_) + std::fabs(hi_));
    return std::ldexp(size + std::fabs(static_cast<long double>(xrange_->first)), -60);
}

double stretch_potential(const Graph& graph, const Node& node, const GraphCosmeticsArgs& options) {
    return PotentialStretch(graph, options)(node);
}

}  // namespace engine
