// The texts that the picker shows its user, each worded here once; the header of each
// function says when it shows which. {} marks where a value goes.
#pragma once

#include <string_view>

namespace pellora {

// The window's title, which is also the application's name and the window's heading.
inline constexpr std::string_view kWindowTitle = "Triangle Picker";

// The configuration the picker and rovude share (config.hpp).
inline constexpr std::string_view kConfigFileName = "rovude.config";
inline constexpr std::string_view kCannotBuildConfig = "Cannot build config '{}': {}";
inline constexpr std::string_view kInvalidIni = "invalid INI syntax on line {}";

// The names file (names.hpp).
inline constexpr std::string_view kCannotReadNames = "Cannot read names file '{}': {}";
inline constexpr std::string_view kNamesNotUtf8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view kTooFewNames = "Need at least 3 names in '{}'.";
inline constexpr std::string_view kTooManyNames =
    "Too many names in '{}': their triplets cannot be counted.";

// The pick and the progress (app.hpp).
inline constexpr std::string_view kOutsideLocked =
    "outside triangle — double-click to unlock, Next will skip";
inline constexpr std::string_view kOutside = "outside triangle";
inline constexpr std::string_view kLockedMark = "🔒 ";
inline constexpr std::string_view kPick = "{}{}:{}:{} = {}:{}:{}";
inline constexpr std::string_view kNextSave = "Next (save)";
inline constexpr std::string_view kNextSkip = "Next  (skip) ";
inline constexpr std::string_view kProgress = "Triplet {}/{}  |  Saved: {}";
inline constexpr std::string_view kSavedEntries = "Saved entries ({})";
inline constexpr std::string_view kAllDone = "All triplets done. Press Run to save & solve.";

// A run of rovude (app.hpp, solver.hpp). The status holds kRunningSolver while it runs.
inline constexpr std::string_view kRunningSolver = "Running solver…";
inline constexpr std::string_view kWroteEntries = "Wrote {} entries to '{}'. {}";
// The system error, which names the entries file.
inline constexpr std::string_view kWriteError = "Write error: {}";
inline constexpr std::string_view kSolverError = "Solver error: {}";
inline constexpr std::string_view kSolverFinished = "Solver finished.";
inline constexpr std::string_view kSpawnFailed = "Failed to spawn '{}': {}";

}  // namespace pellora
