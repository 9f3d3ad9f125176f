/*
 * Turns the start of install attribution into one analytics record: the configuration is laid out
 * as JSON and passed to the file object the kit shares. A flag inside the kit lets the first start
 * through and drops later ones.
 */
#include "kits/desktop_attribution_kit.hpp"

#include <spdlog/spdlog.h>

namespace raft::kits {

namespace {

class DesktopAttributionKit final : public AttributionKit {
  public:
    explicit DesktopAttributionKit(std::shared_ptr<AnalyticsFile> file) : file_(std::move(file)) {}

    void start(const AttributionConfig& config) override {
        if (started_) {
            spdlog::debug("attribution: already started in this run");
            return;
        }
        // The flag belongs to this object, so a second kit made in the same run would record its
        // own start.
        started_ = true;
        // Ordered, so the keys are written in the order they are set here.
        nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
        parameters["environment"] = config.production ? "production" : "sandbox";
        parameters["logLevel"] = config.logLevel;
        parameters["allowSuppressLogLevel"] = config.allowSuppressLogLevel;
        parameters["sendInBackground"] = config.sendInBackground;
        parameters["appTokenGiven"] = !config.appToken.empty();
        file_->record("attribution_start", parameters);
    }

  private:
    std::shared_ptr<AnalyticsFile> file_;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<AttributionKit> makeDesktopAttributionKit(std::shared_ptr<AnalyticsFile> file) {
    return std::make_unique<DesktopAttributionKit>(std::move(file));
}

}  // namespace raft::kits
