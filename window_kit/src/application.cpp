#include "window_kit/application.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <new>
#include <string>

#include <fmt/format.h>

#include "my/file_size_limit.hpp"
#include "my/messages.hpp"
#include "my/signal_cleanup.hpp"

namespace window_kit {

namespace {

QtMessageHandler previous_handler = nullptr;
std::string shell_failure_lead;

void report_shell_failure(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        if (previous_handler) previous_handler(type, context, message);
        return;
    }
    std::cerr << shell_failure_lead << message.toStdString() << std::endl;
    // The shell is half built: nothing of it may run on the way out.
    std::_Exit(1);
}

std::string uncaught_program;
std::string uncaught_lead;

// Ends the program with its message when an exception finds no handler. It runs where the
// exception was thrown, before any destructor: Qt's objects, left halfway through their
// making or their work, cannot be taken apart.
[[noreturn]] void report_uncaught() {
    const std::exception_ptr uncaught = std::current_exception();
    // Not an exception (a noexcept function that ended otherwise, say): the usual abort.
    if (!uncaught) std::abort();
    // Written from a buffer of its own: the heap may have run out.
    fmt::memory_buffer text;
    try {
        std::rethrow_exception(uncaught);
    } catch (const std::bad_alloc&) {
        fmt::format_to(std::back_inserter(text), my::kNotEnoughMemoryToRun, uncaught_program);
    } catch (const std::exception& failure) {
        fmt::format_to(std::back_inserter(text), "{}", failure.what());
    } catch (...) {
        std::abort();
    }
    std::fwrite(uncaught_lead.data(), 1, uncaught_lead.size(), stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> start_application(int& argc, char** argv,
                                                std::string_view failure_lead) {
    my::ignore_file_size_signal();
    my::remove_temporary_files_on_signals();
    shell_failure_lead = failure_lead;
    previous_handler = qInstallMessageHandler(report_shell_failure);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous_handler);
    return application;
}

int run_window_program(std::string_view program, std::string_view failure_lead,
                       const std::function<int()>& start) {
    uncaught_program = program;
    uncaught_lead = failure_lead;
    std::set_terminate(report_uncaught);
    return start();
}

}  // namespace window_kit
