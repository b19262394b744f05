/*
 * Runs a program found through PATH, with stdin from /dev/null and its stdout and stderr each
 * going into its own pipe. It reads both pipes to their end, then waits for the child and returns
 * everything the child wrote along with its exit status. Both pipes are read together through
 * poll, so a child blocked writing to one pipe is not stuck while the other is being read. Spawn,
 * pipe and poll failures come back as the system's error message.
 */
#include "pellora/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace pellora {
namespace {

std::string os_error(int code) { return std::generic_category().message(code); }

// Both ends of a pipe, closed when no longer needed. Created close-on-exec so that a child
// started by another thread at the same moment does not inherit them.
struct Pipe {
    std::array<int, 2> ends{-1, -1};
    Pipe() = default;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
    bool open() { return ::pipe2(ends.data(), O_CLOEXEC) == 0; }
    void close_end(int which) {
        if (ends[which] >= 0) ::close(ends[which]);
        ends[which] = -1;
    }
};

class FileActions {
  public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Reads both pipes until each reports its end.
tl::expected<void, std::string> drain(Pipe& out, Pipe& err, CapturedOutput& captured) {
    std::array<pollfd, 2> watched{pollfd{out.ends[0], POLLIN, 0}, pollfd{err.ends[0], POLLIN, 0}};
    std::array<std::string*, 2> targets{&captured.out, &captured.err};
    char buffer[65536];
    int open_streams = 2;
    // A stream is finished when a read returns 0 or fails with any error other than EINTR.
    while (open_streams > 0) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(os_error(errno));
        }
        for (std::size_t s = 0; s < watched.size(); ++s) {
            if (watched[s].fd < 0 || watched[s].revents == 0) continue;
            const ssize_t count = ::read(watched[s].fd, buffer, sizeof buffer);
            if (count > 0) {
                targets[s]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                watched[s].fd = -1;  // poll skips negative descriptors
                --open_streams;
            }
        }
    }
    return {};
}

int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus the signal number, the shell convention.
    // Example: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

tl::expected<CapturedOutput, std::string> run_captured(const std::string& program,
                                                       const std::vector<std::string>& arguments) {
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) return tl::unexpected(os_error(errno));

    // These file actions run in the child before the program starts: stdin reads /dev/null, and
    // descriptors 1 and 2 become the pipes' write ends.
    FileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), out.ends[1], 1);
    ::posix_spawn_file_actions_adddup2(actions.get(), err.ends[1], 2);

    std::vector<char*> argv;
    // argv starts with the program name and ends with a null pointer, as posix_spawnp requires.
    // The casts fit its char* parameter type.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int failure =
        ::posix_spawnp(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    // Our copies of the write ends must go, or the reads below would never see the end.
    out.close_end(1);
    err.close_end(1);
    if (failure != 0) return tl::unexpected(os_error(failure));

    CapturedOutput captured{{}, {}, 0};
    // The exit status is collected even when draining fails, so the child is reaped before
    // returning.
    const auto drained = drain(out, err, captured);
    captured.exit_status = wait_for(child);
    if (!drained) return tl::unexpected(drained.error());
    return captured;
}

}  // namespace pellora
