#include "app/run_kits.hpp"

#include <memory>

#include "kits/desktop_attribution_kit.hpp"
#include "kits/desktop_link_opener.hpp"
#include "kits/desktop_notification_kit.hpp"
#include "kits/desktop_social_kit.hpp"
#include "kits/page_kits.hpp"
#include "kits/sponsor_break_kit.hpp"

namespace raft::app {

kits::KitSet makeRunKits(const Options& options, const std::filesystem::path& dataDirectory,
                         bool window) {
    kits::KitSet kits;
    kits.settings = kits::KitSettings::load(dataDirectory);
    if (options.noAds) {
        kits.settings.ads = false;
    }
    kits::SponsorBreakKit::Options breaks;
    breaks.enabled = kits.settings.ads;
    kits.ads = std::make_unique<kits::SponsorBreakKit>(breaks);

    // Both analytics kits write to the one file.
    auto analytics = std::make_shared<kits::AnalyticsFile>(dataDirectory, kits.settings.analytics);
    kits.social = kits::makeDesktopSocialKit(analytics);
    kits.attribution = kits::makeDesktopAttributionKit(analytics);

#if defined(__EMSCRIPTEN__)
    // A page opens links in a new tab and shows call-backs through the browser, whether or
    // not a window was asked for: there is no other way to play in one.
    (void)window;
    kits.links = std::make_unique<kits::PageLinkOpener>();
    if (kits.settings.notifications) {
        kits.notifications = kits::makePageNotificationKit();
    }
#else
    kits.links = kits::makeLinkOpener(window);
    // Headless runs keep their schedule to themselves: only a window reaches the desktop.
    if (window && kits.settings.notifications) {
        kits.notifications = kits::makeDesktopNotificationKit();
    }
#endif
    return kits;
}

}  // namespace raft::app
