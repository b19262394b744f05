// The arguments of one potentials run: parsed from the command line by varnel, built from
// the fields of the potentials window.
#pragma once

#include <string>

#include "engine/common_args.hpp"

namespace engine {

struct FlowArgs {
    std::string file;
    GraphCosmeticsArgs cosmetics;
    bool draw_graph = false;
    bool show_graph = false;
    bool flow_analysis = false;
    // Accepted and stored; every run reads "flow.config" whatever it says.
    std::string config;
    bool save_results = false;
};

}  // namespace engine
