// The texts that the engine gives its users, each worded here once; the header of each
// function says when it gives which. {} marks where a value goes.
#pragma once

#include <string_view>

namespace engine {

// Reading a flow file (flow_reader.hpp).
inline constexpr std::string_view kFileNotFound = "File not found: '{}'.";
inline constexpr std::string_view kFileIsAFolder =
    "Expected a file but found a directory: '{}'. Did you forget the .dat extension?";
inline constexpr std::string_view kFailedToRead = "Failed to read '{}': {}";
inline constexpr std::string_view kNotUtf8 =
    "Failed to read '{}': stream did not contain valid UTF-8";
inline constexpr std::string_view kMissingNodesSection = "[nodes] section is required but missing.";
inline constexpr std::string_view kNoNodes =
    "No nodes found. Check nodes_names in [nodes] section.";
inline constexpr std::string_view kNoArcs =
    "No arcs found. At least one [arcs] or [arcs-*] section is required.";
inline constexpr std::string_view kUnknownProjectKey =
    "Unknown key '{}' in [project]. Expected: project_name.";
inline constexpr std::string_view kUnknownNodesKey =
    "Unknown key '{}' in [nodes]. Expected: nodes_names.";
inline constexpr std::string_view kUnknownArcsKey = "Unknown key '{}' in section [{}]";
inline constexpr std::string_view kBadFlows = "Failed parsing fvalues in [{}]";
inline constexpr std::string_view kUnknownHead =
    "Unknown node '{}' in heads of [{}]. Check [nodes] section.";
inline constexpr std::string_view kUnknownTail =
    "Unknown node '{}' in tails of [{}]. Check [nodes] section.";
inline constexpr std::string_view kLoop =
    "  [INPUT ERROR] Loops are not allowed: {} = {} (head = tail): ";
inline constexpr std::string_view kArcListLengths = "heads/tails/fvalues length mismatch in [{}]";
inline constexpr std::string_view kInvalidBase = "Invalid base";
inline constexpr std::string_view kInvalidArcsNorm = "Invalid arcs_norm";
inline constexpr std::string_view kInvalidXrange = "Invalid xrange";
inline constexpr std::string_view kInvalidAggregation = "Invalid aggregation";
inline constexpr std::string_view kInvalidLogInput = "Invalid log_input";
inline constexpr std::string_view kUnknownOptionKey =
    "Unknown key '{}' in [option].\n  Valid keys: aggregation, arcs_norm, xrange, base, "
    "log_input.";
inline constexpr std::string_view kMissingValue = "Missing value";

// A range "lo,hi" (common_args.hpp).
inline constexpr std::string_view kInvalidFirstNumber = "Invalid first number";
inline constexpr std::string_view kMissingSecondValue = "Missing second value";
inline constexpr std::string_view kInvalidSecondNumber = "Invalid second number";
inline constexpr std::string_view kTooManyValues = "Too many values";

// The command line and the option merge (flow_arg_parser.hpp).
inline constexpr std::string_view kNotARealNumber = "Not a real number: {}";
inline constexpr std::string_view kLogOfZero =
    "Can't logarithm arc value which is ZERO. Check input data file or args flag. Called from: "
    "update_cosmetics";

// Solving (potentials.hpp).
inline constexpr std::string_view kNoHeadColumn = "Getting comp head idx";
inline constexpr std::string_view kNoTailColumn = "Getting comp tail idx";
inline constexpr std::string_view kNodeNotFound = "Can't find node by idx (mut): '{}'";
// No method reached the precision that keeps every printed potential and weight exact.
inline constexpr std::string_view kNoSolveMethod =
    "no solve method reached the precision of the printed potentials";
// Why, when the potentials stretched onto the x range are what no method can print exactly.
inline constexpr std::string_view kStretchBeyondDoubles =
    "the x range stretches the potentials beyond what a double holds to 4 decimals";
// A component named in a failure: its number counted from 1, then the graph's name.
inline constexpr std::string_view kComponentName = "Comp_{} of '{}'";
// A failure and its reason: a component's name and why its solve failed, or the failure
// and why it happened.
inline constexpr std::string_view kWithReason = "{}: {}";

// The ranking report (report.hpp): a potential that is not a number.
inline constexpr std::string_view kNaNPotential = "Can't operate with NaN values of potential";

// The inconsistency report (inconsistency_report.hpp): a solved component without its tree,
// a chord without its cycle's flow sum.
inline constexpr std::string_view kNoTree = "Get tree";
inline constexpr std::string_view kNoCycleSum = "Getting inc of 'chord_inconsistency'";

// A potentials run (potentials_run.hpp).
inline constexpr std::string_view kConfigLoadFailed = "Failed to load config: {}";
inline constexpr std::string_view kImproperInput =
    "Improper input formatting: {}\n  [Caused by] {}";
inline constexpr std::string_view kSolveFailed = "  [Error] Enable to solve by components {}";
// Memory that ran out once the flow file was read: the step under way, then the graph's size.
inline constexpr std::string_view kNotEnoughMemoryForStep =
    "not enough memory for {}: {} nodes, {} arcs";
inline constexpr std::string_view kFlowGraphStep = "the flow graph";
inline constexpr std::string_view kRankingReportStep = "the ranking report";
inline constexpr std::string_view kInconsistencyReportStep = "the inconsistency report";
inline constexpr std::string_view kResultsFileStep = "the results file";
inline constexpr std::string_view kDrawingStep = "the drawing";
inline constexpr std::string_view kNotEnoughMemoryForFile =
    "not enough memory for reading the flow file {}";
// The line of a failure that ends a step after the run's reports, here and in varnel.
inline constexpr std::string_view kErrorLine = "Error: {}\n";

// Drawing through R and the viewer (r_check.hpp).
inline constexpr std::string_view kRMissing =
    "[Warning] R is not installed or not found on PATH.\n"
    "  Graph visualization requires R: https://www.r-project.org/\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";
inline constexpr std::string_view kRLibrariesMissing =
    "[Warning] R is installed but required libraries are missing.\n"
    "  Install them by running:\n"
    "  Rscript -e \"install.packages(c('dplyr', 'igraph', 'readr', 'stringr', "
    "'RColorBrewer'), repos='https://cloud.r-project.org')\"\n"
    "  Skipping graph generation. Analysis results are unaffected.\n";
// The plot script reads <data_input_dir>/<name>_output, which holds this run's graph data
// only when the flow file lies directly in data_input_dir: the folder written to, then the
// folder the script would read, each in quoted form so the warning stays one line.
inline constexpr std::string_view kDrawingElsewhere =
    "[Warning] Graph not drawn: its data were written to {} but the plot script reads {}. "
    "The flow file must lie directly in data_input_dir to be drawn.\n";
inline constexpr std::string_view kNoParentFolderName = "Can't extract parent dir name";
inline constexpr std::string_view kNoStem = "Can't get stem ";
inline constexpr std::string_view kDrawingFailed =
    "\n [Warning] Failed to execute graph drawing. May be 'plot.R' is not executable.\n\n{}";
inline constexpr std::string_view kSvgNotFound = "File not found: {}";
inline constexpr std::string_view kViewerFailed =
    "Failed to open file: {}. Make sure xdg-open is installed.";

// Table run settings (table_arg_parser.hpp).
inline constexpr std::string_view kInvalidPair = "Invalid pair: '{}'";

// Input-file checks (file_checks.hpp).
inline constexpr std::string_view kInputNotFound = "[I/O ERROR] File: '{}' not found";
inline constexpr std::string_view kInputEmpty = "[INPUT ERROR] File: '{}' is empty";
inline constexpr std::string_view kCannotListFolder = "Can't list files in folder: {}";

}  // namespace engine
