#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// Runs a shell command for the tests that start the game as a player would, and keeps
// what it printed.
struct ProcessResult {
    int exitCode = -1;   // -1 when it could not start or did not exit on its own
    std::string output;  // stdout and stderr together
};

inline ProcessResult runCommand(const std::string& command) {
    ProcessResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        result.output += buffer.data();
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
