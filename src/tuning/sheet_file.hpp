#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tuning/tuning.hpp"

namespace raft::tuning {

// The largest sheet read: a sheet of every key is a few kilobytes, so more is not a sheet.
inline constexpr std::size_t largestSheet = 1 << 20;

// The deepest a sheet's tables, lists and dotted keys may nest. No tuning key is more than a
// few levels deep; a sheet far deeper is not a tuning sheet, and the tables toml++ would
// build for it (and take down one call at a time) could use up the stack.
inline constexpr std::size_t deepestNesting = 64;

// The line of the text where it first nests deeper than deepestNesting, or 0 when it never
// does. A rough reading of TOML that follows only keys, brackets, strings and comments, in
// one pass with no recursion, so that it can run before the text is parsed; where it
// misreads, toml++ refuses the text at that point anyway.
std::size_t lineNestedTooDeep(std::string_view text);

// Reads a TOML tuning sheet over `tuning`. Bad input never stops a run: each key that is
// unknown, of the wrong type or out of its range is one line (FILE:LINE: KEY: what was
// wrong) and keeps its value; a pair set out of its order (tuning::orders) is one line
// (FILE: ...) and keeps both values; a file that cannot be read, does not parse or nests
// deeper than deepestNesting is one line and changes nothing. Returns those lines, for the
// caller to log.
std::vector<std::string> readSheet(const std::filesystem::path& file, Tuning& tuning);
// The same over a sheet's text; `name` stands for the file in the lines.
std::vector<std::string> readSheetText(std::string_view text, std::string_view name,
                                       Tuning& tuning);

// Every key with its default, unit, range and reason, as a Markdown table (the README's).
std::string keysTable();

// Text as one cell of a Markdown table: a '|' in it would end the cell.
std::string markdownCell(std::string_view text);

// The values in force, key by key, for a dump that records what a run played with.
nlohmann::json inForce(const Tuning& tuning);

}  // namespace raft::tuning
