/*
 * Writes the table's text form: a project name, comma-separated subject and criterion names, then
 * one semicolon-ended data row per subject.
 */
#include "table_file_generator.hpp"

#include <cmath>

namespace table::bench {

void write_table_file(std::ostream& out, int subjects, int criteria) {
    out << "[project]\nname = Generated;\n[objects]\nsubjects = ";
    for (int s = 0; s < subjects; ++s) out << (s ? "," : "") << "s" << s;
    out << ";\ncriteria = ";
    for (int c = 0; c < criteria; ++c) out << (c ? "," : "") << "c" << c;
    out << ";\n[data]\n";
    for (int s = 0; s < subjects; ++s) {
        for (int c = 0; c < criteria; ++c) {
            // For s = 1 and c = 2 the cell is sin(3.3) plus 0.01 × (65 mod 11 = 10).
            out << (c ? ", " : "") << std::sin(0.7 * s + 1.3 * c) + 0.01 * ((s * 31 + c * 17) % 11);
        }
        out << ";\n";
    }
}

}  // namespace table::bench
