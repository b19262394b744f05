#include "varnel_gui/runner.hpp"

#include <iostream>
#include <utility>

#include "engine/potentials_run.hpp"
#include "my/config.hpp"
#include "my/output.hpp"

namespace varnel_gui::runner {

tl::expected<std::vector<std::string>, std::string> run_with_args(const engine::FlowArgs& args) {
    const auto config = engine::load_run_config(std::string(my::kConfigFileName));
    if (!config) return tl::unexpected(config.error());
    // Only the window's options apply: the flow file's own are left unread.
    engine::FlowArgs run_args = args;
    my::VecSink sink;
    const engine::RunSettings settings{.file_options = false, .out = std::cout, .err = std::cerr};
    if (auto ran = engine::run_potentials(run_args, *config, sink, settings); !ran) {
        // A system error of the output steps names the folder or file it concerns.
        engine::RunFailure& failure = ran.error();
        if (failure.system) return tl::unexpected(failure.system->message());
        return tl::unexpected(std::move(failure.text));
    }
    engine::GraphCosmetics::display(engine::make_cosmetics(run_args.cosmetics), sink);
    sink.emit(engine::summary_text(run_args));
    return std::move(sink.lines);
}

}  // namespace varnel_gui::runner
