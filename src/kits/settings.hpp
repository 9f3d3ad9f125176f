#pragma once

#include <filesystem>
#include <string>

namespace raft::kits {

// What the outside services of a run are told: on/off switches and the publisher's keys
// and ids. None is written in the code: they come from `settings.json` in the data
// directory (every entry optional) and from flags, and the keys are empty unless given.
struct KitSettings {
    static constexpr const char* fileName = "settings.json";

    bool analytics = true;           // "analytics": false writes no analytics file at all
    bool ads = true;                 // "ads": false (or --no-ads) makes no advertisement ever ready
    bool notifications = true;       // "notifications": false keeps the call-backs off the desktop
    std::string adSdkKey;            // "adSdkKey": the mediation kit's key
    std::string rewardedAdUnit;      // "rewardedAdUnit": empty means no rewarded ads
    std::string interstitialAdUnit;  // "interstitialAdUnit": empty means no interstitials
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
