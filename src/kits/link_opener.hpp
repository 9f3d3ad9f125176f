#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace raft::kits {

// Opens a link outside the game (the store page): the desktop's browser in a window,
// only a log line headless.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // False when the link could not be handed on.
    virtual bool open(std::string_view url) = 0;
};

class RecordingLinkOpener : public LinkOpener {
  public:
    std::vector<std::string> opened;
    bool open(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
};

}  // namespace raft::kits
