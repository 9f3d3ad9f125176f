#include "game/offline/offline_controller.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/random.hpp"
#include "engine/scene_object.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/raft/all_level_raft_controller.hpp"
#include "game/screens/ui_controller.hpp"
#include "game/services/ad_controller.hpp"
#include "game/services/rewarded_offer.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"
#include "game/state/panel_stack.hpp"
#include "game/voyage/travel_controller.hpp"

namespace raft::game {

namespace {

void showOn(CountingDisplay* counter, double value) {
    if (counter != nullptr) {
        counter->setValue(value);
    }
}

void startFromZero(CountingDisplay* counter) {
    if (counter != nullptr) {
        counter->setValueImmediately(0.0);
    }
}

}  // namespace

bool OfflineController::panelOpen() const {
    return PanelStack::current().isOpen(Panel::Offline);
}

void OfflineController::Initialise() {
    initialised = true;
    processOfflineEarning();
}

void OfflineController::processOfflineEarning() {
    loadProcessed = true;
    const std::optional<device::DateTime> last = DataController::lastPlayedMoment();
    if (!last) {
        // Nothing can be paid for a stamp that does not read; the refresh replaces it.
        return;
    }
    const std::chrono::duration<double> span = device::Device::current().clock().now() - *last;
    // A stamp in the future (the clock was set back) is a negative span: nothing is paid.
    const double secondsAway = std::min(span.count(), maximumPaidSeconds);
    if (!(secondsAway >= minimumSecondsAway) || panelOpen()) {
        return;
    }

    const double base = secondsAway * (DataController::passiveIncomePerMin / 60.0) *
                        static_cast<double>(DataController::GetCatchBonus()) / payDivisor;
    auto& random = engine().random();
    offlineWood = base * static_cast<double>(random.range(minimumDraw, maximumDraw));
    offlinePlastic = base * static_cast<double>(random.range(minimumDraw, maximumDraw));
    offlineMetal = base * static_cast<double>(random.range(minimumDraw, maximumDraw));

    // The whole time away, though the pay stops at four hours.
    if (offlineTimeLabel != nullptr) {
        offlineTimeLabel->text = OtherUtilities::convertTimeSpanToString(span);
    }
    // Each opening rolls the amounts up from nothing.
    startFromZero(woodEarntLabel);
    startFromZero(plasticEarntLabel);
    startFromZero(metalEarntLabel);
    showAmounts();

    if (auto* screens = UIController::instance(engine())) {
        screens->CloseAll();
    }
    if (offlineUI != nullptr) {
        PanelStack::current().open(Panel::Offline);
        offlineUI->setActive(true);
        if (rewardedOffer != nullptr) {
            rewardedOffer->refresh();
        }
    } else {
        spdlog::warn("offline earnings: the scene has no offline panel to show");
    }
    if (auto* rafts = AllLevelRaftController::instance(engine())) {
        rafts->ShowHideAllRiftParent(false);
    }
}

void OfflineController::showAmounts() {
    showOn(woodEarntLabel, offlineWood);
    showOn(plasticEarntLabel, offlinePlastic);
    showOn(metalEarntLabel, offlineMetal);
}

void OfflineController::onFrame(float deltaTime) {
    if (panelOpen() || !loadProcessed) {
        return;
    }
    updateDT -= deltaTime;
    if (updateDT <= 0.0f) {
        updateDT = updateInterval;
        DataController::updateLastPlayedTimeStamp();
    }
}

void OfflineController::onFocusChanged(bool hasFocus) {
    if (!initialised) {
        return;
    }
    if (hasFocus) {
        processOfflineEarning();
    } else {
        // The stamp keeps the moment of leaving, written now: the last refresh may be two
        // seconds old, and that time was played.
        DataController::updateLastPlayedTimeStamp();
        loadProcessed = false;
    }
}

void OfflineController::stampAtExit() {
    if (initialised && loadProcessed && !panelOpen()) {
        DataController::updateLastPlayedTimeStamp();
    }
}

void OfflineController::closeOfflineUIOnClick() {
    if (offlineUI != nullptr) {
        offlineUI->setActive(false);
    }
    PanelStack::current().close(Panel::Offline);
    DataController::wood = DataController::wood + offlineWood;
    DataController::plastic = DataController::plastic + offlinePlastic;
    DataController::metal = DataController::metal + offlineMetal;
    // The time away is spent: the stamp moves on in the same commit as the pay, so neither
    // a focus loss nor a quit straight after can have it paid again.
    DataController::updateLastPlayedTimeStamp();
    updateDT = updateInterval;
    if (auto* rafts = AllLevelRaftController::instance(engine())) {
        rafts->ShowHideAllRiftParent(true);
    }

    auto* screens = UIController::instance(engine());
    const auto* voyage = TravelController::instance(engine());
    if (screens == nullptr) {
        return;
    }
    const TravelStatus status =
        voyage != nullptr ? voyage->currentTravelStatus : TravelStatus::Sailing;
    if (status == TravelStatus::Parked) {
        screens->ShowIslandUI();
    } else if (status == TravelStatus::Sailing) {
        screens->ShowInGameUI();
    }
    // While the island is still coming no screen opens: its arrival opens the island's.
}

void OfflineController::RV_OnClick() {
    // The reward comes back to RV_Continue once the advertisement has run; a game without
    // advertisements grants it at once. No advertisement ready: nothing happens.
    if (auto* ads = AdController::instance(engine())) {
        ads->showRewardAd(AdController::RewardType::OfflineEarning, [this] { RV_Continue(); });
    } else {
        RV_Continue();
    }
}

void OfflineController::RV_Continue() {
    offlineWood *= adMultiplier;
    offlinePlastic *= adMultiplier;
    offlineMetal *= adMultiplier;
    showAmounts();
    // Once per start of the game: nothing shows the button again.
    if (RV_Button != nullptr) {
        RV_Button->setActive(false);
    }
}

}  // namespace raft::game
