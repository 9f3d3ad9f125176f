/*
 * Keeps two call-back notifications scheduled from the current time while the game runs. Start-up
 * registers the notification types and primes the timer, then each frame adds to it, and when the
 * interval is reached both notifications are cancelled and scheduled afresh. Focus changes and
 * destruction only tell the kit that the player is leaving or returning and leave the schedule
 * alone. The kit is looked up for each use, and without one every step does nothing.
 */
#include "game/services/notification_controller.hpp"

#include <chrono>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "engine/engine.hpp"

namespace raft::game {

namespace {

// The device clock plus the delay, held at the ends of the clock's range: a QA script may
// have moved the clock as far as it goes.
device::DateTime fireDateAfter(std::int64_t seconds) {
    // A run without a current device falls back on the system clock, so a date can be worked out
    // either way.
    const device::DateTime now = device::Device::hasCurrent()
                                     ? device::Device::current().clock().now()
                                     : device::Clock::systemNow();
    const device::Clock::Span delay = device::Clock::spanOf(static_cast<double>(seconds));
    // The limit is moved back by the delay instead of adding the delay to now, because that sum
    // could overflow before it was compared. With a delay of 10 and a clock less than 10 short of
    // its maximum, the result is the maximum.
    if (delay.count() >= 0 && now > device::DateTime::max() - delay) {
        return device::DateTime::max();
    }
    if (delay.count() < 0 && now < device::DateTime::min() - delay) {
        return device::DateTime::min();
    }
    return now + delay;
}

}  // namespace

// May return null, so callers test the result before using it.
kits::NotificationKit* NotificationController::kit() {
    kits::NotificationKit* notifications = engine().services().get<kits::NotificationKit>();
    // One refresh comes through here three times, once to cancel and twice to schedule, so the
    // flag keeps a run without a kit from repeating the warning every few seconds.
    if (notifications == nullptr && !missingKitLogged_) {
        missingKitLogged_ = true;
        spdlog::warn("notifications: this run has no notification kit; no call-backs are made");
    }
    return notifications;
}

void NotificationController::onStart() {
    if (kits::NotificationKit* notifications = kit()) {
        notifications->registerTypes(kits::NotificationKit::badge | kits::NotificationKit::sound |
                                     kits::NotificationKit::alert);
        // Call-backs left outside by an earlier run must not reach a player who is playing.
        notifications->returning();
    }
    // Starts the timer almost full: with the defaults it begins at 4.8 of 5.0, so the first
    // refresh comes after about 0.2 seconds instead of a whole interval.
    updateDT = updateInterval - firstRefreshSeconds;
}

void NotificationController::onFrame(float deltaTime) {
    updateDT += deltaTime;
    if (updateDT >= updateInterval) {
        updateNotifications();
        // Reset to zero, not reduced by the interval, so one long frame causes a single refresh: a
        // 12 second frame does not bring two more behind it.
        updateDT = 0.0f;
    }
}

void NotificationController::onFocusChanged(bool hasFocus) {
    kits::NotificationKit* notifications = kit();
    if (notifications == nullptr) {
        return;
    }
    // No refresh here: the schedule of the last refresh is the one that stands.
    if (hasFocus) {
        notifications->returning();
    } else {
        notifications->leaving();
    }
}

void NotificationController::onDestroyed() {
    if (kits::NotificationKit* notifications = kit()) {
        notifications->leaving();
    }
}

void NotificationController::updateNotifications() {
    // Cancelling has to come first, since afterwards it would remove the two just scheduled. It is
    // not limited to those two, so a notification sent through sendNotification from elsewhere
    // lasts only until the next refresh.
    clearNotifications();
    sendNotification(waitingDelaySeconds, notificationTitle, waitingText,
                     kits::RepeatInterval::None);
    sendNotification(dailyDelaySeconds, notificationTitle, dailyText, kits::RepeatInterval::Day);
}

void NotificationController::sendNotification(std::int64_t _fireAfterSec, const std::string& title,
                                              const std::string& message,
                                              kits::RepeatInterval _repeatInterval) {
    if (kits::NotificationKit* notifications = kit()) {
        notifications->schedule(CreateNotification(_fireAfterSec, _repeatInterval, title, message));
    }
}

void NotificationController::clearNotifications() {
    if (kits::NotificationKit* notifications = kit()) {
        notifications->cancelAll();
    }
}

kits::LocalNotification NotificationController::CreateNotification(
    std::int64_t _fireAfterSec, kits::RepeatInterval _repeatInterval, const std::string& title,
    const std::string& message) const {
    kits::LocalNotification notification;
    notification.title = title;
    notification.body = message;
    // The date is fixed here from the clock at this moment, which is why the notifications must be
    // built again at each refresh to stay ahead of the player.
    notification.fireDate = fireDateAfter(_fireAfterSec);
    notification.repeat = _repeatInterval;
    notification.userData = {{userDataKey, userDataValue}};
    notification.sound = notificationSoundFilename;
    notification.hasAction = true;
    notification.alertAction = message;
    notification.ticker = title;
    notification.largeIcon = appIconFilename;
    return notification;
}

}  // namespace raft::game
