/*
 * Holds the call-backs in memory while the game is in front, gives them to the user's systemd as
 * timers when it leaves, and stops those timers when it returns. Leaving and returning put steps
 * of commands in a queue; polling collects ended programs and starts the next step only when none
 * is running. The kit also remembers the list it last handed over, so an unchanged one is not sent
 * again, and a failure wipes that memory. Nothing here runs by itself: the queue moves when a
 * method of the kit polls it.
 */
#include "kits/desktop_notification_kit.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "compat/spawn.hpp"
#include "device/device.hpp"

extern char** environ;

namespace raft::kits {

namespace {

// The game starts the first two itself; the timer's service starts notify-send later. All three
// must be found before anything is handed over.
constexpr std::array<const char*, 3> tools = {"systemd-run", "systemctl", "notify-send"};
// Long enough for the user's systemd to answer a stop and a few starts when the game
// closes; a desktop that takes longer is not waited for.
constexpr auto closingWait = std::chrono::seconds(2);
constexpr auto closingPollStep = std::chrono::milliseconds(10);

// Starts programs without waiting for them; the process id doubles as the id that finished()
// takes. Once finished() has given a status the id must not be asked about again, as the system
// may give the number to another process.
class SpawnProcessRunner : public ProcessRunner {
  public:
    std::optional<int> start(const std::vector<std::string>& argv) override {
        if (argv.empty()) {
            return std::nullopt;
        }
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv) {
            // These point into argv's own strings, which outlive the spawn call; nothing is
            // copied.
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);

        // The game's terminal is no place for the tools' chatter; failures are told by
        // their exit status.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // File actions run in the order they were added, so stderr must follow stdout after that
        // has been turned to /dev/null.
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        // The window's threads may block signals; a child should not inherit that.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for
        // the child.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Without these flags the mask and the defaults set above would have no effect.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = 0;
        const int error = compat::spawnp(&pid, args[0], &files, &attributes, args.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        if (error != 0) {
            spdlog::debug("notifications: cannot start {}: {}", argv[0], std::strerror(error));
            return std::nullopt;
        }
        return static_cast<int>(pid);
    }

    std::optional<int> finished(int id) override {
        int status = 0;
        const pid_t done = ::waitpid(static_cast<pid_t>(id), &status, WNOHANG);
        // An interrupted wait counts as still running, so the caller simply asks again.
        if (done == 0 || (done < 0 && errno == EINTR)) {
            return std::nullopt;
        }
        if (done < 0) {
            // Reaped by someone else: its outcome is not ours to know.
            return 0;
        }
        if (WIFEXITED(status)) {
            return WEXITSTATUS(status);
        }
        // A program killed by a signal is reported as the shells do it: SIGKILL, 9, gives 137.
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    }
};

// systemd expands $VARIABLE in a service's command line; "$$" is a plain dollar.
std::string unexpanded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        // So "$5 off" goes out as "$$5 off" and is shown as "$5 off".
        if (c == '$') {
            out += '$';
        }
    }
    return out;
}

// The body of a desktop notification may carry markup; the game's texts are plain.
std::string plainBody(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // One pass over the source text, so the ampersand that begins a replacement is never
        // itself replaced.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Order and length count as well as content. Fire dates may differ by less than sameFireSeconds,
// so a list whose dates moved only a little is still the same.
bool sameInSubstance(const std::vector<LocalNotification>& a,
                     const std::vector<LocalNotification>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const LocalNotification& x, const LocalNotification& y) {
                          // The later minus the earlier, so the distance is never negative.
                          const auto apart = x.fireDate > y.fireDate ? x.fireDate - y.fireDate
                                                                     : y.fireDate - x.fireDate;
                          return x.title == y.title && x.body == y.body && x.repeat == y.repeat &&
                                 x.userData == y.userData &&
                                 apart <
                                     std::chrono::seconds(DesktopNotificationKit::sameFireSeconds);
                      });
}

}  // namespace

std::unique_ptr<ProcessRunner> makeSpawnProcessRunner() {
    return std::make_unique<SpawnProcessRunner>();
}

DesktopSession DesktopSession::ofThisProcess() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as not set.
        return value != nullptr && *value != '\0';
    };
    DesktopSession session;
    // Where posix_spawnp looks when PATH is not set.
    const char* path = std::getenv("PATH");
    session.path = path != nullptr ? path : "/bin:/usr/bin";
    session.hasSessionBus = set("XDG_RUNTIME_DIR") || set("DBUS_SESSION_BUS_ADDRESS");
    return session;
}

