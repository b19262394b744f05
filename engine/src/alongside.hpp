// Work started on a thread of its own while the caller goes on with other work that reads
// the same data.
#pragma once

#include <future>
#include <system_error>
#include <type_traits>

namespace engine {

// Starts work() on a new thread when `worth_a_thread` (small work does not repay one) and a
// thread can be had; otherwise work() runs on the caller's thread when its result is asked
// for. Whatever work() reads must stay unchanged until then.
template <typename Work>
std::future<std::invoke_result_t<Work>> alongside(bool worth_a_thread, Work work) {
    if (worth_a_thread) {
        try {
            return std::async(std::launch::async, work);
        } catch (const std::system_error&) {
            // No thread: run when asked.
        }
    }
    return std::async(std::launch::deferred, work);
}

}  // namespace engine
