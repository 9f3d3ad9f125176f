#include "game/screens/ui_controller_in_game.hpp"

#include <spdlog/spdlog.h>

#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "game/gathering/counting_display.hpp"
#include "game/scene_links.hpp"
#include "game/services/sound_controller.hpp"
#include "game/state/data_controller.hpp"

namespace raft::game {

namespace {

const char* weaponSpriteName(std::int32_t weaponLevel) {
    switch (weaponLevel) {
        case 1:
            return "Rock_Color";
        case 2:
            return "Spear_Color";
        default:
            return "Bow_Color";
    }
}

const char* soundSpriteName(bool soundOn) {
    return soundOn ? "Speaker" : "SpeakerOff";
}

void target(CountingDisplay* counter, double stock) {
    if (counter != nullptr) {
        counter->setValue(stock);
    }
}

}  // namespace

void UIController_InGame::onFrame(float deltaTime) {
    DT -= deltaTime;
    // Six frames of 1/60 s taken from 0.1 leave a rounding crumb of about 1e-8 above zero,
    // which would push every refresh to the seventh frame (0.117 s). A remainder this small
    // is no time at all at any frame rate, so it counts as elapsed.
    constexpr float roundingCrumb = 1e-5f;
    if (DT <= roundingCrumb) {
        DT = updateInterval;
        Refresh_UI();
    }
}

void UIController_InGame::Open() {
    if (UI == nullptr) {
        spdlog::warn("in-game display: no panel to open");
        return;
    }
    UI->setActive(true);
}

void UIController_InGame::Close() {
    setActive(UI, false);
}

void UIController_InGame::Refresh_UI() {
    // The counters are not told of each credit: whatever changed the save shows here.
    target(wood, DataController::wood);
    target(plastic, DataController::plastic);
    target(metal, DataController::metal);

    const std::int32_t boatLevel = DataController::boatLevel;
    const std::int32_t weaponLevel = DataController::weaponLevel;
    setActive(weaponGroup, boatLevel > 0);
    setActive(emptyWeaponLabel, weaponLevel == 0);
    if (weaponIcon != nullptr) {
        weaponIcon->sceneObject().setActive(weaponLevel > 0);
        weaponIcon->spriteName = weaponSpriteName(weaponLevel);
    }
    if (weaponNameLabel != nullptr) {
        weaponNameLabel->sceneObject().setActive(weaponLevel > 0);
        setText(weaponNameLabel, weaponName(weaponLevel));
    }
    setSprite(soundIcon, soundSpriteName(DataController::soundOn));
}

const char* UIController_InGame::weaponName(std::int32_t weaponLevel) {
    switch (weaponLevel) {
        case 0:
            return "No weapon";
        case 1:
            return "Stone";
        case 2:
            return "Spear";
        default:
            return "Bow";
    }
}

void UIController_InGame::SoundOnClick() {
    const bool on = !DataController::soundOn;
    DataController::soundOn = on;
    // A sponsor break keeps the game silent while it plays and puts back the stored
    // setting when it ends; switching here meanwhile would sound over it.
    if (auto* sound = SoundController::instance(engine());
        sound != nullptr && !DataController::isPlayingAd) {
        sound->toggleSound(on);
    }
    setSprite(soundIcon, soundSpriteName(on));
}

}  // namespace raft::game
