/*
 * Ignores SIGXFSZ, so an oversized write fails with EFBIG instead of ending the process.
 */
#include "my/file_size_limit.hpp"

#include <csignal>

namespace my {

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace my
