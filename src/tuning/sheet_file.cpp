/*
 * Reads a TOML tuning sheet over a run's values and writes those values back out as Markdown and
 * JSON. Text is first measured for nesting, then parsed by toml++, then walked table by table,
 * each key that `find` knows being applied to a copy of the caller's Tuning. The pairs in `orders`
 * are checked on that copy once the walk is over, and only then does the copy replace the caller's
 * values. Refusals don't stop the work: they are gathered with their line numbers, sorted, and
 * returned as text. Each value is reached by its index in `sheet`, which Tuning and the entries
 * share.
 */
#include "tuning/sheet_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <toml++/toml.h>

#include "compat/numbers_text.hpp"
#include "device/file_io.hpp"

namespace raft::tuning {

namespace {

// A bound or a default as a reader writes it: 0.05, 60, -3.6.
std::string plain(float value) {
    // The end of the text comes back in `ptr` and the string is cut there, so no terminating null
    // is needed in the buffer.
    std::array<char, 32> buffer{};
    const auto end = compat::toChars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), end};
}

// The first half of a refusal. A Number from 0.05 to 2 in seconds reads "a number from 0.05 to 2
// (s)". A colour leaves its unit out, since colour() and glow() set it to "rgba", which the
// channel names already say.
std::string wanted(const Entry& entry) {
    const std::string range = "from " + plain(entry.min) + " to " + plain(entry.max);
    const std::string unit = entry.unit.empty() ? "" : " (" + std::string(entry.unit) + ")";
    switch (entry.kind) {
        case Kind::Number:
            return "a number " + range + unit;
        case Kind::Whole:
            return "a whole number " + range + unit;
        case Kind::Vector:
            return "[" + std::string(entry.parts) + "], each " + range + unit;
        case Kind::Colour:
            return "[red, green, blue] or [red, green, blue, alpha], each " + range;
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum. With no
    // default case, a compiler can warn when a new Kind is not handled.
    return {};
}

// The words are chosen to follow "not " and "a list holding " in the refusals that apply() builds.
const char* typeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a text";
        case toml::node_type::integer:
            return "a whole number";
        case toml::node_type::floating_point:
            return "a number";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::array:
            return "a list";
        case toml::node_type::table:
            return "a table";
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time:
            return "a date or time";
        case toml::node_type::none:
            break;
    }
    return "nothing";
}

// TOML keeps 3 and 3.0 apart as an integer and a float, and either will do for a Number or for one
// item of a list. Whole does not come through here, so that 3.0 is refused there.
std::optional<double> numberOf(const toml::node& node) {
    if (const auto* f = node.as_floating_point()) {
        return f->get();
    }
    if (const auto* i = node.as_integer()) {
        return static_cast<double>(i->get());
    }
    return std::nullopt;
}

// A range's ends are floats, printed as their shortest text (0.05), and a sheet's number is
// read as a double: 0.05 as a double is below 0.05f. So the number is taken as the float it
// will be stored as, and the ends a designer reads in the range are in it.
bool inRange(double value, const Entry& entry) {
    // TOML can write inf and nan, and converting a double beyond the largest float, such as 1e39,
    // is undefined in C++. Both must be turned away before the cast below.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) {
        return false;
    }
    const auto stored = static_cast<float>(value);
    return stored >= entry.min && stored <= entry.max;
}

// A refused number as the sheet wrote it, near enough: as the float it would have been,
// unless it is beyond any float.
std::string refusedNumber(double value) {
    if (std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max()) {
        return plain(static_cast<float>(value));
    }
    // Infinity, NaN and sizes such as 1e39 come here and are written from the double itself, as no
    // float could hold them.
    std::array<char, 32> buffer{};
    const auto end = compat::toChars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return {buffer.data(), end};
}

