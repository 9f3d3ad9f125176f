// Tuning sheets as `raft --tuning FILE` reads them: raft::tuning::readSheetText over the
// compiled values. A sheet is a designer's file, so anything may be in it; whatever it holds,
// the reading ends, says each problem on a line of the sheet, and leaves every value in its
// range and every pair that depends on each other in its order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "tuning/sheet_file.hpp"

namespace {

constexpr std::string_view name = "sheet.toml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lines =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    check(raft::tuning::lineNestedTooDeep(text) <= lines, "the deep line is past the text");

    raft::tuning::Tuning tuning;
    for (const std::string& problem : raft::tuning::readSheetText(text, name, tuning)) {
        check(problem.starts_with(std::string(name) + ":"), "a problem that names no file");
    }
    for (std::size_t i = 0; i < raft::tuning::entryCount; ++i) {
        const raft::tuning::Entry& entry = raft::tuning::sheet[i];
        const std::size_t parts =
            entry.kind == raft::tuning::Kind::Number || entry.kind == raft::tuning::Kind::Whole ? 1
                                                                                                : 3;
        for (std::size_t part = 0; part < parts; ++part) {
            const float value = tuning.raw(i)[part];
            check(value >= entry.min && value <= entry.max, "a value out of its range was taken");
        }
    }
    for (const raft::tuning::Order& order : raft::tuning::orders) {
        const std::size_t lower = *raft::tuning::Tuning::find(order.lower);
        const std::size_t higher = *raft::tuning::Tuning::find(order.higher);
        check(tuning.raw(lower)[0] <= tuning.raw(higher)[0], "a pair out of its order was taken");
    }
    return 0;
}
