#include "csv_records.hpp"

#include <csv.h>

#include <fmt/format.h>

#include "table/messages.hpp"

namespace table {

namespace {

struct CsvCollector {
    std::vector<Record> records;
    Record current;
};

void csv_field(void* data, std::size_t size, void* collector) {
    static_cast<CsvCollector*>(collector)->current.emplace_back(static_cast<const char*>(data),
                                                                size);
}

void csv_record(int, void* collector) {
    auto* c = static_cast<CsvCollector*>(collector);
    c->records.push_back(std::move(c->current));
    c->current.clear();
}

// Blanks are ordinary characters to the parser, so a line of blanks is a record of its own
// (the bad-row check lists it); fields are trimmed by the callers.
int no_space(unsigned char) { return 0; }

}  // namespace

tl::expected<std::vector<Record>, std::string> csv_records(std::string_view text, char delimiter) {
    csv_parser parser;
    // csv_init fails only when given no parser.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, no_space);
    CsvCollector collector;
    const bool parsed = csv_parse(&parser, text.data(), text.size(), csv_field, csv_record,
                                  &collector) == text.size() &&
                        csv_fini(&parser, csv_field, csv_record, &collector) == 0;
    std::string error = parsed ? "" : csv_strerror(csv_error(&parser));
    csv_free(&parser);
    if (!parsed) {
        return tl::unexpected(fmt::format(kRecordFault, collector.records.size() + 1, error));
    }
    return std::move(collector.records);
}

}  // namespace table
