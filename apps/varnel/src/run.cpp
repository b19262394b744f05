#include "varnel/run.hpp"

#include <cerrno>
#include <exception>
#include <new>

#include <fmt/format.h>

#include "engine/flow_arg_parser.hpp"
#include "engine/messages.hpp"
#include "engine/potentials_run.hpp"
#include "my/buffered_writer.hpp"
#include "my/config.hpp"
#include "my/messages.hpp"
#include "my/numbers.hpp"
#include "my/output.hpp"
#include "varnel/messages.hpp"

namespace varnel {

namespace {

std::string_view error_kind(int code) {
    switch (code) {
        case ENOENT:
            return "NotFound";
        case EACCES:
        case EPERM:
            return "PermissionDenied";
        case EEXIST:
            return "AlreadyExists";
        case ENOSPC:
            return "StorageFull";
        case EDQUOT:
            return "FilesystemQuotaExceeded";
        case EROFS:
            return "ReadOnlyFilesystem";
        case ENOTDIR:
            return "NotADirectory";
        case EISDIR:
            return "IsADirectory";
        case ENOTEMPTY:
            return "DirectoryNotEmpty";
        case ENAMETOOLONG:
            return "InvalidFilename";
        case ELOOP:
            return "FilesystemLoop";
        case EFBIG:
            return "FileTooLarge";
        case EBUSY:
            return "ResourceBusy";
        case EXDEV:
            return "CrossesDevices";
        case EMLINK:
            return "TooManyLinks";
        case EINVAL:
            return "InvalidInput";
        case EINTR:
            return "Interrupted";
        case ENOMEM:
            return "OutOfMemory";
        default:
            return "Other";
    }
}

// The lines a failed step leaves on standard error: a system error after "Error: " in its
// debug form; the reader's and the solver's texts as they are, the memory's after "Error: ",
// the others after "Error: " in their debug form.
void show_failure(const engine::RunFailure& failure, std::ostream& err) {
    if (failure.system) {
        err << fmt::format(engine::kErrorLine, system_error_debug(*failure.system));
        return;
    }
    switch (failure.step) {
        case engine::RunStep::read:
            err << fmt::format(kReadFailedLine, failure.text);
            break;
        case engine::RunStep::solve:
            err << failure.text << "\n\n";
            break;
        case engine::RunStep::memory:
            err << fmt::format(engine::kErrorLine, failure.text);
            break;
        default:
            err << fmt::format(engine::kErrorLine, my::debug_text(failure.text));
            break;
    }
}

// Steps after the command line; returns the exit status.
int run_parsed(engine::FlowArgs& args, const my::AppConfig& config, std::ostream& out,
               std::ostream& err) {
    my::StdoutSink stdout_sink(out);
    const engine::RunSettings settings{.file_options = true, .out = out, .err = err};
    if (auto ran = engine::run_potentials(args, config, stdout_sink, settings); !ran) {
        show_failure(ran.error(), err);
        return 1;
    }
    stdout_sink.emit(engine::summary_text(args));
    return 0;
}

}  // namespace

std::string system_error_debug(const my::SystemError& error) {
    if (error.code == 0) return my::debug_text(error.message());
    const std::string message = my::debug_text(error.description());
    if (error.path.empty()) {
        return fmt::format(kOsErrorDebug, error.code, error_kind(error.code), message);
    }
    return fmt::format(kOsErrorDebugWithPath, error.code, error_kind(error.code), message,
                       my::debug_text(error.path));
}

namespace {

int run_unguarded(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto config = engine::load_run_config(std::string(my::kConfigFileName));
    if (!config) {
        err << fmt::format(engine::kErrorLine, my::debug_text(config.error()));
        return 1;
    }
    auto parsed = engine::FlowArgs::parse(args);
    if (!parsed) {
        out << parsed.error().out;
        err << parsed.error().err;
        return parsed.error().status;
    }
    return run_parsed(*parsed, *config, out, err);
}

int run_guarded(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // What no step turns into a message of its own (memory exhausted, say) still ends the
    // run in order, with a message and status 1.
    try {
        return run_unguarded(args, out, err);
    } catch (const std::exception& failure) {
        return show_unexpected_failure(failure, err);
    }
}

}  // namespace

int show_unexpected_failure(const std::exception& failure, std::ostream& err) {
    // The run names its own steps when their memory runs out: this is what comes before.
    const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    err << fmt::format(engine::kErrorLine, memory
                                               ? fmt::format(my::kNotEnoughMemoryToStart, "varnel")
                                               : my::debug_text(failure.what()));
    return 1;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Standard output is written out in large pieces; tied to it, standard error writes out
    // what was printed before each of its messages, so the two keep their order.
    std::ostream* const earlier_tie = err.tie(&out);
    int status = run_guarded(args, out, err);
    // The reports are only delivered once they have reached the system: a failed write
    // (a full disk) fails the run.
    if (const auto failed = my::write_error(out); failed && status == 0) {
        err << fmt::format(engine::kErrorLine, system_error_debug(*failed));
        status = 1;
    }
    err.tie(earlier_tie);
    return status;
}

}  // namespace varnel
