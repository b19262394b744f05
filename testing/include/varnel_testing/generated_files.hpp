// Input files as large as a test wants.
//
// ring_flow_file(n): the text of a flow file of n nodes "n0" to "n{n-1}" in a ring, each with
//     an arc to the next node and a chord to the seventh after it (2n arcs, flows from -6 to
//     6), project "Ring".
// pairs_flow_file(pairs): the text of a flow file of `pairs` components of two nodes, node
//     "n{2k}" with an arc to "n{2k+1}" of flow k % 9 + 1, project "Pairs".
// table_text_file(subjects, criteria): the text of a table text file "Wide" of subjects
//     "s0"... by criteria "c0"..., every cell filled with a whole number from 0 to 10.
#pragma once

#include <string>

namespace varnel_testing {

// Appends `separator` (unless `text` is empty), `prefix` and the number.
inline void append_item(std::string& text, const char* separator, char prefix, int number) {
    if (!text.empty()) text += separator;
    text += prefix;
    text += std::to_string(number);
}

// The text of a flow file of project `project` whose sections hold the lists given, each
// joined already.
inline std::string flow_file_text(const char* project, const std::string& nodes,
                                  const std::string& heads, const std::string& tails,
                                  const std::string& flows) {
    return std::string("[project]\nproject_name = ") + project +
           ";\n[nodes]\nnodes_names = " + nodes + ";\n[arcs]\nheads = " + heads +
           ";\ntails = " + tails + ";\nfvalues = " + flows + ";\n";
}

inline std::string ring_flow_file(int n) {
    std::string nodes, heads, tails, flows;
    for (int i = 0; i < n; ++i) {
        append_item(nodes, ", ", 'n', i);
        for (int step : {1, 7}) {
            append_item(heads, ",", 'n', i);
            append_item(tails, ",", 'n', (i + step) % n);
            if (!flows.empty()) flows += ',';
            flows += std::to_string(i * step % 13 - 6);
        }
    }
    return flow_file_text("Ring", nodes, heads, tails, flows);
}

inline std::string pairs_flow_file(int pairs) {
    std::string nodes, heads, tails, flows;
    for (int k = 0; k < pairs; ++k) {
        append_item(nodes, ", ", 'n', 2 * k);
        append_item(nodes, ", ", 'n', 2 * k + 1);
        append_item(heads, ",", 'n', 2 * k);
        append_item(tails, ",", 'n', 2 * k + 1);
        if (!flows.empty()) flows += ',';
        flows += std::to_string(k % 9 + 1);
    }
    return flow_file_text("Pairs", nodes, heads, tails, flows);
}

inline std::string table_text_file(int subjects, int criteria) {
    std::string subject_names, criterion_names, rows;
    for (int s = 0; s < subjects; ++s) append_item(subject_names, ",", 's', s);
    for (int c = 0; c < criteria; ++c) append_item(criterion_names, ",", 'c', c);
    for (int s = 0; s < subjects; ++s) {
        for (int c = 0; c < criteria; ++c) {
            if (c > 0) rows += ", ";
            rows += std::to_string((s * 7 + c * 3) % 11);
        }
        rows += ";\n";
    }
    return "[project]\nname = Wide;\n[objects]\nsubjects = " + subject_names +
           ";\ncriteria = " + criterion_names + ";\n[data]\n" + rows;
}

}  // namespace varnel_testing
