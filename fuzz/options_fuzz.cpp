// The whole command line: raft::app::parseOptions(argc, argv) with the input split at NUL
// bytes into the arguments after "raft". parseOptions never exits; after --help it prints
// the help and returns 0, after a bad flag it prints one line and returns 2. Both streams
// are silenced here, so a run prints nothing per input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "app/options.hpp"
#include "app/parse.hpp"
#include "fuzz_check.hpp"

namespace {

// Swallows what it is given.
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Lets the streams go back to the terminal when the input is done, so a crash report
// that goes through std::cerr is still seen.
class Silenced {
  public:
    Silenced() : out_(std::cout.rdbuf(&null_)), err_(std::cerr.rdbuf(&null_)) {}
    ~Silenced() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

  private:
    NullBuffer null_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// A real command line has a handful of arguments; more only slows the run down.
constexpr std::size_t maxArguments = 64;
constexpr std::size_t maxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > maxInput) {
        return -1;  // not added to the corpus
    }
    // The empty input is the bare "raft"; otherwise every NUL ends one argument.
    std::vector<std::string> arguments{"raft"};
    if (size > 0) {
        std::string current;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                arguments.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(static_cast<char>(data[i]));
            }
        }
        arguments.push_back(std::move(current));
    }
    if (arguments.size() > maxArguments + 1) {
        return -1;
    }
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);

    raft::app::ParsedOptions parsed;
    {
        Silenced silenced;
        parsed = raft::app::parseOptions(static_cast<int>(arguments.size()), argv.data());
    }
    if (const auto* code = std::get_if<int>(&parsed)) {
        check(*code == 0 || *code == 2);
        return 0;
    }
    // What the checks let through is in range.
    const auto& options = std::get<raft::app::Options>(parsed);
    if (options.seconds) {
        check(*options.seconds >= 0.0 && *options.seconds <= raft::app::maxRunSeconds);
    }
    if (options.dataDir) {
        check(!options.dataDir->empty());
    }
    if (options.screenshot) {
        check(!options.screenshot->empty());
    }
    if (options.windowSize) {
        for (const int side : {options.windowSize->width, options.windowSize->height}) {
            check(side >= raft::app::smallestWindowSide && side <= raft::app::largestWindowSide);
        }
    }
    return 0;
}
