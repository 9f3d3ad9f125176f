/*
 * Turns a data directory's settings file into a filled-in settings value, starting from the
 * defaults and overwriting only what the file validly gives. Loading first looks at the directory
 * entry, then reads the file under a size limit, then hands the text to the parser, which takes
 * the entries one by one. Failures on that path end in a log line or silence and leave defaults
 * behind, so callers get a usable value but no error to check.
 */
#include "kits/settings.hpp"

#include <cerrno>
#include <system_error>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "device/file_io.hpp"
#include "device/log_text.hpp"

namespace raft::kits {

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t largestFile = 64 * 1024;

// Leaves `into` untouched unless the key is present with the right JSON type, so the caller must
// have put the default there already. With {"ads": "no"} the text is not a boolean: one warning,
// and `ads` stays true. A null counts as a wrong type, not as absent.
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
    // An empty string passes the check and replaces the default, which is how "" turns an ad
    // format off.
    into = found->get<T>();
}

}  // namespace

KitSettings KitSettings::parse(const std::string& text, const std::string& source) {
    KitSettings settings;
    // The false turns exceptions off: malformed text comes back as a discarded value, tested
    // below.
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
    const std::string source = device::printable(file.string());
    std::error_code error;
    // Looks at the entry itself without following a link, so a dangling link is not taken for a
    // missing file and still gets its warning below.
    const auto link = std::filesystem::symlink_status(file, error);
    if (error || link.type() == std::filesystem::file_type::not_found) {
        return {};  // no settings: every default stands
    }
    // Whatever goes wrong from here is one warning, and the defaults stand: the settings
    // are the player's to leave out, never a reason not to start.
    using device::file_io::StartFile;
    const StartFile read =
        device::file_io::readStartFile(file, largestFile, device::file_io::Accept::PlainFileOnly);
    if (read.end == StartFile::End::NotPlain || read.end == StartFile::End::TooLarge) {
        spdlog::warn("{} is not a settings file; every setting keeps its default", source);
        return {};
    }
    if (read.end != StartFile::End::Read) {
        // `exists` does follow the link, so a symlink for which it returns false has no target.
        const bool leadsNowhere = link.type() == std::filesystem::file_type::symlink &&
                                  !std::filesystem::exists(file, error);
        spdlog::warn("{} cannot be read ({}{}); every setting keeps its default", source,
                     device::file_io::whyNotRead(read),
                     leadsNowhere ? ": it is a link that leads nowhere" : "");
        return {};
    }
    return parse(read.text, source);
}

}  // namespace raft::kits
