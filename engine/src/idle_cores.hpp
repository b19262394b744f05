// How many threads a pass whose threads wait for each other may take: the cores that other
// processes leave idle. On a busy machine such a pass waits at every step for a thread that
// waits for a core, so it takes no more than the idle cores, and at least half of them.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// CPU time in seconds: the whole machine's busy and total time since boot, this process's
// own time since it started.
struct CpuTimes {
    double busy = 0.0;
    double total = 0.0;
    double own = 0.0;
};

// The machine's times from the first line of /proc/stat ("cpu  user nice system idle iowait
// irq softirq steal …", in clock ticks); nothing when the text does not start with that line.
// Waiting for input or output counts as idle, time taken by the hypervisor as busy.
std::optional<CpuTimes> parse_cpu_line(std::string_view stat, double ticks_per_second);

// The cores that other processes kept busy between two samples of a machine of `cores` cores:
// its busy time less this process's own, as a share of its total time.
double others_busy_cores(const CpuTimes& before, const CpuTimes& after, int cores);

// The threads a lock-step pass may have on `cores` cores while other processes keep `busy`
// of them busy: the idle cores, never fewer than half of all, half when `busy` is unknown.
int lock_step_share(int cores, std::optional<double> busy);

// The same for this machine now, from the CPU times seen since the first call or over the
// last seconds; a pass that asks often pays one read of /proc/stat a quarter second.
int lock_step_share();

}  // namespace engine
