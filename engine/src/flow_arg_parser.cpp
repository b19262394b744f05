/*
 * Turns a command-line argument list into FlowArgs, or into a ParseExit that holds an exit status
 * and the text CLI11 would have printed. Graph-cosmetics options are read by reader functions that
 * turn their text into typed optionals, and a rejected text fails the parse. After the file is
 * loaded, update_cosmetics reconciles these optionals with the file's GraphCosmetics, and
 * make_cosmetics fills any gaps with defaults. The to_string overloads render the result for
 * display.
 */
#include "engine/flow_arg_parser.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/messages.hpp"
#include "my/config.hpp"
#include "my/numbers.hpp"
#include "my/structs.hpp"

namespace engine {

namespace {

// Help section name for the options stored in FlowArgs::cosmetics, listed right after --file.
constexpr const char* kCosmeticsGroup = "GraphCosmeticsArgs";
// The run switches get a help section of their own so that the help lists every option in
// declaration order: --file, the options of the group, then these.
constexpr const char* kRunGroup = "Run options";

// Adds an option whose text is read by `reader`; a rejected value becomes the parser's
// validation error carrying the reader's message.
template <typename T, typename Reader>
CLI::Option* add_read_option(CLI::App& app, const std::string& names, std::optional<T>& field,
                             const std::string& value_name, const std::string& help,
                             Reader reader) {
    // The option takes its raw text and the reader does the conversion, so the field stays empty
    // unless the option is given and accepted.
    CLI::Option* option = app.add_option_function<std::string>(
        names,
        [&field, reader, names](const std::string& text) {
            tl::expected<T, std::string> value = reader(text);
            if (!value) {
                // The error names the long form, e.g. "-x,--xrange" gives "--xrange"; every name
                // passed here contains "--".
                const std::string name = names.substr(names.find("--"));
                throw CLI::ValidationError(name, value.error());
            }
            field = *value;
        },
        help);
    option->type_name(value_name);
    return option;
}

tl::expected<double, std::string> read_real(const std::string& text) {
    if (auto value = my::parse_real(text)) return *value;
    return tl::make_unexpected(fmt::format(kNotARealNumber, text));
}

// CLI11 keeps its own exit codes per kind of error; ours are 0 and 2 only.
int exit_status(const CLI::Error& error) {
    // Help and version requests report Success and so map to 0; any other parse error, such as a
    // missing required --file or a bad number, maps to 2.
    return error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success) ? 0 : 2;
}

}  // namespace

// Builds a fresh CLI11 app on each call, so the bound fields of `parsed` are the only state that
// parsing touches.
tl::expected<FlowArgs, ParseExit> FlowArgs::parse(const std::vector<std::string>& args) {
    FlowArgs parsed;
    // Set before parsing so that capture_default_str shows this file name as the default of
    // --config in help.
    parsed.config = my::kConfigFileName;
    GraphCosmeticsArgs& cosmetics = parsed.cosmetics;

    CLI::App app("CLI for computing node potentials", "engine");
    app.set_version_flag("-V,--version", "0.1.0");
    app.add_option("-f,--file", parsed.file, "Input file path")->type_name("FILE")->required();
    add_read_option(app, "-b,--base", cosmetics.base, "BASE", "Base of exp. function", read_real)
        ->group(kCosmeticsGroup);
    add_read_option(app, "--arcs-norm", cosmetics.arcs_norm, "ARCS_NORM", "Flow normalization",
                    read_real)
        ->group(kCosmeticsGroup);
    add_read_option(app, "-x,--xrange", cosmetics.xrange, "XRANGE", "Strech potential: ex. -x 2,5",
                    [](const std::string& text) { return parse_pair(text); })
        ->group(kCosmeticsGroup);
    add_read_option(app, "-a,--aggregation", cosmetics.aggregation, "AGGREGATION",
                    "Aggregation: [sum, average, none]",
                    [](const std::string& text) { return my::parse_aggregation(text); })
        ->group(kCosmeticsGroup);
    app.add_flag("-l,--log-input", cosmetics.log_input, "Log input")->group(kCosmeticsGroup);
    app.add_flag("-s,--sort-output", cosmetics.sort_output, "Sorting output")
        ->group(kCosmeticsGroup);
    app.add_flag("-r,--reverse-sort-output", cosmetics.reverse_sort_output,
                 "Reverse output sorting")
        ->group(kCosmeticsGroup);
    app.add_flag("--draw-graph", parsed.draw_graph, "Draw graph")->group(kRunGroup);
    app.add_flag("--show-graph", parsed.show_graph, "Show graph")->group(kRunGroup);
    app.add_flag("--flow-analysis", parsed.flow_analysis, "Flow analysis by cycles")
        ->group(kRunGroup);
    app.add_option("--config", parsed.config, "Config file path")
        ->type_name("CONFIG")
        ->capture_default_str()
        ->group(kRunGroup);
    app.add_flag("--save-results", parsed.save_results, "Save data")->group(kRunGroup);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        // exit() writes help or version text to `out` and error text to `err`; both are captured
        // into ParseExit instead of reaching the real streams.
        app.exit(error, out, err);
        return tl::make_unexpected(ParseExit{exit_status(error), out.str(), err.str()});
    }
    return parsed;
}

