/*
 * Builds the loading scene as a tree of objects: first the audio object if none is alive yet, then
 * a canvas holding the title, subtitle, progress bar and percentage. The controller is created
 * last, because it is handed pointers to the screen, the percentage label and the bar's fill,
 * along with the name of the scene to load. Nothing here moves the bar; it is laid out empty and
 * its full width is passed on.
 */
#include "engine/audio_source.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "game/flow/loading_scene_controller.hpp"
#include "game/flow/no_destroy.hpp"
#include "game/game_name.hpp"
#include "game/services/sound_controller.hpp"
#include "scenes/authoring.hpp"
#include "scenes/scenes.hpp"
#include "tuning/tuning.hpp"

namespace raft::scenes {

namespace {

// Width of the full bar, shared by the track's size and the controller so that the two agree.
constexpr float barWidth = 360.0f;

// Music and effects live on one object that survives scene changes, so the sound switch
// is there for the new-game branch of this scene and for the advertisements of the main
// one. A reload of this scene (the debug reset) finds it still alive.
void buildAudio(engine::Scene& scene) {
    // The lookup goes through the engine, not this scene, since the survivor was made by an
    // earlier load. Without the early return, a reload would add a second controller and a second
    // looping music source.
    if (game::SoundController::find(scene.engine()) != nullptr) {
        return;
    }
    auto& audio = scene.createObject("Audio");
    audio.addBehaviour<game::NoDestroy>();
    auto& sound = audio.addBehaviour<game::SoundController>();

    auto& bgm = audio.createChild("BGM").addBehaviour<engine::AudioSource>();
    bgm.clip = "bgm";
    bgm.loop = true;
    bgm.playOnAwake = true;
    bgm.volume = 0.5f;

    auto& sfx = audio.createChild("SFX1").addBehaviour<engine::AudioSource>();
    sfx.clip = "sfx";
    sfx.volume = 1.0f;

    // Both sources are children of the surviving object, so these pointers stay good across scene
    // changes along with the controller that holds them.
    sound.BGM = &bgm;
    sound.SFX1 = &sfx;
}

using authoring::addWidget;

// Returns the label so that a caller can style it further or keep its address, as the percentage
// does.
engine::Label& label(engine::SceneObject& parent, const char* name, const char* text,
                     glm::vec2 position, int fontSize, engine::Colour colour) {
    auto& object = parent.createChild(name);
    addWidget(object, engine::Anchor::Center, position, {500.0f, 80.0f});
    auto& l = object.addBehaviour<engine::Label>();
    l.text = text;
    l.fontSize = fontSize;
    l.colour = colour;
    return l;
}

}  // namespace

void buildLoadingScene(engine::Scene& scene) {
    buildAudio(scene);

    auto& canvasObject = scene.createObject("Canvas");
    canvasObject.addBehaviour<engine::Canvas>();

    auto& screen = canvasObject.createChild("LoadingScreen");
    addWidget(screen, engine::Anchor::Stretch, {}, {});
    screen.addBehaviour<engine::Panel>();
    screen.addBehaviour<engine::Sprite>().colour =
        tuning::of(scene).colour("palette.loading.deepSea");
    screen.setActive(false);  // the controller shows it when the scene starts

    label(screen, "Title", game::gameName, {0.0f, 180.0f}, 84,
          tuning::of(scene).colour("palette.loading.foam"))
        .bold = true;
    label(screen, "Subtitle", "adrift on the open sea", {0.0f, 110.0f}, 26,
          tuning::of(scene).colour("palette.loading.sand"));

    auto& track = screen.createChild("LoadingBarTrack");
    // The track is 4 units larger than the fill on each side: 4 + 360 + 4 = 368 across and 4 + 28
    // + 4 = 36 high.
    addWidget(track, engine::Anchor::Center, {0.0f, -120.0f}, {barWidth + 8.0f, 36.0f});
    auto& trackSprite = track.addBehaviour<engine::Sprite>();
    trackSprite.spriteName = "Bar";
    trackSprite.colour = tuning::of(scene).colour("palette.loading.barTrack");

    auto& fill = track.createChild("LoadingBar");
    // Anchored left with zero width, so it starts empty, matching the "0%" text.
    auto& fillWidget = addWidget(fill, engine::Anchor::Left, {4.0f, 0.0f}, {0.0f, 28.0f});
    auto& fillSprite = fill.addBehaviour<engine::Sprite>();
    fillSprite.spriteName = "Bar";
    fillSprite.colour = tuning::of(scene).colour("palette.loading.sand");

    auto& percentage = label(screen, "LoadingPercentage", "0%", {0.0f, -180.0f}, 40,
                             tuning::of(scene).colour("palette.loading.foam"));
    percentage.bold = true;

    // On an object of its own, outside the screen, so that switching the screen off does not
    // switch off the controller too.
    auto& controller =
        scene.createObject("LoadingSceneController").addBehaviour<game::LoadingSceneController>();
    controller.loadingScreen = &screen;
    controller.loadingPercentageLabel = &percentage;
    controller.sceneName = mainSceneName;
    controller.loadingBar = &fillWidget;
    controller.loadingBarWidth = barWidth;
}

}  // namespace raft::scenes
