#include "kits/settings.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

namespace raft::kits {

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t largestFile = 64 * 1024;

template <class T>
void read(const nlohmann::json& json, const char* key, T& into, const std::string& source) {
    const auto found = json.find(key);
    if (found == json.end()) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) {
            spdlog::warn("{}: \"{}\" must be true or false; it stays {}", source, key, into);
            return;
        }
    } else {
        if (!found->is_string()) {
            spdlog::warn("{}: \"{}\" must be text; it stays as if not given", source, key);
            return;
        }
    }
    into = found->get<T>();
}

}  // namespace

KitSettings KitSettings::parse(const std::string& text, const std::string& source) {
    KitSettings settings;
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        spdlog::warn("{} is not a JSON object; every setting keeps its default", source);
        return settings;
    }
    read(json, "analytics", settings.analytics, source);
    read(json, "ads", settings.ads, source);
    read(json, "notifications", settings.notifications, source);
    read(json, "adSdkKey", settings.adSdkKey, source);
    read(json, "rewardedAdUnit", settings.rewardedAdUnit, source);
    read(json, "interstitialAdUnit", settings.interstitialAdUnit, source);
    read(json, "attributionAppToken", settings.attributionAppToken, source);
    read(json, "storeAppId", settings.storeAppId, source);
    return settings;
}

KitSettings KitSettings::load(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path file = dataDirectory / fileName;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    const std::string source = file.string();
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > largestFile || error) {
        spdlog::warn("{} is not a settings file; every setting keeps its default", source);
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        spdlog::warn("{} cannot be read; every setting keeps its default", source);
        return {};
    }
    return parse(std::string(std::istreambuf_iterator<char>(in), {}), source);
}

}  // namespace raft::kits
