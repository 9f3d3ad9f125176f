#include "engine/audio_source.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "game/state/loading_scene_controller.hpp"
#include "game/state/no_destroy.hpp"
#include "game/state/sound_controller.hpp"
#include "scenes/scenes.hpp"

namespace raft::scenes {

namespace {

// Music and effects live on one object that survives scene changes, so the sound switch
// is there for the new-game branch of this scene and for the advertisements of the main
// one. A reload of this scene (the debug reset) finds it still alive.
void buildAudio(engine::Scene& scene) {
    if (game::SoundController::instance() != nullptr) {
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

    sound.BGM = &bgm;
    sound.SFX1 = &sfx;
}

}  // namespace

void buildLoadingScene(engine::Scene& scene) {
    buildAudio(scene);

    auto& canvas = scene.createObject("Canvas");
    auto& screen = canvas.createChild("LoadingScreen");
    screen.addBehaviour<engine::Panel>();
    screen.setActive(false);  // the controller shows it when the scene starts

    auto& percentage = screen.createChild("LoadingPercentage").addBehaviour<engine::Label>();
    percentage.text = "0%";
    percentage.scale = 1.5f;

    auto& controller =
        scene.createObject("LoadingSceneController").addBehaviour<game::LoadingSceneController>();
    controller.loadingScreen = &screen;
    controller.loadingPercentageLabel = &percentage;
    controller.sceneName = mainSceneName;
}

}  // namespace raft::scenes
