#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device/clock.hpp"

namespace raft::kits {

enum class RepeatInterval { None, Day };

// One local notification as the game builds it.
struct LocalNotification {
    std::string title;
    std::string body;
    device::DateTime fireDate;
    RepeatInterval repeat = RepeatInterval::None;
    std::vector<std::pair<std::string, std::string>> userData;
    std::string sound;
    bool hasAction = false;  // shows an action, whose text is alertAction
    std::string alertAction;
    std::string ticker;  // the title again, for the status bar
    std::string largeIcon;
};

// The local-notification service: what is scheduled is kept by the kit.
class NotificationKit {
  public:
    static constexpr int badge = 1;
    static constexpr int sound = 2;
    static constexpr int alert = 4;

    virtual ~NotificationKit() = default;
    virtual void registerTypes(int types) = 0;
    virtual void schedule(const LocalNotification& notification) = 0;
    virtual void cancelAll() = 0;
    virtual std::vector<LocalNotification> scheduled() const = 0;
    // The game leaves the front or stops: the last schedule is the one that must stand.
    virtual void leaving() {}
    // The game starts or is in front again: the schedule is the game's own again, and a
    // call-back left outside the game must not reach a player who is playing.
    virtual void returning() {}
};

class RecordingNotificationKit : public NotificationKit {
  public:
    int registeredTypes = 0;
    int cancels = 0;
    int leaves = 0;
    int returns = 0;
    std::vector<LocalNotification> pending;

    void registerTypes(int types) override { registeredTypes = types; }
    void schedule(const LocalNotification& notification) override {
        pending.push_back(notification);
    }
    void cancelAll() override {
        ++cancels;
        pending.clear();
    }
    std::vector<LocalNotification> scheduled() const override { return pending; }
    void leaving() override { ++leaves; }
    void returning() override { ++returns; }
};

}  // namespace raft::kits
