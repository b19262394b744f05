/*
 * Starts other programs with posix_spawnp, either capturing their standard output and error or
 * discarding them, and returns how they ended. Fd, FileActions and SpawnAttributes are
 * non-copyable owners that release their resource when they leave scope, so every early return
 * cleans up. run_captured opens two close-on-exec pipes, maps their write ends onto the child's
 * descriptors 1 and 2, and closes its own write ends. It then drains both read ends with poll
 * until each reaches end of file, and only then waits for the child. Each started program reads
 * its standard input from /dev/null.
 */
#include "my/process.hpp"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace my {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// A file descriptor closed when it goes out of scope.
class Fd {
  public:
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    // Any descriptor already held is closed before the new one is taken; reset() with no argument
    // just closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

tl::expected<void, std::error_code> open_pipe(Pipe& pipe) {
    std::array<int, 2> fds{};
    // O_CLOEXEC keeps the pipe ends out of the child; the child gets its ends only through dup2
    // actions, and a dup2 copy does not carry the close-on-exec flag.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) return tl::unexpected(last_error());
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return {};
}

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

// The programs started get the default action of SIGXFSZ back: this process ignores it to
// report a write past the file-size limit (file_size_limit.hpp), which is its own concern;
// an ignored signal would otherwise pass to every program it starts.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

tl::expected<pid_t, std::error_code> spawn(const std::string& program,
                                           const std::vector<std::string>& args,
                                           FileActions& actions) {
    std::vector<char*> argv;
    // Two extra slots are needed: one for the program name as argv[0] and one for the terminating
    // null pointer. The pointers borrow from program and args, which must outlive the call.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const SpawnAttributes attributes;
    pid_t pid = 0;
    // posix_spawnp searches PATH for a name without a slash, and it returns its error number
    // instead of setting errno.
    const int rc = ::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(),
                                  argv.data(), environ);
    if (rc != 0) return tl::unexpected(std::error_code(rc, std::system_category()));
    return pid;
}

ExitStatus wait_for(pid_t pid) {
    int status = 0;
    // The wait is retried whenever a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exit_status_of(status);
}

// Reads both pipes until each reaches its end. A read error ends that stream early rather
// than losing the child's exit status.
void drain(Fd& out_fd, std::string& out, Fd& err_fd, std::string& err) {
    std::array<char, 65536> buffer{};
    // A finished stream is marked by setting its descriptor to -1, which poll then ignores.
    std::array<pollfd, 2> fds{pollfd{out_fd.get(), POLLIN, 0}, pollfd{err_fd.get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open_count = 2;
    while (open_count > 0) {
        // poll has no timeout. A poll error other than an interruption stops reading both streams.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            // revents may hold POLLHUP without POLLIN; the read then returns 0, which marks the
            // stream finished.
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    out_fd.reset();
    err_fd.reset();
}

}  // namespace

ExitStatus exit_status_of(int wait_status) {
    ExitStatus result;
    // A normal exit fills code and a death by signal fills signal; the other field keeps its
    // default.
    if (WIFEXITED(wait_status)) result.code = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

tl::expected<CapturedRun, std::error_code> run_captured(const std::string& program,
                                                        const std::vector<std::string>& args) {
    Pipe out;
    Pipe err;
    if (auto r = open_pipe(out); !r) return tl::unexpected(r.error());
    if (auto r = open_pipe(err); !r) return tl::unexpected(r.error());
    FileActions actions;
    // The child reads /dev/null, so it cannot wait on or consume this process's input.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), STDERR_FILENO);
    const auto pid = spawn(program, args, actions);
    if (!pid) return tl::unexpected(pid.error());
    // Our copies of the write ends must go, or the reads below would never see the end.
    out.write.reset();
    err.write.reset();
    CapturedRun run;
    // Draining comes before waiting: a child that fills a pipe's buffer blocks until the pipe is
    // read, so waiting first would never return.
    drain(out.read, run.out, err.read, run.err);
    run.status = wait_for(*pid);
    return run;
}

tl::expected<ExitStatus, std::error_code> run_silent(const std::string& program,
                                                     const std::vector<std::string>& args) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // All three standard streams go to /dev/null, so no pipes are needed and the wait can begin at
    // once.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto pid = spawn(program, args, actions);
    if (!pid) return tl::unexpected(pid.error());
    return wait_for(*pid);
}

}  // namespace my