// Walks PATH entry by entry: with "/bin:/usr/bin" it tries /bin/systemctl, then
// /usr/bin/systemctl. The last entry has no colon after it and ends the walk.
bool DesktopSession::hasProgram(std::string_view program) const {
    std::string_view rest = path;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry is the working directory, as the shells read it.
        const std::string file =
            dir.empty() ? std::string(program) : fmt::format("{}/{}", dir, program);
        struct stat info {};
        // The regular-file test is needed because a directory can pass the X_OK test too.
        if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(file.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(colon + 1);
    }
}

DesktopNotificationKit::DesktopNotificationKit(std::unique_ptr<ProcessRunner> runner,
                                               DesktopSession session, Now now)
    : runner_(std::move(runner)), session_(std::move(session)), now_(std::move(now)) {}

// Gives queued steps up to closingWait to finish. One poll would not do: after a last leaving()
// the timers can start only once the stop before them has ended. The steady clock keeps the limit
// right if the system time is changed meanwhile.
DesktopNotificationKit::~DesktopNotificationKit() {
    const auto deadline = std::chrono::steady_clock::now() + closingWait;
    poll();
    while (busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(closingPollStep);
        poll();
    }
    if (busy()) {
        spdlog::warn(
            "notifications: the desktop did not take the call-backs in time; they may "
            "not reach a closed game");
    }
}

void DesktopNotificationKit::registerTypes(int /*types*/) {
    // Every desktop notification may show text and sound; there is nothing to ask for.
}

// Only the list in memory grows here; the desktop hears of it at the next leaving().
void DesktopNotificationKit::schedule(const LocalNotification& notification) {
    poll();
    pending_.push_back(notification);
}

// Timers already with the desktop are not touched here. They go at returning(), or at a leaving()
// whose list differs from the one handed over.
void DesktopNotificationKit::cancelAll() {
    poll();
    pending_.clear();
}

bool DesktopNotificationKit::desktopReady() {
    // Looked up once and kept, so the warning comes once and a tool installed during the run is
    // not noticed.
    if (!ready_) {
        std::vector<std::string> missing;
        for (const char* tool : tools) {
            if (!session_.hasProgram(tool)) {
                missing.push_back(fmt::format("no {}", tool));
            }
        }
        if (!session_.hasSessionBus) {
            missing.emplace_back("no session bus (XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS)");
        }
        ready_ = missing.empty();
        if (!*ready_) {
            spdlog::warn(
                "notifications: {} on this desktop; call-backs will not reach a closed game",
                fmt::join(missing, ", "));
        }
    }
    return *ready_;
}

DesktopNotificationKit::Command DesktopNotificationKit::stopCommand() const {
    Command stop;
    stop.argv = {"systemctl", "--user", "stop"};
    // Every slot's timer is named, not just those this run handed over, so timers left by an
    // earlier run are stopped as well.
    for (const char* unit : unitNames) {
        stop.argv.push_back(fmt::format("{}.timer", unit));
    }
    // Timers that are not there (none was handed over yet) make it fail; that is no fault.
    stop.mustSucceed = false;
    return stop;
}

DesktopNotificationKit::Command DesktopNotificationKit::timerCommand(
    const LocalNotification& notification, std::size_t slot) const {
    using std::chrono::seconds;
    // Rounded up so that a call-back does not come early: 89.2 seconds ahead becomes
    // --on-active=90s.
    const auto ahead = std::chrono::ceil<seconds>(notification.fireDate - now_());
    // A fire date already past calls at once, as a phone would.
    const long long after = std::max<long long>(ahead.count(), 1);
    Command run;
    run.argv = {"systemd-run", "--user", "--quiet",
                // A call-back that failed must not keep its name from the next hand-over.
                "--collect", fmt::format("--unit={}", unitNames[slot]),
                fmt::format("--on-active={}s", after)};
    if (notification.repeat == RepeatInterval::Day) {
        // Counted from the service's last start, so the calls after the first follow a day apart.
        // Any other repeat value gives a single call.
        run.argv.emplace_back("--on-unit-active=1d");
    }
    // The first "--" ends systemd-run's options and the second notify-send's, so a title that
    // begins with a dash stays text. Only the body is escaped for markup; both texts have their
    // dollars doubled.
    run.argv.insert(run.argv.end(), {"--", "notify-send", "--", unexpanded(notification.title),
                                     unexpanded(plainBody(notification.body))});
    return run;
}

