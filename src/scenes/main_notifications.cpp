// The call-back notifications: one controller, on an object of its own so it ticks and hears
// focus changes whatever panel is showing.

#include "engine/scene.hpp"
#include "game/services/notification_controller.hpp"
#include "scenes/main_scene_parts.hpp"

namespace raft::scenes {

namespace {

// --- editor values ----------------------------------------------------------------------

// Often enough that the schedule standing when the player leaves is at most this old.
constexpr float refreshSeconds = 5.0f;
// The large icon a phone shows beside the call-back: the app icon's resource name.
constexpr const char* largeIcon = "app_icon";
constexpr const char* sound = "Notification.mp3";

// ---------------------------------------------------------------------------------------

}  // namespace

void buildNotifications(engine::Scene& scene) {
    auto& notifications =
        scene.createObject("NotificationController").addBehaviour<game::NotificationController>();
    notifications.updateInterval = refreshSeconds;
    notifications.appIconFilename = largeIcon;
    notifications.notificationSoundFilename = sound;
}

}  // namespace raft::scenes
