// The flow reader's fan-out over threads: a long list is cut into runs of whole pieces, one
// per thread, so names are looked up and flows converted on several cores at once. Each job
// writes only its own slice of a result allocated beforehand, so no job waits for another.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "comma_list.hpp"

namespace engine {

// Runs the jobs work(0) ... work(jobs - 1), each on a thread of its own but the first, which
// runs on the caller's; a job whose thread cannot be started runs on the caller's thread.
template <typename Work>
void run_jobs(std::size_t jobs, Work&& work) {
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    std::vector<std::size_t> inline_jobs;
    for (std::size_t job = 1; job < jobs; ++job) {
        try {
            workers.emplace_back([&work, job] { work(job); });
        } catch (const std::system_error&) {
            inline_jobs.push_back(job);
        }
    }
    work(0);
    for (const std::size_t job : inline_jobs) work(job);
    for (std::thread& worker : workers) worker.join();
}

// How many threads a job of `bytes` bytes is worth: long lists are shared out, short ones are
// not worth a thread.
inline std::size_t jobs_for(std::size_t bytes) {
    constexpr std::size_t kBytesPerJob = std::size_t{1} << 20;
    const std::size_t wanted = 1 + bytes / kBytesPerJob;
    if (wanted == 1) return 1;
    // Asking for the core count reads a system file: once is enough.
    static const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return std::min(cores, wanted);
}

// Cuts a comma-separated list into runs of whole pieces, one per job, and calls
// work(run, position of its first piece in the list) for each, in parallel, after
// prepare(number of pieces in the list).
template <typename Prepare, typename Work>
void for_each_run(std::string_view list, Prepare&& prepare, Work&& work) {
    const std::size_t jobs = jobs_for(list.size());
    std::vector<std::string_view> runs;
    std::size_t start = 0;
    for (std::size_t job = 1; job < jobs; ++job) {
        const std::size_t comma = list.find(',', std::max(start, job * list.size() / jobs));
        if (comma == std::string_view::npos) break;
        runs.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    runs.push_back(list.substr(start));
    std::vector<std::size_t> firsts(runs.size());
    std::size_t count = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        firsts[r] = count;
        count += count_pieces(runs[r]);
    }
    prepare(count);
    run_jobs(runs.size(), [&](std::size_t r) { work(runs[r], firsts[r]); });
}

}  // namespace engine
