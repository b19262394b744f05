#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "my/buffered_writer.hpp"
#include "my/file_size_limit.hpp"
#include "my/signal_cleanup.hpp"
#include "varnel/run.hpp"

int main(int argc, char** argv) {
    // A reader that goes away (`varnel ... | head`) ends the program quietly, the way it
    // ends cat or seq, even when whoever started it ignored the signal.
    std::signal(SIGPIPE, SIG_DFL);
    my::ignore_file_size_signal();
    // Ctrl-C, a kill or a closed terminal leave no hidden half-written file behind.
    my::remove_temporary_files_on_signals();
    // Large arrays freed by one stage are taken up by the next instead of going back to the
    // system and being faulted in again page by page (BENCHMARKS.md has the page faults it
    // saves). Worker threads allocate few but large arrays, so they share the one pool as well;
    // what they make in many small pieces comes from pools of their own (SolutionMemory).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);
    // A report of a million rows reaches the system in a few dozen writes.
    constexpr std::size_t kStdoutBuffer = std::size_t{1} << 20;
    // Memory can run out before the run starts, for the buffer or the arguments; the run
    // itself turns every failure into its message.
    try {
        my::WriterStream out(STDOUT_FILENO, kStdoutBuffer);
        const std::vector<std::string> args(argv + 1, argv + argc);
        return varnel::run(args, out, std::cerr);
    } catch (const std::exception& failure) {
        return varnel::show_unexpected_failure(failure, std::cerr);
    }
}