// For each option, a command-line value overrides the file value, and an absent one is filled from
// the file, so afterwards both sides agree. log_input is on if either side sets it.
tl::expected<void, std::string> FlowArgs::update_cosmetics(GraphCosmeticsArgs& args,
                                                           GraphCosmetics& from_file,
                                                           std::span<const Arc> arcs) {
    if (args.arcs_norm) {
        from_file.arcs_norm = args.arcs_norm;
    } else {
        args.arcs_norm = from_file.arcs_norm;
    }
    if (args.xrange) {
        from_file.xrange = args.xrange;
    } else {
        args.xrange = from_file.xrange;
    }
    if (args.aggregation) {
        from_file.aggregation = *args.aggregation;
    } else {
        args.aggregation = from_file.aggregation;
    }
    if (args.base) {
        from_file.base = *args.base;
    } else {
        args.base = from_file.base;
    }
    // With log input on, an arc flow of exactly 0.0 fails with kLogOfZero. The earlier fields have
    // already been merged by then, but log_input on both sides is left unchanged.
    const bool log_input = args.log_input || from_file.log_input;
    if (log_input &&
        std::any_of(arcs.begin(), arcs.end(), [](const Arc& arc) { return arc.flow == 0.0; })) {
        return tl::make_unexpected(std::string(kLogOfZero));
    }
    args.log_input = log_input;
    from_file.log_input = log_input;
    return {};
}

GraphCosmetics make_cosmetics(const GraphCosmeticsArgs& args) {
    GraphCosmetics cosmetics;
    cosmetics.arcs_norm = args.arcs_norm;
    cosmetics.xrange = args.xrange;
    // A base left unset by both the command line and the file falls back to kDefaultBase, and
    // aggregation falls back to None; arcs_norm and xrange stay optional.
    cosmetics.base = args.base.value_or(kDefaultBase);
    cosmetics.log_input = args.log_input;
    cosmetics.sort_output = args.sort_output;
    cosmetics.reverse_sort_output = args.reverse_sort_output;
    cosmetics.aggregation = args.aggregation.value_or(my::Aggregation::None);
    return cosmetics;
}

std::string to_string(const GraphCosmeticsArgs& args) {
    // Base is always shown, using the default when unset. log_input is shown only when true and
    // xrange only when set, while arcs_norm and aggregation print "none" when absent.
    std::string text = " base: " + my::plain_number(args.base.value_or(kDefaultBase)) + "\n";
    if (args.log_input) text += " log_input: true\n";
    if (args.xrange) {
        text += " xrange: " + my::plain_number(args.xrange->first) + "," +
                my::plain_number(args.xrange->second) + "\n";
    }
    text += " arcs_norm: " + (args.arcs_norm ? my::plain_number(*args.arcs_norm) : "none") + "\n";
    text += " aggregation: " +
            (args.aggregation ? std::string(my::aggregation_name(*args.aggregation)) : "none") +
            "\n";
    return text;
}

std::string to_string(const FlowArgs& args) {
    // The cosmetics lines come first, then the input path, with no trailing newline.
    return to_string(args.cosmetics) + "   --file: " + args.file;
}

}  // namespace engine
