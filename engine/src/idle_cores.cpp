#include "idle_cores.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "my/files.hpp"
#include "parallel.hpp"

namespace engine {

namespace {

// A shorter span holds too few clock ticks to tell a busy core from an idle one.
constexpr double kShortestSpan = 0.25;
// CPU times older than this describe the past more than the present.
constexpr double kLongestSpan = 2.0;

double own_cpu_seconds() {
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0.0;
    return static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
}

std::optional<CpuTimes> read_cpu_times() {
    static const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    const auto stat = my::read_whole_file("/proc/stat");
    if (!stat || !(ticks_per_second > 0.0)) return std::nullopt;
    auto times = parse_cpu_line(*stat, ticks_per_second);
    if (times) times->own = own_cpu_seconds();
    return times;
}

// The process's view of the machine: a first sample taken when a pass first asks, the share
// it last gave and when.
class IdleCores {
  public:
    IdleCores()
        : base_(read_cpu_times()),
          base_at_(Clock::now()),
          share_(lock_step_share(cores(), std::nullopt)) {}

    int share() {
        const std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (seconds(now - shared_at_) < kShortestSpan) return share_;
        shared_at_ = now;
        const auto sample = read_cpu_times();
        if (!sample) return share_;
        if (base_ && seconds(now - base_at_) >= kShortestSpan) {
            share_ = lock_step_share(cores(), others_busy_cores(*base_, *sample, cores()));
        }
        if (!base_ || seconds(now - base_at_) >= kLongestSpan) {
            base_ = sample;
            base_at_ = now;
        }
        return share_;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::duration span) {
        return std::chrono::duration<double>(span).count();
    }

    std::mutex mutex_;
    std::optional<CpuTimes> base_;
    Clock::time_point base_at_;
    Clock::time_point shared_at_{};
    int share_;
};

}  // namespace

std::optional<CpuTimes> parse_cpu_line(std::string_view stat, double ticks_per_second) {
    constexpr std::string_view kLead = "cpu ";
    if (stat.substr(0, kLead.size()) != kLead) return std::nullopt;
    const std::string_view line = stat.substr(kLead.size(), stat.find('\n') - kLead.size());
    // user nice system idle iowait irq softirq steal; guest time is already in user.
    std::array<double, 8> ticks{};
    std::size_t at = 0;
    for (double& field : ticks) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t end = std::min(line.find(' ', at), line.size());
        double value = 0.0;
        for (const char digit : line.substr(at, end - at)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            value = 10.0 * value + (digit - '0');
        }
        field = value;
        at = end;
    }
    const double idle = ticks[3] + ticks[4];
    const double busy = ticks[0] + ticks[1] + ticks[2] + ticks[5] + ticks[6] + ticks[7];
    return CpuTimes{busy / ticks_per_second, (busy + idle) / ticks_per_second, 0.0};
}

double others_busy_cores(const CpuTimes& before, const CpuTimes& after, int cores) {
    const double total = after.total - before.total;
    if (!(total > 0.0)) return 0.0;
    const double others = (after.busy - before.busy) - (after.own - before.own);
    return std::max(0.0, others / total * cores);
}

int lock_step_share(int cores, std::optional<double> busy) {
    const int half = std::max(cores / 2, 1);
    if (!busy) return half;
    const double idle = std::floor(static_cast<double>(cores) - *busy + 0.5);
    return static_cast<int>(
        std::clamp(idle, static_cast<double>(half), static_cast<double>(cores)));
}

int lock_step_share() {
    // Made on the first call, not before main: a program that runs no lock-step pass never
    // reads /proc/stat.
    static IdleCores idle_cores;
    return idle_cores.share();
}

}  // namespace engine
