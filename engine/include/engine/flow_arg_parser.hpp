// The arguments of one potentials run: parsed from the command line by varnel, built from
// the fields of the potentials window; their merge with the flow file's options and their
// text form, the argument summary that closes every run.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "engine/common_args.hpp"
#include "engine/graph.hpp"

namespace engine {

// What the command line parser hands back instead of arguments: help or the version
// (status 0, the text for standard output), or an argument error (status 2, the parser's
// message for standard error).
struct ParseExit {
    int status = 0;
    std::string out;
    std::string err;
};

struct FlowArgs {
    std::string file;
    GraphCosmeticsArgs cosmetics;
    bool draw_graph = false;
    bool show_graph = false;
    bool flow_analysis = false;
    // Accepted and stored; every run reads "flow.config" whatever it says.
    std::string config;
    bool save_results = false;

    // Parses the arguments that follow the program name. The command is "engine", version
    // "0.1.0"; --file is required, config defaults to "flow.config". A rejected option value
    // is reported with its reader's message ("Unknown aggregation: max",
    // "Invalid second number", "Not a real number: abc") after the option's name.
    static tl::expected<FlowArgs, ParseExit> parse(const std::vector<std::string>& args);

    // Merges the command-line options `args` with the flow file's options `from_file`:
    // arcs_norm, xrange, aggregation and base given on the command line are written into
    // `from_file` as well, those not given are taken from it (base and aggregation are
    // therefore always set afterwards); log_input becomes true in both when it is true in
    // either. Fails, after the other merges, when log_input is on and some arc's flow is zero:
    // "Can't logarithm arc value which is ZERO. Check input data file or args flag. Called
    // from: update_cosmetics". The sort switches are not touched.
    static tl::expected<void, std::string> update_cosmetics(GraphCosmeticsArgs& args,
                                                            GraphCosmetics& from_file,
                                                            std::span<const Arc> arcs);
};

// The solver options of a run from the user's options: base 1.5 and aggregation None when
// absent, everything else as given.
GraphCosmetics make_cosmetics(const GraphCosmeticsArgs& args);

// The text form of the options, one line each ending with a line feed: " base: " (1.5 when
// absent), " log_input: true" (only when on), " xrange: a,b" (only when set),
// " arcs_norm: " (the norm or "none"), " aggregation: " ("none" when absent, else its name).
// Numbers in plain number text; the sort switches are not written.
std::string to_string(const GraphCosmeticsArgs& args);

// The argument summary: the options' text form, then "   --file: " and the file path,
// without a final line feed.
std::string to_string(const FlowArgs& args);

}  // namespace engine
