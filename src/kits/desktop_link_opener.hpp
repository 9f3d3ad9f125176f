#pragma once

#include <sys/types.h>

#include <memory>
#include <string_view>
#include <vector>

#include "kits/link_opener.hpp"

namespace raft::kits {

// Whether a link may leave the game: its scheme is one the game itself hands out (the
// store's "market:" and "https:"), and it holds no space or control character, so nothing
// else can ride along to the desktop.
bool isAllowedLink(std::string_view url);
// The same, with a log line for a link that is refused; every opener asks this first.
bool refuseUnlessAllowed(std::string_view url);

// Hands a link to the desktop's opener (xdg-open) in its own process, never through a
// shell. The frame never waits for it: a finished opener is reaped at the next link and
// when this goes.
class DesktopLinkOpener : public LinkOpener {
  public:
    DesktopLinkOpener() = default;
    ~DesktopLinkOpener() override;
    DesktopLinkOpener(const DesktopLinkOpener&) = delete;
    DesktopLinkOpener& operator=(const DesktopLinkOpener&) = delete;

    bool open(std::string_view url) override;

  private:
    void reapFinished();
    std::vector<pid_t> running_;
};

// Headless runs reach nothing outside the game: the link is only logged.
class LoggingLinkOpener : public LinkOpener {
  public:
    bool open(std::string_view url) override;
};

// The desktop opener in a window, the logging one headless.
std::unique_ptr<LinkOpener> makeLinkOpener(bool window);

}  // namespace raft::kits
