#include "my/table.hpp"

#include <charconv>
#include <cmath>

#include "my/messages.hpp"
#include "my/numbers.hpp"
#include "my/strings.hpp"

namespace my {

namespace {

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

std::string clean_string(std::string_view text) {
    return std::string(trim(remove_chars(text, " \r\n")));
}

std::vector<std::vector<std::string>> transpose(const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return {};
    std::vector<std::vector<std::string>> columns(rows.front().size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].reserve(rows.size());
        for (const auto& row : rows) columns[c].push_back(row[c]);
    }
    return columns;
}

double euclidean_hash_distance(const std::map<std::string, double>& a,
                               const std::map<std::string, double>& b) {
    double sum = 0.0;
    for (const auto& [name, value] : a) {
        if (auto other = b.find(name); other != b.end()) {
            const double difference = value - other->second;
            sum += difference * difference;
        }
    }
    return std::sqrt(sum);
}

std::string exponent_number(double x) {
    if (std::isnan(x) || std::isinf(x)) return plain_number(x);
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    std::string result(text.substr(0, e + 1));
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '-') result += '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    result += exponent;
    return result;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::string padded(text);
    const std::size_t length = code_points(text);
    if (length < width) padded.append(width - length, ' ');
    return padded;
}

std::string real_fault(std::string_view text) {
    return std::string(text.empty() ? kEmptyReal : kInvalidReal);
}

std::string debug_list(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) list += ", ";
        list += debug_text(texts[i]);
    }
    return list + "]";
}

}  // namespace my
