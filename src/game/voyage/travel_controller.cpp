#include "game/voyage/travel_controller.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <spdlog/spdlog.h>

#include "device/device.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/gathering/resource_spawn_controller.hpp"
#include "game/sharks/shark_spawn_controller.hpp"
#include "game/state/data_controller.hpp"
#include "game/voyage/camera_controller.hpp"
#include "game/voyage/island_controller.hpp"
#include "game/voyage/ui_controller_island.hpp"

namespace raft::game {

namespace {

void pauseSpawners(const engine::Engine& engine, bool paused) {
    if (auto* materials = ResourceSpawnController::instance(engine)) {
        materials->isPaused = paused;
    }
    if (auto* sharks = SharkSpawnController::instance(engine)) {
        sharks->isPaused = paused;
    }
}

// A whole number of the meter's units, saturated: the meter is not clamped, but a progress
// edited to something absurd must not overflow the conversion.
std::int64_t truncated(double value) {
    constexpr double limit = 1e15;
    if (!(value > -limit)) {
        return std::isnan(value) ? 0 : static_cast<std::int64_t>(-limit);
    }
    if (value > limit) {
        return static_cast<std::int64_t>(limit);
    }
    return static_cast<std::int64_t>(value);
}

// A bad stored value is named once, not every frame, and again only when it changes.
struct BadValueNote {
    const char* key;
    const char* fallback;
    bool warned = false;
    float last = 0.0f;

