#include "table/table_reader.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/file_checks.hpp"
#include "table/table_csv_reader.hpp"
#include "table/table_text_reader.hpp"

namespace table {

namespace {

// The extension as the dispatch sees it: the part of the last path component after its last
// '.', none for a component that only starts with '.'; a final '/' does not end the name.
std::optional<std::string> extension_of(std::string_view file) {
    while (file.size() > 1 && file.back() == '/') file.remove_suffix(1);
    const std::string name = std::filesystem::path(std::string(file)).filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return std::nullopt;
    return name.substr(dot + 1);
}

}  // namespace

tl::expected<TableFile, std::string> read_table_data(engine::TableArgs& args) {
    const auto extension = extension_of(args.file);
    if (!extension) return TableFile{};
    if (*extension == "txt") {
        auto sections = read_txt_data(args.file);
        if (!sections) return tl::unexpected(std::move(sections.error()));
        return txt_load_table_builder(*sections, args);
    }
    if (*extension == "csv") {
        auto rows = read_csv_file(args.file);
        if (!rows) return tl::unexpected(std::move(rows.error()));
        return csv_load_table_builder(*rows);
    }
    if (auto present = engine::check_file_presence(args.file); !present) {
        return tl::unexpected(std::move(present.error()));
    }
    return TableFile{};
}

}  // namespace table
