#pragma once

#include <memory>

#include "kits/attribution_kit.hpp"
#include "kits/desktop_social_kit.hpp"

namespace raft::kits {

// The desktop's install attribution: nothing to attribute an install to, so its start is
// recorded among the analytics events, as
//   {"time":…,"event":"attribution_start","parameters":{"environment":"production",
//    "logLevel":"info","allowSuppressLogLevel":true,"sendInBackground":true,
//    "appTokenGiven":true}}
// The app token is the publisher's secret and never reaches the file; only whether one
// was given does. Like the phone's kit it starts once a run: a later start (the main scene
// loaded again) is ignored.
std::unique_ptr<AttributionKit> makeDesktopAttributionKit(std::shared_ptr<AnalyticsFile> file);

}  // namespace raft::kits