    void note(float value) {
        if (warned && (last == value || (std::isnan(last) && std::isnan(value)))) {
            return;
        }
        warned = true;
        last = value;
        spdlog::warn("voyage: the saved {} {} is not usable; {}", key, value, fallback);
    }
};

// Kept by the device, as the other warn-once memories are: each game's save is named
// in its own log, whatever another game in the process said.
struct BadValueNotes {
    BadValueNote speed{"raftSpeed", "the raft sails at the nearest sound speed"};
    BadValueNote progress{"islandProgress", "the voyage starts again from 0"};
};

BadValueNotes& badValues() {
    return device::Device::current().memory<BadValueNotes>();
}

}  // namespace

float TravelController::validRaftSpeed(float stored) {
    if (!(stored > 0.0f) || std::isinf(stored)) {
        return DataController::defaultRaftSpeed;
    }
    return std::fmin(stored, DataController::maxRaftSpeed);
}

float TravelController::arrivalThreshold() const {
    return DataController::boatLevel >= 3 ? arrivingIslandProgressLv3Plus
                                          : arrivingIslandProgressLv012;
}

// The small rafts sail faster, so the first islands come soon.
float TravelController::speedUp() const {
    return DataController::boatLevel > 2 ? 1.0f : smallRaftSpeedUp;
}

void TravelController::onFrame(float deltaTime) {
    if (DataController::boatLevel >= 1) {
        const float threshold = arrivalThreshold();
        if (debugArrivingIsland) {
            debugArrivingIsland = false;
            DataController::islandProgress = threshold;
        }
        advance(deltaTime, threshold);
    }

    DT += deltaTime;
    if (DT > updateInterval) {
        DT = 0.0f;
        Refresh();
    }
}

void TravelController::advance(float deltaTime, float threshold) {
    if (currentTravelStatus == TravelStatus::Parked) {
        return;
    }
    const float factor = speedUp();
    const float storedSpeed = DataController::raftSpeed;
    const float speed = validRaftSpeed(storedSpeed);
    if (speed != storedSpeed) {
        badValues().speed.note(storedSpeed);
    }
    float progress = DataController::islandProgress;
    // A progress below 0 (or not a number) would keep the island away for good.
    if (!(progress >= 0.0f)) {
        badValues().progress.note(progress);
        progress = 0.0f;
    }
    progress += deltaTime * speed * factor;
    DataController::islandProgress = progress;

    if (currentTravelStatus == TravelStatus::Sailing) {
        if (progress >= threshold) {
            ArrivingIsland();
        }
    } else if (progress >= arrivedIslandProgress) {
        if (auto* camera = CameraController::instance(engine())) {
            camera->MoveToIslandCamera();
        }
        ArrivedIsland();
    }
}

void TravelController::ArrivingIsland() {
    pauseSpawners(engine(), true);
    enter(TravelStatus::ArrivingIsland);
    // A new island, with its chest still shut and its weapon still on offer.
    DataController::islandChestOpened = false;
    DataController::islandWeaponTaken = false;
    if (auto* islands = IslandController::instance(engine())) {
        islands->SpawnIsland();
    } else {
        spdlog::warn("voyage: the scene has no island controller; the raft parks at open sea");
    }
}

void TravelController::ArrivedIsland() {
    DataController::islandProgress = 0.0f;
    travelPercentage = 0.0f;
    enter(TravelStatus::Parked);
    // A count edited below 0 starts again from the first island; one at the top stays there.
    const std::int32_t count = DataController::islandArrivalCount;
    DataController::islandArrivalCount =
        count < 0 ? 1 : (count == std::numeric_limits<std::int32_t>::max() ? count : count + 1);
    arrived.emit();
}

void TravelController::LeaveIsland() {
    pauseSpawners(engine(), false);
    enter(TravelStatus::Sailing);
    DataController::islandChestOpened = false;
    DataController::islandWeaponTaken = false;
    departed.emit();
    if (auto* camera = CameraController::instance(engine())) {
        camera->MoveToNormalCamera();
    }
    if (auto* islands = IslandController::instance(engine())) {
        islands->LeavingIsland();
    }
}

void TravelController::enter(TravelStatus status) {
    currentTravelStatus = status;
    // Never put off with the progress: the status changes in the frame that also writes
    // what goes with it (the progress set back, the arrival counted), and all of it is
    // committed together.
    DataController::travelStatus = static_cast<std::int32_t>(status);
}

void TravelController::RestoreVoyage() {
    const std::int32_t stored = DataController::travelStatus;
    if (stored == static_cast<std::int32_t>(TravelStatus::Sailing)) {
        return;
    }
    if (stored != static_cast<std::int32_t>(TravelStatus::ArrivingIsland) &&
        stored != static_cast<std::int32_t>(TravelStatus::Parked)) {
        spdlog::warn(
            "voyage: the saved travelStatus {} is not a state of the voyage; the raft "
            "sails on",
            stored);
        enter(TravelStatus::Sailing);
        return;
    }
    if (DataController::boatLevel < 1) {
        spdlog::warn(
            "voyage: the save has the first raft at an island, where it never sails; "
            "it starts at sea");
        enter(TravelStatus::Sailing);
        return;
    }
    const auto status = static_cast<TravelStatus>(stored);
    pauseSpawners(engine(), true);
    if (auto* materials = ResourceSpawnController::instance(engine())) {
        materials->RemoveStartingMaterials();
    }
    currentTravelStatus = status;

    // An island still sailing in is put where the time since it was called up has brought
    // it; a parked raft's is at its stay point.
    float secondsUnderWay = std::numeric_limits<float>::max();
    if (status == TravelStatus::ArrivingIsland) {
        const float rate = validRaftSpeed(DataController::raftSpeed) * speedUp();
        const float progress = DataController::islandProgress;
        const float past = progress - arrivalThreshold();
        secondsUnderWay = past > 0.0f ? past / rate : 0.0f;
    }
    if (auto* islands = IslandController::instance(engine())) {
        islands->RestoreIsland(DataController::islandLook, secondsUnderWay);
    }
    if (DataController::islandChestOpened) {
        if (auto* panel = UIController_Island::instance(engine())) {
            panel->ShowOpenedChest();
        }
    }
    if (status == TravelStatus::Parked) {
        if (auto* camera = CameraController::instance(engine())) {
            camera->JumpToIslandCamera();
        }
    }
    spdlog::info("voyage: back {} the island",
                 status == TravelStatus::Parked ? "at" : "on the way to");
}

void TravelController::Refresh() {
    if (travelGroup != nullptr) {
        const bool shown = DataController::boatLevel > 0;
        if (travelGroup->activeSelf() != shown) {
            travelGroup->setActive(shown);
        }
    }
    const float stored = DataController::islandProgress;
    travelPercentage = stored;
    // Drawn as 0 until the voyage has replaced a progress that is not a number.
    const float p = std::isnan(stored) ? 0.0f : stored;

    if (headIcon != nullptr) {
        const float y = headMinY + p * (headMaxY - headMinY);
        // The marker is a UI element: its place is its widget's position in its parent.
        if (auto* widget = headIcon->getBehaviour<engine::Widget>()) {
            widget->position.y = y;
        } else {
            glm::vec3 local = headIcon->transform().localPosition();
            local.y = y;
            headIcon->transform().setLocalPosition(local);
        }
    }
    if (travelBar != nullptr) {
        if (auto* widget = travelBar->sceneObject().getBehaviour<engine::Widget>()) {
            const double length = static_cast<double>(travelBarMinLength) +
                                  static_cast<double>(travelBarMaxLength - travelBarMinLength) *
                                      static_cast<double>(p);
            widget->size.y = static_cast<float>(truncated(length));
        }
    }
    if (travelPercentageLabel != nullptr) {
        std::string text = std::to_string(truncated(static_cast<double>(p) * 100.0)) + "%";
        if (text != travelPercentageLabel->text) {
            travelPercentageLabel->text = std::move(text);
        }
    }
}

}  // namespace raft::game
