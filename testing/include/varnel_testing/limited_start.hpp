// A window program started under tight address-space limits (`prlimit --as`, what `ulimit -v`
// sets), for the tests of how its start-up meets memory that runs out.
//
// start_limited(program, bytes, folder): starts `program` without arguments through prlimit
//     with an address-space limit of `bytes`, in the test's working directory, on the
//     offscreen platform, standard output on the null device and standard error kept. Its
//     fontconfig reads and writes font caches in `folder` only: short of memory, fontconfig
//     writes empty caches, and as root it would write them over the system's. Waits until the
//     program ends, or its main thread waits in its event loop, the window standing, and then
//     ends it with SIGTERM, or it is stuck (see LimitedStart), and then ends it with SIGKILL.
//     Throws std::runtime_error when it cannot start prlimit.
// sweep_start_up(program, folder, lines): after one start with all the memory it wants, which
//     fills the font caches, starts `program` as start_limited does under limits a quarter
//     of a MiB apart, from 1 MiB below the first whole MiB from 48 MiB up that its libraries
//     are loaded under up to 8 MiB above it, or until 16 windows in a row opened, and sorts
//     the runs: window opened; status 1 with one of `lines` as a whole line of standard
//     error, counted per line; anything else but a signal, a hang or a start refused before
//     the program's code runs (refused_start.hpp), described. Sweeps again, up to three
//     times in all, a third of a step higher each time, while no run reported the first of
//     `lines` or none opened its window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "my/process.hpp"
#include "varnel_testing/default_signals.hpp"
#include "varnel_testing/refused_start.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace varnel_testing {

struct LimitedStart {
    enum class End {
        by_itself,  // the program ended of its own accord
        opened,     // the window stood, waiting for events, and SIGTERM ended it
        stuck,      // it slept a second without a processor tick, or neither ended nor
                    // opened within ten seconds, and SIGKILL ended it
    };
    End end = End::by_itself;
    my::ExitStatus status;  // how the program ended
    std::string err;        // what it wrote on standard error
};

namespace limited_start_detail {

// Whether the main thread of `pid` sleeps in poll, as a Qt event loop with nothing to do.
inline bool waits_for_events(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(syscall >> number)) return false;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// The processor time `pid` has had, in clock ticks, or -1 while it is runnable: a program
// that waits for the processor is not idle.
inline long sleeping_cpu_time(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // After the name in parentheses: the state, ten more fields, then utime and stime.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state, skipped;
    fields >> state;
    for (int i = 0; i < 10; ++i) fields >> skipped;
    long user = 0, system = 0;
    fields >> user >> system;
    return state == "R" ? -1 : user + system;
}

inline void write_fonts_conf(const std::filesystem::path& folder) {
    std::ofstream(folder / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<fontconfig>\n  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n"
           "  <cachedir>"
        << (folder / "fontconfig").string()
        << "</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
           "</fontconfig>\n";
}

}  // namespace limited_start_detail

inline LimitedStart start_limited(const std::string& program, std::uint64_t bytes,
                                  const std::filesystem::path& folder) {
    namespace detail = limited_start_detail;
    if (!std::filesystem::exists(folder / "fonts.conf")) detail::write_fonts_conf(folder);
    const std::string err_file = (folder / "err.txt").string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("FONTCONFIG_FILE=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("FONTCONFIG_FILE=" + (folder / "fonts.conf").string());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {"prlimit", "--as=" + std::to_string(bytes), program};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const DefaultSignals attributes;
    pid_t pid = 0;
    const int started =
        posix_spawnp(&pid, "prlimit", &files, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (started != 0) throw std::runtime_error("cannot start prlimit");

    LimitedStart run;
    int status = 0;
    // Two looks in a row, so that a poll between two events does not count as the wait.
    int waiting = 0;
    // A start needs no second of sleep without a processor tick, nor ten seconds in all.
    int idle = 0;
    long cpu_time = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        waiting = detail::waits_for_events(pid) ? waiting + 1 : 0;
        const long now = detail::sleeping_cpu_time(pid);
        idle = now >= 0 && now == cpu_time ? idle + 1 : 0;
        cpu_time = now;
        if (waiting == 2 || idle == 50 || std::chrono::steady_clock::now() > until) {
            run.end = waiting == 2 ? LimitedStart::End::opened : LimitedStart::End::stuck;
            ::kill(pid, waiting == 2 ? SIGTERM : SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = my::exit_status_of(status);
    run.err = read_file(err_file);
    return run;
}

struct StartUpSweep {
    int opened = 0;
    std::vector<int> reported;  // per line of `lines`
    std::vector<std::string> other;
};

namespace limited_start_detail {

// One sweep of sweep_start_up, a quarter MiB a step from `first` up to 9 MiB above it, its
// counts added to `sweep`.
inline void sweep_once(const std::string& program, const std::filesystem::path& folder,
                       const std::vector<std::string>& lines, std::uint64_t first,
                       StartUpSweep& sweep) {
    constexpr std::uint64_t kMiB = 1 << 20;
    int opened_in_a_row = 0;
    for (std::uint64_t bytes = first; bytes <= first + 9 * kMiB && opened_in_a_row < 16;
         bytes += kMiB / 4) {
        const LimitedStart run = start_limited(program, bytes, folder);
        opened_in_a_row = run.end == LimitedStart::End::opened ? opened_in_a_row + 1 : 0;
        if (run.end == LimitedStart::End::opened) {
            ++sweep.opened;
            continue;
        }
        if (run.end == LimitedStart::End::stuck || run.status.signal ||
            refused_start(run.status, run.err)) {
            continue;
        }
        bool known = false;
        if (run.status.code == 1) {
            std::istringstream err(run.err);
            for (std::string line; std::getline(err, line) && !known;) {
                for (std::size_t i = 0; i < lines.size() && !known; ++i) {
                    known = line == lines[i];
                    if (known) ++sweep.reported[i];
                }
            }
        }
        if (!known) {
            sweep.other.push_back(std::to_string(bytes >> 10) + " KiB: status " +
                                  std::to_string(run.status.code.value_or(-1)) + ": " + run.err);
        }
    }
}

}  // namespace limited_start_detail

inline StartUpSweep sweep_start_up(const std::string& program, const std::filesystem::path& folder,
                                   const std::vector<std::string>& lines) {
    // The exit status of a program the loader could not map the libraries of.
    constexpr int kNotLoaded = 127;
    constexpr std::uint64_t kMiB = 1 << 20;
    // Font caches of its own, written by a start with all the memory it wants.
    start_limited(program, 4096 * kMiB, folder);
    std::uint64_t loaded = 48 * kMiB;
    while (start_limited(program, loaded, folder).status.code == kNotLoaded) loaded += kMiB;
    StartUpSweep sweep;
    sweep.reported.assign(lines.size(), 0);
    // Where memory runs out in the program's own code rather than in Qt's is a band of limits
    // a few hundred KiB wide, which moves a little from one start to the next (seen on a busy
    // machine): a sweep that stepped over it is run again, a third of a step higher, up to
    // three times in all.
    for (int round = 0; round < 3 && (sweep.reported[0] == 0 || sweep.opened == 0); ++round) {
        const std::uint64_t first = loaded - kMiB + static_cast<std::uint64_t>(round) * kMiB / 12;
        limited_start_detail::sweep_once(program, folder, lines, first, sweep);
    }
    return sweep;
}

}  // namespace varnel_testing
