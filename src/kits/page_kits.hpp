#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/link_opener.hpp"
#include "kits/notification_kit.hpp"

namespace raft::kits {

// One call-back as the page's timers take it: the delay is counted from the hand-over.
struct PageCallback {
    std::string title;
    std::string body;
    long long afterMilliseconds = 0;
    bool daily = false;
};

// Local notifications in a browser page, through its Notification API (web/services.js).
// As on the desktop, the schedule is kept in memory while the game is in front and only
// handed to the page's timers when the game leaves it (the page is hidden or closed); when
// it comes back the timers are withdrawn, so a call-back never reaches a player who is
// playing. The browser is asked for permission once the game registers, at the player's
// next tap or key (browsers ask only then); a refused permission, or a browser without
// notifications, means none, with one line in the console.
class PageNotificationKit : public NotificationKit {
  public:
    // What the page does for the kit.
    class Page {
      public:
        virtual ~Page() = default;
        // Ask for permission at the player's next gesture, unless it is settled already.
        virtual void askOnGesture() = 0;
        // Replaces whatever was handed over before.
        virtual void hand(const std::vector<PageCallback>& callbacks) = 0;
        virtual void withdraw() = 0;
    };
    using Now = std::function<device::DateTime()>;

    PageNotificationKit(std::unique_ptr<Page> page, Now now);

    void registerTypes(int types) override;
    void schedule(const LocalNotification& notification) override;
    void cancelAll() override;
    std::vector<LocalNotification> scheduled() const override { return pending_; }
    void leaving() override;
    void returning() override;

  private:
    std::unique_ptr<Page> page_;
    Now now_;
    std::vector<LocalNotification> pending_;
};

#if defined(__EMSCRIPTEN__)
// Opens a link in a new tab of the browser, once the desktop's check has let it through.
class PageLinkOpener : public LinkOpener {
  public:
    bool open(std::string_view url) override;
};

// The kit on the page's own Notification API and the device clock.
std::unique_ptr<NotificationKit> makePageNotificationKit();
#endif

}  // namespace raft::kits
