#pragma once

#include <cstdint>
#include <string>

#include "engine/single_instance.hpp"
#include "game/game_name.hpp"
#include "kits/notification_kit.hpp"

namespace raft::game {

// Calls the player back: keeps two local notifications on the device, one four hours and
// one a day (then daily) after the player was last seen. Rather than tracking when that was,
// it cancels and re-schedules both every few seconds while the game runs, so whatever was
// scheduled last before the player left is what fires.
class NotificationController : public engine::SingleInstance<NotificationController> {
  public:
    static constexpr const char* notificationTitle = gameName;
    static constexpr const char* waitingText = "There are resources waiting for you to collect.";
    static constexpr const char* dailyText = "Collect resource and improve your raft!";
    static constexpr std::int64_t waitingDelaySeconds = 14400;
    static constexpr std::int64_t dailyDelaySeconds = 86400;
    static constexpr const char* userDataKey = "data";
    static constexpr const char* userDataValue = "Pavrelin - Ready for action!";
    // The first refresh comes this long after the start.
    static constexpr float firstRefreshSeconds = 0.2f;

    float updateDT = 0.0f;
    float updateInterval = 5.0f;
    std::string appIconFilename;
    std::string notificationSoundFilename = "Notification.mp3";

    void updateNotifications();
    void sendNotification(std::int64_t _fireAfterSec, const std::string& title,
                          const std::string& message, kits::RepeatInterval _repeatInterval);
    void clearNotifications();

    void onStart() override;
    void onFrame(float deltaTime) override;
    void onFocusChanged(bool hasFocus) override;
    void onDestroyed() override;

  private:
    kits::LocalNotification CreateNotification(std::int64_t _fireAfterSec,
                                               kits::RepeatInterval _repeatInterval,
                                               const std::string& title,
                                               const std::string& message) const;
    kits::NotificationKit* kit();
    bool missingKitLogged_ = false;
};

}  // namespace raft::game
