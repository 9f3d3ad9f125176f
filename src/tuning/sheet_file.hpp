#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tuning/tuning.hpp"

namespace raft::tuning {

// The largest sheet read: a sheet of every key is a few kilobytes, so more is not a sheet.
inline constexpr std::size_t largestSheet = 1 << 20;

// Reads a TOML tuning sheet over `tuning`. Bad input never stops a run: each key that is
// unknown, of the wrong type or out of its range is one line (FILE:LINE: KEY: what was
// wrong) and keeps its value; a file that cannot be read or does not parse is one line and
// changes nothing. Returns those lines, for the caller to log.
std::vector<std::string> readSheet(const std::filesystem::path& file, Tuning& tuning);
// The same over a sheet's text; `name` stands for the file in the lines.
std::vector<std::string> readSheetText(std::string_view text, std::string_view name,
                                       Tuning& tuning);

// Every key with its default, unit, range and reason, as a Markdown table (the README's).
std::string keysTable();

// The values in force, key by key, for a dump that records what a run played with.
nlohmann::json inForce(const Tuning& tuning);

}  // namespace raft::tuning
