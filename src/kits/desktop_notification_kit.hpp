#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kits/notification_kit.hpp"

namespace raft::kits {

// Starts outside programs for the desktop kits and never waits for them.
class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    // Starts argv[0], looked up on PATH, with no input and its output discarded. Returns an
    // id for finished(), or nullopt when the program could not be started.
    virtual std::optional<int> start(const std::vector<std::string>& argv) = 0;
    // Without waiting: nullopt while the program runs, then its exit status once (0 is
    // success; a program ended by a signal reads as 128 plus the signal).
    virtual std::optional<int> finished(int id) = 0;
};

// Runs programs with posix_spawnp and reaps them with waitpid(WNOHANG).
std::unique_ptr<ProcessRunner> makeSpawnProcessRunner();

// What the kit needs to know of the desktop session it runs in.
struct DesktopSession {
    std::string path;            // PATH, where the tools are looked for
    bool hasSessionBus = false;  // XDG_RUNTIME_DIR or DBUS_SESSION_BUS_ADDRESS is set

    static DesktopSession ofThisProcess();
    // Whether `program` is an executable file in one of the directories of `path`.
    bool hasProgram(std::string_view program) const;
};

// Local notifications for a Linux desktop. The game re-schedules every few seconds, so the
// schedule is kept in memory and costs nothing. Only when the game leaves the front or
// stops is it handed to the desktop, so that the call-back reaches a player who has closed
// the game: one transient timer of the user's systemd per notification, each running
// notify-send when it elapses (daily ones again every day). The timers have fixed names, so
// a new hand-over first stops the previous one's, whichever run of the game made them.
//
// The programs run one step after another (stop, then the new timers) without the frame
// waiting: each call to the kit, and poll(), starts the next step once the last has ended.
// Where the tools or the session bus are missing, or a program fails, the run logs one line
// and the game plays on with its schedule in memory.
class DesktopNotificationKit : public NotificationKit {
  public:
    // The fixed names of the timers (and of the services they start); a schedule longer than
    // this hands over its first notifications only.
    static constexpr std::array<const char*, 4> unitNames = {"raft-callback-1", "raft-callback-2",
                                                             "raft-callback-3", "raft-callback-4"};
    // A schedule whose fire times moved less than this since the last hand-over is the
    // same one, and is not handed over again.
    static constexpr long long sameFireSeconds = 60;

    using Now = std::function<device::DateTime()>;

    // `now` is the clock the fire dates were taken from.
    DesktopNotificationKit(std::unique_ptr<ProcessRunner> runner, DesktopSession session, Now now);
    // Gives the programs still to run a moment to finish the last hand-over.
    ~DesktopNotificationKit() override;
    DesktopNotificationKit(const DesktopNotificationKit&) = delete;
    DesktopNotificationKit& operator=(const DesktopNotificationKit&) = delete;

    void registerTypes(int types) override;
    void schedule(const LocalNotification& notification) override;
    void cancelAll() override;
    std::vector<LocalNotification> scheduled() const override { return pending_; }
    void leaving() override;
    void returning() override;

    // Reaps the programs that have ended and starts the next step when it is due.
    void poll();
    // Whether programs of a hand-over are still running or waiting to run.
    bool busy() const { return !running_.empty() || !steps_.empty(); }

  private:
    struct Command {
        std::vector<std::string> argv;
        bool mustSucceed = true;
    };
    struct Running {
        int id;
        std::string program;
        bool mustSucceed;
    };

    bool desktopReady();
    Command stopCommand() const;
    Command timerCommand(const LocalNotification& notification, std::size_t slot) const;
    void failed(const std::string& what);
    void reap();

    std::unique_ptr<ProcessRunner> runner_;
    DesktopSession session_;
    Now now_;
    std::vector<LocalNotification> pending_;
    // What the desktop holds as far as this run knows; nullopt when it may hold anything
    // (timers of an earlier run, or a hand-over that failed half-way).
    std::optional<std::vector<LocalNotification>> handed_;
    std::deque<std::vector<Command>> steps_;  // waiting to run, one after the other
    std::vector<Running> running_;
    std::optional<bool> ready_;  // checked once a run, on the first hand-over
    bool failureLogged_ = false;
};

// The kit for window runs on a Linux desktop, on the device clock and this process's PATH.
std::unique_ptr<NotificationKit> makeDesktopNotificationKit();

}  // namespace raft::kits
