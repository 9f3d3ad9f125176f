#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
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

// A command started in the background, for the tests that signal the game while it runs.
// It runs as `sh -c 'exec COMMAND'`, so the process started is the program itself and a
// signal sent to it reaches the game. Its stdout and stderr go to one pipe. It is killed
// if it is still running when the object goes.
class BackgroundProcess {
  public:
    explicit BackgroundProcess(const std::string& command) {
        const std::string script = "exec " + command;  // no allocation after fork()
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        if (pid_ < 0) {
            ::close(out_);
            out_ = -1;
        }
    }
    ~BackgroundProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads what it prints until `text` is in it; false when the time is up or it closed
    // its output first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output_.find(text) == std::string::npos) {
            if (!readSome(deadline)) {
                return false;
            }
        }
        return true;
    }

    void signal(int number) const {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, number);
        }
    }

    // Waits for it to exit, reading the rest of its output: its exit code, or -1 when it
    // was killed by a signal or was still running when the time was up (it is killed then).
    int wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out_ >= 0 && readSome(deadline)) {
        }
        int status = 0;
        while (!exited_) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            ::usleep(10'000);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    // One read of its output, waiting for it no later than `deadline`; false at the end of
    // the output or when the time is up.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (out_ < 0) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{out_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            return true;  // the caller checks the time again
        }
        if (ready <= 0) {
            return false;
        }
        std::array<char, 4096> buffer{};
        const ssize_t got = ::read(out_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            return true;
        }
        if (got <= 0) {
            ::close(out_);
            out_ = -1;
            return false;
        }
        output_.append(buffer.data(), static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};
