#include "window_kit/application.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "my/file_size_limit.hpp"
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

}  // namespace window_kit