void DesktopNotificationKit::leaving() {
    poll();
    if (!desktopReady()) {
        return;
    }
    // A copy of the earliest scheduled entries, one per unit name. The pending list itself stays,
    // so a later leaving() can hand it over again.
    std::vector<LocalNotification> handing(
        pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(pending_.size(), unitNames.size())));
    if (handing.size() < pending_.size()) {
        spdlog::debug("notifications: only the first {} of {} call-backs go to the desktop",
                      handing.size(), pending_.size());
    }
    // Leaving twice in a row (the window loses the front, then closes) hands over once.
    if (handed_ && sameInSubstance(*handed_, handing)) {
        return;
    }
    // The stop is a step of its own because the timers reuse the same unit names: in one step they
    // would run side by side, and the stop could hit a new timer or a start could find its name
    // still taken.
    steps_.push_back({stopCommand()});
    if (!handing.empty()) {
        std::vector<Command> timers;
        for (std::size_t slot = 0; slot < handing.size(); ++slot) {
            timers.push_back(timerCommand(handing[slot], slot));
        }
        // The timers share one step, as each has its own name and none depends on another.
        steps_.push_back(std::move(timers));
    }
    // Set before poll(), which may call failed() and clear it. The other way round, the failure
    // would be overwritten and the same list not sent again.
    handed_ = std::move(handing);
    poll();
}

void DesktopNotificationKit::returning() {
    poll();
    // An empty list means the desktop holds nothing, so there is nothing to stop. No list at all
    // means its state is unknown, as after a failure, and the stop is sent.
    if (handed_ && handed_->empty()) {
        return;
    }
    if (!desktopReady()) {
        return;
    }
    steps_.push_back({stopCommand()});
    // Recorded before poll() for the same reason as in leaving(): a failure found there must be
    // able to clear it.
    handed_ = std::vector<LocalNotification>{};
    poll();
}

void DesktopNotificationKit::failed(const std::string& what) {
    // The desktop may now hold anything: the next hand-over starts afresh.
    handed_.reset();
    // The first failure is a warning; the later ones go to the debug log, so a desktop that keeps
    // failing does not fill the log.
    if (failureLogged_) {
        spdlog::debug("notifications: {}", what);
        return;
    }
    failureLogged_ = true;
    spdlog::warn("notifications: {}; call-backs may not reach a closed game", what);
}

void DesktopNotificationKit::reap() {
    std::erase_if(running_, [this](const Running& r) {
        const std::optional<int> status = runner_->finished(r.id);
        // A stop may fail without a word; a timer that failed clears what is remembered of the
        // hand-over.
        if (status && *status != 0 && r.mustSucceed) {
            failed(fmt::format("{} failed (exit status {})", r.program, *status));
        }
        return status.has_value();
    });
}

// Steps run one after another, the commands within a step side by side. A failed command does not
// hold back the steps after it.
void DesktopNotificationKit::poll() {
    reap();
    // A step whose programs all end at once lets the next one start in the same call.
    while (running_.empty() && !steps_.empty()) {
        const std::vector<Command> step = std::move(steps_.front());
        steps_.pop_front();
        for (const Command& command : step) {
            // A program that could not be started never enters the running list, so it cannot
            // block the queue.
            if (const auto id = runner_->start(command.argv)) {
                running_.push_back({*id, command.argv.front(), command.mustSucceed});
            } else if (command.mustSucceed) {
                failed(fmt::format("{} could not be started", command.argv.front()));
            }
        }
        reap();
    }
}

std::unique_ptr<NotificationKit> makeDesktopNotificationKit() {
    return std::make_unique<DesktopNotificationKit>(
        makeSpawnProcessRunner(), DesktopSession::ofThisProcess(), [] {
            // Asked at each call, not once at creation, so the device's clock is used whenever a
            // device exists at that moment.
            return device::Device::hasCurrent() ? device::Device::current().clock().now()
                                                : device::Clock::systemNow();
        });
}

}  // namespace raft::kits
