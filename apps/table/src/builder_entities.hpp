// A side's entities in a TableBuilder, for the builder and both table readers: adding one
// (its index the side's next), and replacing the side's exclusions by names of its entities.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <tl/expected.hpp>

#include "engine/table_arg_parser.hpp"
#include "table/messages.hpp"
#include "table/table_builder.hpp"

#include "side.hpp"

namespace table {

// Appends `entity` with the side's next index. Fails with kDuplicateName, the builder
// unchanged.
template <typename Side>
tl::expected<void, std::string> add_entity(TableBuilder& builder, typename Side::Entity entity) {
    auto& entities = builder.*Side::builder_entities;
    if (entities.contains(entity.name)) {
        return tl::unexpected(fmt::format(kDuplicateName, Side::singular, entity.name));
    }
    entity.index = (builder.*Side::next_index)++;
    std::string key = entity.name;
    entities.emplace(std::move(key), std::move(entity));
    return {};
}

// The side's exclusions become `names`, each of which must name one of its entities; fails
// with kProblemParsingName for the first (in name order) that does not, the exclusions
// unchanged.
template <typename Side>
tl::expected<void, std::string> set_excluded(TableBuilder& builder,
                                             const std::vector<std::string>& names) {
    std::set<std::string> set(names.begin(), names.end());
    for (const auto& name : set) {
        if (!(builder.*Side::builder_entities).contains(name)) {
            return tl::unexpected(fmt::format(kProblemParsingName, Side::singular, name));
        }
    }
    builder.*Side::excluded = std::move(set);
    return {};
}

// Lets cell texts be read against the table's own names, which may hold commas and
// parentheses: whether both names are of the builder's table. The builder must outlive it.
inline engine::CellNameTest known_cell(const TableBuilder& builder) {
    return [&builder](const std::string& subject, const std::string& criterion) {
        return builder.subjects.contains(subject) && builder.criteria.contains(criterion);
    };
}

}  // namespace table
