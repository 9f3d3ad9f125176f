#pragma once

#include <filesystem>
#include <string>

namespace raft::kits {

// What the outside services of a run are told: on/off switches and the publisher's keys
// and ids. No publisher's key or id is written in the code: they come from `settings.json`
// in the data directory (every entry optional) and from flags, and the keys are empty
// unless given. The ad units alone have a default: the desktop's sponsor break is the
// game's own and needs no publisher, so breaks are on from a fresh install.
struct KitSettings {
    static constexpr const char* fileName = "settings.json";
    static constexpr const char* sponsorBreakUnit = "sponsor-break";

    bool analytics = true;      // "analytics": false writes no analytics file at all
    bool ads = true;            // "ads": false (or --no-ads) makes no advertisement ever ready
    bool notifications = true;  // "notifications": false keeps the call-backs off the desktop
    std::string adSdkKey;       // "adSdkKey": the mediation kit's key
    // "rewardedAdUnit" and "interstitialAdUnit": "" turns that format off.
    std::string rewardedAdUnit = sponsorBreakUnit;
    std::string interstitialAdUnit = sponsorBreakUnit;
    std::string attributionAppToken;  // "attributionAppToken"
    std::string storeAppId;           // "storeAppId": the game's id in the store link

    // The settings file of a data directory. A missing file is all defaults; a file that
    // does not parse, or an entry of the wrong type, is logged in one line and left at its
    // default, and the rest is still read. The file is never written.
    static KitSettings load(const std::filesystem::path& dataDirectory);
    // The same from the file's text; `source` names it in the log.
    static KitSettings parse(const std::string& text, const std::string& source);
};

}  // namespace raft::kits
