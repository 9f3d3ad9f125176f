#pragma once

#include <string>
#include <vector>

namespace raft::kits {

// How the install-attribution kit is started.
struct AttributionConfig {
    std::string appToken;
    bool production = true;
    bool allowSuppressLogLevel = true;
    std::string logLevel = "info";
    bool sendInBackground = false;
};

// The install-attribution kit: started once, it sends nothing the game asks for.
class AttributionKit {
  public:
    virtual ~AttributionKit() = default;
    virtual void start(const AttributionConfig& config) = 0;
};

class RecordingAttributionKit : public AttributionKit {
  public:
    std::vector<AttributionConfig> starts;
    void start(const AttributionConfig& config) override { starts.push_back(config); }
};

}  // namespace raft::kits
