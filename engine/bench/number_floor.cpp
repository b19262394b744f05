#include "number_floor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace engine::bench {

std::string read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0) text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(filled);
    return text;
}

NumberSum sum_numbers(std::string_view text) {
    NumberSum total;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            double value = 0.0;
            const auto result = std::from_chars(p, end, value);
            if (result.ptr == p) {
                ++p;
                continue;
            }
            total.sum += value;
            ++total.count;
            p = result.ptr;
        } else {
            ++p;
        }
    }
    return total;
}

}  // namespace engine::bench
