// The start of a window program's application object.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QApplication>

namespace window_kit {

// The application object for the program's command line (`argc` must outlive it, as Qt asks).
// A window shell that cannot start (no display, no platform plugin) ends in a fatal Qt message
// while the object is built; instead of an abort, the program then prints `failure_lead` and
// that message on standard error and ends with status 1. Once the object stands, messages go
// to the handler that was installed before. A write past the file-size limit fails with its
// error instead of ending the program (my/file_size_limit.hpp); SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the output files being written before they end it (my/signal_cleanup.hpp).
std::unique_ptr<QApplication> start_application(int& argc, char** argv,
                                                std::string_view failure_lead = "Error: ");

// Runs `start`, the whole of the window program `program` (its start-up, window and event
// loop), and returns its exit status. An exception that nothing catches ends the program
// with status 1 and `failure_lead` and a message on standard error: "not enough memory for
// running {program}" when memory ran out (a tight `ulimit -v`), else the exception's text.
// Nothing is taken apart on the way out.
int run_window_program(std::string_view program, std::string_view failure_lead,
                       const std::function<int()>& start);

}  // namespace window_kit
