// A window program started where no display can be reached, for the tests of how it reports
// a window shell that cannot start.
//
// run_without_display(program): runs `program` without arguments as my::run_captured does,
// with the xcb platform and neither DISPLAY nor WAYLAND_DISPLAY set, so the shell fails
// before any window exists. The test process is left on the offscreen platform, which the
// window tests use, and without either display variable.
#pragma once

#include <cstdlib>
#include <string>

#include "my/process.hpp"

namespace varnel_testing {

inline auto run_without_display(const std::string& program) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    auto run = my::run_captured(program, {});
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return run;
}

}  // namespace varnel_testing
