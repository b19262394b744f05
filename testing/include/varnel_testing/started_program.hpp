// A window program started as a user starts it, for the tests of what holds while it runs.
//
// StartedProgram(program): starts `program` without arguments, in the test's working
//     directory and environment, with every signal's handling at its default (whatever the
//     test process set), so what the program shows is what it set itself. Throws
//     std::runtime_error when the program cannot be started.
// StartedProgram::ignores(signal): waits, up to ten seconds, until the running program
//     ignores `signal` (as its "SigIgn" line in /proc says); false when it never does or
//     ends first.
// Destroying it ends the program (SIGKILL) and waits for it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "varnel_testing/default_signals.hpp"

namespace varnel_testing {

class StartedProgram {
  public:
    explicit StartedProgram(const std::string& program) {
        const DefaultSignals attributes;
        std::string name = program;
        char* const argv[] = {name.data(), nullptr};
        const int started =
            posix_spawn(&pid_, program.c_str(), nullptr, attributes.get(), argv, environ);
        if (started != 0) throw std::runtime_error("cannot start " + program);
    }
    ~StartedProgram() {
        if (ended_) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool ignores(int signal) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid_, nullptr, WNOHANG) != 0) {
                ended_ = true;
                return false;
            }
            if ((ignored_signals() >> (signal - 1)) & 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    std::uint64_t ignored_signals() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string key; status >> key;) {
            if (key == "SigIgn:") {
                std::string mask;
                status >> mask;
                return std::stoull(mask, nullptr, 16);
            }
        }
        return 0;
    }

    pid_t pid_ = 0;
    bool ended_ = false;
};

}  // namespace varnel_testing