// Why the node cannot be the entry's value, or nullopt when it was set.
std::optional<std::string> apply(const toml::node& node, std::size_t index, Tuning& tuning) {
    // `index` must be below entryCount, as it is when it comes from Tuning::find.
    const Entry& entry = sheet[index];
    const auto refuse = [&](const std::string& what) {
        return "wants " + wanted(entry) + ", not " + what;
    };
    // Starts from the value in force, so that what the sheet leaves out stays: [1, 0, 0] for a
    // colour changes three channels and keeps the alpha it had.
    std::array<float, 4> value = tuning.raw(index);
    switch (entry.kind) {
        case Kind::Number: {
            const auto number = numberOf(node);
            if (!number) {
                return refuse(typeName(node));
            }
            if (!inRange(*number, entry)) {
                return refuse(refusedNumber(*number));
            }
            value[0] = static_cast<float>(*number);
            break;
        }
        case Kind::Whole: {
            // Only a TOML integer will do: 3.0 is refused as "a number", even though its value is
            // whole.
            const auto* integer = node.as_integer();
            if (integer == nullptr) {
                return refuse(typeName(node));
            }
            if (!inRange(static_cast<double>(integer->get()), entry)) {
                // Printed from the 64-bit integer, not through a float, so that a large number is
                // shown digit for digit as it was read.
                return refuse(std::to_string(integer->get()));
            }
            value[0] = static_cast<float>(integer->get());
            break;
        }
        case Kind::Vector:
        case Kind::Colour: {
            const auto* list = node.as_array();
            const bool colour = entry.kind == Kind::Colour;
            // A Vector takes exactly three items and a Colour three or four. Two items are refused
            // as "a list of 2", while something that is no list is named by its type.
            const bool sized =
                list != nullptr && (list->size() == 3 || (colour && list->size() == 4));
            if (!sized) {
                return refuse(list == nullptr ? typeName(node)
                                              : "a list of " + std::to_string(list->size()));
            }
            // The size check above caps `i` at 3, the last place in `value`. The items go into the
            // local copy, so a bad third item leaves nothing of the first two behind.
            for (std::size_t i = 0; i < list->size(); ++i) {
                const auto number = numberOf(*list->get(i));
                if (!number) {
                    return refuse(std::string("a list holding ") + typeName(*list->get(i)));
                }
                if (!inRange(*number, entry)) {
                    return refuse("a list holding " + refusedNumber(*number));
                }
                value[i] = static_cast<float>(*number);
            }
            break;
        }
    }
    // The one write to `tuning`; each refusal has returned before it.
    tuning.setRaw(index, value);
    return std::nullopt;
}

