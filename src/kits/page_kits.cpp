/*
 * Holds a browser page's local notifications in memory and turns them into relative delays when
 * the game leaves the page. Scheduling and cancelling touch only the list; leaving hands a
 * snapshot of it to the page's script, and returning withdraws that snapshot while the list stays,
 * so the next leaving counts afresh. The browser build adds the script bridge, the real page
 * behind the kit, and a link opener that uses the same bridge.
 */
#include "kits/page_kits.hpp"

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "kits/desktop_link_opener.hpp"
#include "kits/desktop_notification_kit.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "device/device.hpp"

// The page's side is web/services.js.
EM_JS(void, raft_page_ask_on_gesture, (), {
    if (Module.raftServices)
        Module.raftServices.askOnGesture();
});
EM_JS(void, raft_page_hand, (const char* callbacks), {
    if (Module.raftServices)
        Module.raftServices.hand(JSON.parse(UTF8ToString(callbacks)));
});
EM_JS(void, raft_page_withdraw, (), {
    if (Module.raftServices)
        Module.raftServices.withdraw();
});
// 0 is also the answer of a page whose services are absent.
EM_JS(int, raft_page_open_link, (const char* url),
      { return Module.raftServices ? Module.raftServices.openLink(UTF8ToString(url)) : 0; });
#endif

namespace raft::kits {

PageNotificationKit::PageNotificationKit(std::unique_ptr<Page> page, Now now)
    : page_(std::move(page)), now_(std::move(now)) {}

void PageNotificationKit::registerTypes(int /*types*/) {
    // A page's notification has a title and a body, and nothing more to ask for.
    page_->askOnGesture();
}

void PageNotificationKit::schedule(const LocalNotification& notification) {
    pending_.push_back(notification);
}

// Timers already handed to the page are not touched here; the next hand-over or withdrawal deals
// with them.
void PageNotificationKit::cancelAll() {
    pending_.clear();
}

void PageNotificationKit::leaving() {
    // As many as the desktop hands over, counted from the clock the fire dates came from.
    const std::size_t most = DesktopNotificationKit::unitNames.size();
    const device::DateTime now = now_();
    std::vector<PageCallback> handing;
    for (std::size_t i = 0; i < std::min(pending_.size(), most); ++i) {
        const LocalNotification& n = pending_[i];
        // Rounded up so that a call never comes before its date: 2500.2 ms ahead becomes 2501,
        // while 250 ms or a past date becomes 1000.
        const auto ahead = std::chrono::ceil<std::chrono::milliseconds>(n.fireDate - now);
        // A fire date already past calls at once, as the desktop's does.
        handing.push_back({n.title, n.body, std::max<long long>(ahead.count(), 1000),
                           n.repeat == RepeatInterval::Day});
    }
    // Handed over even when empty, since a hand-over replaces the one before.
    page_->hand(handing);
}

void PageNotificationKit::returning() {
    page_->withdraw();
}

#if defined(__EMSCRIPTEN__)

namespace {

class ThisPage : public PageNotificationKit::Page {
  public:
    void askOnGesture() override { raft_page_ask_on_gesture(); }
    void hand(const std::vector<PageCallback>& callbacks) override {
        nlohmann::json list = nlohmann::json::array();
        for (const PageCallback& c : callbacks) {
            list.push_back({{"title", c.title},
                            {"body", c.body},
                            {"after", c.afterMilliseconds},
                            {"daily", c.daily}});
        }
        // Text that is not valid UTF-8 gets replacement characters; by default dump would throw on
        // it.
        raft_page_hand(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    }
    void withdraw() override { raft_page_withdraw(); }
};

}  // namespace

std::unique_ptr<NotificationKit> makePageNotificationKit() {
    // The clock is looked up at each call, so it follows whichever device is current then.
    return std::make_unique<PageNotificationKit>(std::make_unique<ThisPage>(), [] {
        return device::Device::hasCurrent() ? device::Device::current().clock().now()
                                            : device::Clock::systemNow();
    });
}

bool PageLinkOpener::open(std::string_view url) {
    if (!refuseUnlessAllowed(url)) {
        return false;
    }
    // A string_view need not end in a zero, which the script side needs.
    const std::string link(url);
    if (raft_page_open_link(link.c_str()) == 0) {
        spdlog::info("link not opened: the browser allows a new tab only just after a tap: {}",
                     link);
        return false;
    }
    spdlog::info("link opened in a new tab: {}", link);
    return true;
}

#endif

}  // namespace raft::kits
