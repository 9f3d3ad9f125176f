#include "game/services/rating_controller.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "device/log_text.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "kits/link_opener.hpp"
#include "kits/settings.hpp"

namespace raft::game {

void RatingController::onStart() {
    reviewRquestedCache = DataController::reviewRequested;
}

void RatingController::onFrame(float deltaTime) {
    if (reviewRquestedCache) {
        return;
    }
    checkDT += deltaTime;
    if (!(checkDT > checkInterval)) {
        return;
    }
    checkDT = 0.0f;
    // A prompt is never worth a broken frame: a failed check is simply tried again at the
    // next period.
    try {
        if (isReviewConditionMet() && !isShown()) {
            Open();
        }
    } catch (const std::exception& error) {
        if (!reportedCheckFailure_) {
            reportedCheckFailure_ = true;
            spdlog::warn("rating prompt: the check failed ({}); it is tried again later",
                         error.what());
        }
    }
}

bool RatingController::isReviewConditionMet() const {
    return DataController::boatLevel + DataController::catchLevel > 3;
}

bool RatingController::isShown() const {
    return UI != nullptr && UI->activeSelf();
}

void RatingController::Open() {
    if (UI != nullptr) {
        PanelStack::current().open(Panel::Rating);
        UI->setActive(true);
    } else {
        spdlog::warn("rating prompt: the scene has no rating panel to show");
    }
}

void RatingController::Close() {
    if (UI != nullptr) {
        UI->setActive(false);
    }
    PanelStack::current().close(Panel::Rating);
}

namespace {

// A store id is a dotted name of letters, digits and underscores ("com.example.game").
bool isStoreId(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x80 && std::isalnum(byte)) || c == '.' || c == '_';
    });
}

// Percent-encoding of everything but the unreserved characters, so that nothing in the id
// can end the query or start another part of the link.
std::string percentEncoded(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += fmt::format("%{:02X}", byte);
        }
    }
    return encoded;
}

}  // namespace

std::string RatingController::storeLink() const {
    const auto* settings = engine().services().get<kits::KitSettings>();
    std::string appId = settings != nullptr ? settings->storeAppId : std::string();
    if (!isStoreId(appId)) {
        spdlog::warn(
            "rating prompt: storeAppId \"{}\" is not a store id (letters, digits, '.' "
            "and '_' only); the store link names no game",
            device::printable(appId));
        appId.clear();
    } else if (appId.empty()) {
        // Opened as it is all the same: the player asked for the store, and the answer
        // counts whatever the store makes of it.
        spdlog::warn("rating prompt: no storeAppId is set; the store link names no game");
    }
    return storeLinkPrefix + percentEncoded(appId);
}

void RatingController::YesOnClick() {
    if (auto* links = engine().services().get<kits::LinkOpener>()) {
        if (!links->open(storeLink())) {
            spdlog::info("rating prompt: the store page did not open; the answer still counts");
        }
    } else {
        spdlog::warn("rating prompt: this run has no way to open links; the answer still counts");
    }
    storeAnswer();
}

void RatingController::NoOnClick() {
    storeAnswer();
}

void RatingController::storeAnswer() {
    DataController::reviewRequested = true;
    reviewRquestedCache = true;
    Close();
}

}  // namespace raft::game