// Where the string that starts at `at` (on its quote) ends, counting the lines it spans.
std::size_t pastString(std::string_view text, std::size_t at, std::size_t& line) {
    // `at` must be within the text and on a quote, single or double. The caller has just looked at
    // that character.
    const char quote = text[at];
    const std::string_view triple = quote == '"' ? R"(""")" : "'''";
    // For an empty "" the three characters don't match, so the scan starts on the second quote and
    // ends just after it.
    const bool multiline = text.substr(at, 3) == triple;
    const bool escapes = quote == '"';
    for (std::size_t i = at + (multiline ? 3 : 1); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (!multiline) {
                // The newline is left for the caller to count. Stepping over it here would make
                // each later line number one too low.
                return i;  // unclosed, which toml++ refuses
            }
            ++line;
        } else if (escapes && c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
            // Steps over the escaped character, so that \" does not close the string. A backslash
            // before a newline is not skipped this way, because that newline still has to be
            // counted. Single-quoted strings have no escapes in TOML.
            ++i;
        } else if (!multiline && c == quote) {
            return i + 1;
        } else if (multiline && text.substr(i, 3) == triple) {
            // Up to two quotes more before the closing three belong to the text.
            std::size_t end = i + 3;
            // With five quotes in a row, the first three match and the loop takes two more, ending
            // past the fifth. Stopping at three would make the last two look like the start of a
            // new string.
            for (int extra = 0; extra < 2 && end < text.size() && text[end] == quote; ++extra) {
                ++end;
            }
            return end;
        }
    }
    // An unclosed string swallows the rest of the text, which also ends the caller's loop.
    return text.size();
}

}  // namespace

// `depth` follows headers, dots and brackets together. After [a.b] the table depth is 2, so the
// key in `c.d = [[1]]` starts at 3 and its dot makes 4. The outer list is then kept as depth 4,
// the inner as 5, and the 1 inside them stands at 6.
std::size_t lineNestedTooDeep(std::string_view text) {
    enum class Reading { LineStart, Key, Header, AfterHeader, Value };
    struct Open {
        bool table;         // an inline table, else a list
        std::size_t depth;  // its own; what it holds is one deeper
    };
    std::vector<Open> open;
    Reading reading = Reading::LineStart;
    std::size_t line = 1;
    std::size_t tableDepth = 0;  // of the last [table] header
    std::size_t depth = 0;       // of the key or header read so far, or of the value that follows
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            // A list may run over several lines, so a newline ends the value only when no bracket
            // is open. Without this test, a nested list on a line of its own would be taken for a
            // table header.
            if (open.empty()) {
                reading = Reading::LineStart;
            }
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            // Stops on the newline, not after it, so that the branch above counts it. A comment on
            // the last line finds no newline, and min() turns that into the end of the text.
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (reading == Reading::LineStart) {
            if (c == '[') {
                // [[name]] is a list of tables, one level more than [name].
                const bool list = i + 1 < text.size() && text[i + 1] == '[';
                reading = Reading::Header;
                depth = list ? 2 : 1;
                i += list ? 2 : 1;
                continue;
            }
            reading = Reading::Key;
            // A key counts from the last header's table: 1 before any header, 3 under [a.b].
            depth = tableDepth + 1;
        }
        // Strings are passed over whole in each state, so a bracket, dot or # inside quotes counts
        // for nothing. A quoted key such as "a.b" is therefore one level, not two.
        if (c == '"' || c == '\'') {
            i = pastString(text, i, line);
            continue;
        }
        switch (reading) {
            // LineStart has already become Header or Key by now. In AfterHeader there is nothing
            // left to count; the second bracket of a closing ]] lands here.
            case Reading::LineStart:
            case Reading::AfterHeader:
                break;
            case Reading::Header:
                if (c == '.') {
                    ++depth;
                } else if (c == ']') {
                    tableDepth = depth;
                    reading = Reading::AfterHeader;
                }
                break;
            case Reading::Key:
                if (c == '.') {
                    ++depth;
                } else if (c == '=') {
                    reading = Reading::Value;
                } else if (c == '}' && !open.empty()) {
                    open.pop_back();  // {} or a comma before the brace
                    reading = Reading::Value;
                }
                break;
            case Reading::Value:
                if (c == '[' || c == '{') {
                    // The bracket remembers the depth before the step down, which is what a later
                    // comma needs to find its way back.
                    open.push_back({c == '{', depth});
                    ++depth;
                    if (c == '{') {
                        reading = Reading::Key;
                    }
                } else if (c == ',' && !open.empty()) {
                    // The next item starts afresh one below its bracket. In {a.b = 1, c = 2} the
                    // dot had raised the depth by one, and c must not inherit that.
                    depth = open.back().depth + 1;
                    if (open.back().table) {
                        reading = Reading::Key;
                    }
                } else if ((c == ']' || c == '}') && !open.empty()) {
                    // `depth` may stay as it is: a comma that follows sets it from the bracket
                    // still open, and a new line with none open sets it from the table or header.
                    open.pop_back();
                }
                break;
        }
        // Tested after each step, so the line returned is the one where level 65 first appears; 64
        // levels still pass. Lines count from 1, which leaves 0 free to mean "never".
        if (depth > deepestNesting) {
            return line;
        }
        ++i;
    }
    return 0;
}

namespace {

using Problems = std::vector<std::pair<std::size_t, std::string>>;  // by line

// `depth` is how many tables hold `table`. The text was measured before it was parsed, but
// that measure is rough, so the walk has a bound of its own: a table deeper is an unknown key.
void walk(const toml::table& table, const std::string& prefix, std::size_t depth,
          std::string_view name, Tuning& tuning, Problems& problems) {
    for (auto&& [key, node] : table) {
        const std::string path =
            prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
        // The full path is looked up before the node's type is considered. A known key given a
        // table is thus refused by apply() as "a table", and its contents are not walked as
        // further keys.
        const auto index = Tuning::find(path);
        // A table that is no key itself is a step on the way to one, so [a] with b, and a.b at the
        // top, both arrive at the path "a.b".
        if (!index && node.is_table() && depth < deepestNesting) {
            walk(*node.as_table(), path, depth + 1, name, tuning, problems);
            continue;
        }
        // Lines count from 1 in toml++, so 0 means that the key carries no position and the
        // value's is used.
        const auto line =
            key.source().begin.line != 0 ? key.source().begin.line : node.source().begin.line;
        const std::string where = std::string(name) + ":" + std::to_string(line) + ": " + path;
        if (!index) {
            problems.emplace_back(line, where + ": unknown key; ignored");
            // Must leave here, since `*index` below needs an index that was found.
            continue;
        }
        if (auto refused = apply(node, *index, tuning)) {
            problems.emplace_back(line, where + ": " + *refused + "; the default " +
                                            written(Tuning::defaults(), *index) + " stands");
        }
    }
}

// A pair set the wrong way round keeps both values as they were before this sheet.
void keepOrders(std::string_view name, const Tuning& before, Tuning& read,
                std::vector<std::string>& lines) {
    // Checked after the whole walk, since the two keys may come in either order. Raising a pair
    // from 1 and 2 to 3 and 4 passes through 3 and 2, which a check after each key would refuse.
    for (const Order& order : orders) {
        // Dereferenced without a test because ordersHold() proves at compile time that both keys
        // exist. It also proves that both are Number or Whole, so [0] is the entire value; equal
        // values keep the order.
        const std::size_t lower = *Tuning::find(order.lower);
        const std::size_t higher = *Tuning::find(order.higher);
        if (read.raw(lower)[0] <= read.raw(higher)[0]) {
            continue;
        }
        // Built before the two values are put back, since it quotes the refused ones out of
        // `read`.
        lines.push_back(std::string(name) + ": " + std::string(order.lower) + " " +
                        written(read, lower) + " is above " + std::string(order.higher) + " " +
                        written(read, higher) + ", and " + std::string(order.broken) +
                        "; the defaults " + written(Tuning::defaults(), lower) + " and " +
                        written(Tuning::defaults(), higher) + " stand");
        read.setRaw(lower, before.raw(lower));
        read.setRaw(higher, before.raw(higher));
    }
}

}  // namespace

std::vector<std::string> readSheetText(std::string_view text, std::string_view name,
                                       Tuning& tuning) {
    if (const std::size_t line = lineNestedTooDeep(text); line != 0) {
        return {std::string(name) + ":" + std::to_string(line) + ": nests deeper than " +
                std::to_string(deepestNesting) +
                " levels, deeper than any tuning key; every tuning value keeps its default"};
    }
    toml::table table;
    try {
        table = toml::parse(text, name);
    } catch (const toml::parse_error& error) {
        return {std::string(name) + ":" + std::to_string(error.source().begin.line) +
                ": not a TOML sheet (" + std::string(error.description()) +
                "); every tuning value keeps its default"};
    }
    // Applied to a copy, so that what is refused leaves the run's values as they were.
    Tuning read = tuning;
    Problems problems;
    walk(table, "", 0, name, read, problems);
    // TOML tables come back in key order; a designer reads the lines in the file's order.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (auto& problem : problems) {
        lines.push_back(std::move(problem.second));
    }
    // `tuning` is still untouched here and serves as the values from before the sheet. The move
    // below is the only change to it; the early returns above leave it alone.
    keepOrders(name, tuning, read, lines);
    tuning = std::move(read);
    return lines;
}

std::vector<std::string> readSheet(const std::filesystem::path& file, Tuning& tuning) {
    const std::string name = file.string();
    const auto read =
        device::file_io::readStartFile(file, largestSheet, device::file_io::Accept::AnyFile);
    // Nothing is parsed unless the read ended in Read, so the caller's values are not touched on
    // this path.
    if (read.end != device::file_io::StartFile::End::Read) {
        return {"cannot read the tuning sheet '" + name + "': " +
                device::file_io::whyNotRead(read) + "; every tuning value keeps its default"};
    }
    return readSheetText(read.text, name, tuning);
}

// A unit of "a|b" becomes "a\|b", which Markdown shows as a plain bar inside the cell.
std::string markdownCell(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '|') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Rows follow the order of `sheet`. The range needs no escaping, since it is made of two printed
// numbers and the word between them.
std::string keysTable() {
    std::string out = "| key | default | unit | range | why |\n|---|---|---|---|---|\n";
    const auto cell = markdownCell;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const Entry& entry = sheet[i];
        const std::string range = plain(entry.min) + " to " + plain(entry.max);
        out += "| `" + std::string(entry.key) + "` | `" + cell(written(Tuning::defaults(), i)) +
               "` | " + cell(entry.unit) + " | " + range + " | " + cell(entry.reason) + " |\n";
    }
    return out;
}

nlohmann::json inForce(const Tuning& tuning) {
    nlohmann::json out = nlohmann::json::object();
    // Through the shortest text of each float, so 1.2f records as 1.2.
    const auto shortest = [](float value) {
        // Widening 1.2f directly gives about 1.2000000477. Written as "1.2" and read back as a
        // double, it is the number a designer would recognise.
        const std::string text = plain(value);
        double widened = 0.0;
        compat::fromChars(text.data(), text.data() + text.size(), widened);
        return widened;
    };
    for (std::size_t i = 0; i < entryCount; ++i) {
        const Entry& entry = sheet[i];
        const auto& v = tuning.raw(i);
        switch (entry.kind) {
            case Kind::Number:
                // The whole key, dots included, is one member name, so the JSON is flat and its
                // names match those a sheet's keys are looked up by.
                out[std::string(entry.key)] = shortest(v[0]);
                break;
            case Kind::Whole:
                // Stored as a float but recorded as a JSON integer: 16, not 16.0.
                out[std::string(entry.key)] = static_cast<int>(v[0]);
                break;
            case Kind::Vector:
                // A braced list of plain numbers becomes a JSON array; nlohmann makes an object
                // only from pairs that begin with a string.
                out[std::string(entry.key)] = {shortest(v[0]), shortest(v[1]), shortest(v[2])};
                break;
            case Kind::Colour:
                out[std::string(entry.key)] = {shortest(v[0]), shortest(v[1]), shortest(v[2]),
                                               shortest(v[3])};
                break;
        }
    }
    return out;
}

}  // namespace raft::tuning
