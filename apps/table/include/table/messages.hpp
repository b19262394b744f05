// The texts that the table analysis gives its users, each worded here once; the header of each
// function says when it gives which. {} marks where a value goes.
#pragma once

#include <string_view>

namespace table {

// Reading a table (table_reader.hpp).
inline constexpr std::string_view kCouldNotReadFile = "Could not read file: '{}'";
// The first {} takes the kind of object and the second its name, both as the caller passes them.
inline constexpr std::string_view kDuplicateName = "Duplicate {}: '{}'";
inline constexpr std::string_view kProblemParsingName = "[PARSE ERROR] Problem parsing {} '{}'";
// The subject's name goes in the quotes; kProblemParsingCellCriterion below is the same message
// for a criterion.
inline constexpr std::string_view kProblemParsingCellSubject =
    "[PARSE ERROR] Problem parsing subject: '{}' in cell";
inline constexpr std::string_view kProblemParsingCellCriterion =
    "[PARSE ERROR] Problem parsing criterion: '{}' in cell";
// The text runs over two adjacent literals that join into one string; the {} gets the unrecognised
// key.
inline constexpr std::string_view kUnknownObjectsKey =
    "Unknown subject/criteria name: '{}'. May be you should uncomment [option] line in input "
    "data";
// Opens and ends with a line break, so the note stands on lines of its own wherever it is
// inserted.
inline constexpr std::string_view kUnknownObjectName = "\n[Err] unknown object name: '{}'\n";
inline constexpr std::string_view kInvalidBase = "Invalid base";
inline constexpr std::string_view kInvalidXrange = "Invalid xrange";
inline constexpr std::string_view kUnknownOption = "Unknown optional data: '{}'";
inline constexpr std::string_view kBadExcludedCells = "Expecting excluded cells: {}";
inline constexpr std::string_view kUnknownExclusion = "Unknown excluded category";
// The first {} holds the excluded subjects and the second the excluded criteria, between line
// breaks.
inline constexpr std::string_view kExclusionsDiffer = "\n[Error] subjects = {}; criteria = {}\n";
// Differs from kArgExclusionsMustBeEqual only in the word order of its last sentence, so the text
// shows whether the table file's exclusions or the arguments' were unequal.
inline constexpr std::string_view kFileExclusionsMustBeEqual =
    "Excluded subjects and excluded criteria must be equal. You may use one of them for "
    "self-duality";
inline constexpr std::string_view kArgExclusionsMustBeEqual =
    "Excluded subjects and excluded criteria must be equal. For self-duality you may use one of "
    "them";
// Puts a message behind the [data] label of the section it concerns.
inline constexpr std::string_view kDataFault = "[data] {}";
inline constexpr std::string_view kNoRecords = "No records in [data] section";
inline constexpr std::string_view kNoCsvRecords = "No records in csv file";
inline constexpr std::string_view kRecordNotUtf8 = "Record {} is not valid UTF-8";
// Three values in order: the record's number, its field count, and the first record's field count,
// as in "Record 3 has 4 fields, but the first record has 5".
inline constexpr std::string_view kRecordLength =
    "Record {} has {} fields, but the first record has {}";
inline constexpr std::string_view kReadingInput = "[Error] while reading input: {}\n";
// The name whose weight is missing goes in the quotes; the second {} follows on its own indented
// line.
inline constexpr std::string_view kEmptyWeightCell =
    "[Input Error] Empty cell.\n Weight for '{}' must be present.\n {}";
inline constexpr std::string_view kWeightNotANumber = "Weight of '{}' is not a number: '{}'";
inline constexpr std::string_view kEmptyName =
    "[INPUT ERROR] Empty {} name. May be empty cell in csv file is present.";
// The {} holds the list of such rows inside the brackets.
inline constexpr std::string_view kRowsOfSeparators = "Rows with only separators: [{}]";
// Wraps another message, which takes the {} in front.
inline constexpr std::string_view kCalledFromLoadTableData = "{} called from 'load_table_data()'";
// The csv file's path comes first, then the cause, with two line breaks at the end.
inline constexpr std::string_view kCsvFileFault =
    "\n[Error] reading csv file '{}'\n[Caused by] {}\n\n";

// A table run (table_run.hpp): a failed step's message behind the name of the step.
inline constexpr std::string_view kStepFailed = "{}: {}";
// These step names fill the first {} of kStepFailed, as in "Build error: " followed by the step's
// message.
inline constexpr std::string_view kReadStep = "Read error";
inline constexpr std::string_view kExclusionStep = "Exclusion error";
inline constexpr std::string_view kBuildStep = "Build error";
inline constexpr std::string_view kCriteriaGraphStep = "Criteria graph error";
inline constexpr std::string_view kSubjectsGraphStep = "Subjects graph error";
inline constexpr std::string_view kOutputStep = "Output init";
inline constexpr std::string_view kAnalysisStep = "Analysis error";
// A run without the memory its graphs need (run_memory.hpp): their arcs and the subjects and
// criteria that are not excluded; before the table is known, the table file's quoted path.
inline constexpr std::string_view kNotEnoughMemory =
    "not enough memory for the {} arcs of this run: {} subjects × {} criteria";
inline constexpr std::string_view kNotEnoughMemoryForTable =
    "not enough memory for the table file {}";

// CSV records (csv_records.hpp).
inline constexpr std::string_view kRecordFault = "Record {}: {}";

// Graphs and weights of an analysis, per side (analysis.hpp).
inline constexpr std::string_view kEmptyWeightList =
    "Vec 'output.{}_{}' is empty. You should initialize it";
// The side goes between the parentheses, as in "Taking (subjects) map value".
inline constexpr std::string_view kNoMapValue = "Taking ({}) map value";
inline constexpr std::string_view kNoWeightOf = "Expecting weight of {} '{}'";
inline constexpr std::string_view kNoGraphOf = "Expecting {} graph for '{}'";
// The first {} is the kind in the singular, "criterion" or "subject", and the name goes in the
// quotes.
inline constexpr std::string_view kGraphWithoutNodes = "Graph of {} '{}' has no nodes";
inline constexpr std::string_view kGraphOfOneNode =
    "Cant construct graph for {} '{}' from les than two nodes";
inline constexpr std::string_view kNoMinPotential = "Taking min potentials";
// The index that was asked for goes first and the largest valid index second.
inline constexpr std::string_view kCriterionOutOfRange =
    "Can't get criteria in 'load_individual_criterion_graph()' because index: '{}' is out of "
    "range. Max index is: '{}'";
inline constexpr std::string_view kSubjectOutOfRange =
    "Can't get subject in 'load_individual_subject_graph()' because index: '{}' is out of "
    "range. Max index is: '{}'";
// The criterion's name, then the count of values its column holds, then the number of subjects the
// table declares.
inline constexpr std::string_view kShortColumn =
    "Column of criterion '{}' holds {} values for {} subjects";
inline constexpr std::string_view kShortRow = "Row of subject '{}' holds {} values for {} criteria";
inline constexpr std::string_view kNoCriterionData = "Can't load criteria data for '{}'";
inline constexpr std::string_view kNoSubjectData = "Can't load subject data for '{}'";
// Takes no name, unlike kSubjectNotLogged just below, so the criteria message does not say which
// name was missing.
inline constexpr std::string_view kCriterionNotLogged = "Taking log_map value";
inline constexpr std::string_view kSubjectNotLogged = "Key '{}' not found in log_map";
inline constexpr std::string_view kCriterionNotFound = "[BUILD ERROR] Criterion '{}' not found";
inline constexpr std::string_view kSubjectNotFound = "[BUILD ERROR] Subject '{}' not found";
inline constexpr std::string_view kNoCriterionAtIndex =
    "[BUILD ERROR] Can't find criterion with index {}. May be criteria are not loaded.";
inline constexpr std::string_view kNoSubjectAtIndex =
    "[BUILD ERROR] Can't find subject with index {}. May be subjects are not loaded.";
inline constexpr std::string_view kNoSubjectAtIndexForWeight =
    "[BUILD ERROR] Can't find (mut) subject with index {}";
inline constexpr std::string_view kBadCriteriaWeights = "Expecting crit. weights";
inline constexpr std::string_view kBadSubjectsWeights = "Expecting subj. weights";

// The methods (methods.hpp).
inline constexpr std::string_view kCalledFrom = "{}: Called from '{}'";
// Begins with a line break and a two-space indent, like the warnings of the reports below.
inline constexpr std::string_view kNoDuality = "\n  [Warning] Unable to perform duality.";
inline constexpr std::string_view kNamesMustBeTheSame =
    "Criteria names and subject names must be the same.";

// The reports (weight_reports.hpp).
inline constexpr std::string_view kMaxStepAchieved = "\n  [Warning] Max step achieved: {}";
// Indented by two spaces and ending in a line break, unlike kMaxStepAchieved, which starts with
// one.
inline constexpr std::string_view kReduceTheBase = "  Try to reduce a base.\n";
// The {} takes the kind of flow norm; the text spans three lines, with the warning label on its
// own line.
inline constexpr std::string_view kFlowNormalized = "\n  [WARNING]\n  {} flow normalized? TRUE!";
// Carries no line break of its own, whereas kIfNotNecessary ends with one.
inline constexpr std::string_view kAvoidWeights = "  Consider NOT to use {} weights";
inline constexpr std::string_view kIfNotNecessary = "  if not necessary.\n";

}  // namespace table
