#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <map>
#include <set>
#include <string>

#include <SDL2/SDL.h>

#include "app/game_app.hpp"
#include "device/culture.hpp"
#include "device/save_store.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "fx/emote_popup.hpp"
#include "game/raft/raft_item.hpp"
#include "game/state/data_controller.hpp"
#include "kits/sponsor_break_kit.hpp"
#include "render/sprite_atlas.hpp"
#include "scenes/sprite_art.hpp"

using raft::app::GameApp;
using raft::game::DataController;

namespace {

// Every region the renderer's atlas holds, painted as the game paints it.
std::set<std::string, std::less<>> atlasNames() {
    std::map<std::string, raft::render::SpriteAtlas::Region, std::less<>> regions;
    SDL_Surface* surface = raft::render::SpriteAtlas::paint(raft::scenes::spriteArt(), regions);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    SDL_FreeSurface(surface);
    std::set<std::string, std::less<>> names;
    for (const auto& entry : regions) {
        names.insert(entry.first);
    }
    return names;
}

// The sprite names carried by every object of the scenes in play (active or not), noted
// every frame with the object that first carried each, so one shown for a moment counts.
struct SpriteNames {
    std::map<std::string, std::string, std::less<>> firstCarrier;

    void note(raft::engine::Scene& scene) {
        scene.forEachObject([&](raft::engine::SceneObject& object) {
            const std::string where = scene.name() + ": " + object.name();
            if (const auto* sprite = object.getBehaviour<raft::engine::Sprite>()) {
                firstCarrier.emplace(sprite->spriteName, where);
            }
            if (const auto* popup = object.getBehaviour<raft::fx::EmotePopup>()) {
                for (const auto& emote : popup->emotes) {
                    firstCarrier.emplace(emote.spriteName, where + " (emote " + emote.name + ")");
                }
            }
        });
    }
};

}  // namespace

// A tour of the game as a player and QA see it: the loading scene, the first-run hints, a
// sweep, the top raft, each weapon, a shark attack, an island with its chest, the repair,
// offline, rating and sponsor-break panels, and in a development build the debug drawer and
// the ad test screen. Every sprite name an object carried on the way is one the atlas
// holds; a misspelt one would draw a tinted white square.
TEST(SpriteTour, EverySpriteNameCarriedOnTheTourIsInTheAtlas) {
    GameApp app{raft::device::SaveStore::openInMemory(), *raft::device::Culture::named("en-US"), 5,
                raft::test::kitsWithAdUnits(std::make_unique<raft::kits::SponsorBreakKit>(
                    raft::kits::SponsorBreakKit::Options{}))};
    SpriteNames seen;
    std::set<std::string> scenesSeen;
    app.setFrameHooks({.before = {},
                       .after =
                           [&](raft::engine::Engine& engine) {
                               seen.note(*engine.activeScene());
                               seen.note(engine.persistentScene());
                               scenesSeen.insert(engine.activeScene()->name());
                           },
                       .quitRequested = {}});
    app.hints().on = true;
    raft::test::runUntilMainScene(app);
    const auto run = [&](const std::string& script) { raft::test::runScriptText(app, script); };

    run("wait 3\nhold-object FloatObject 8\nclick soundToggleButton\nwait 1\n"
        "click soundToggleButton\n");
    // The top raft, and each weapon in the disc and in the crew's hands.
    run("set boatLevel 14\nwait 6\nclick ratingNoButton\n");
    // A damaged part with no stock to mend it opens the repair panel.
    DataController::SetRaftItemHealth(static_cast<int>(raft::game::RaftItem::ItemType::Pole), 40);
    run("set wood 0\nset plastic 0\nset metal 0\nwait 1\ntap-object Pole\nwait 1\nclick "
        "repairCloseButton\n");
    for (const char* weapon : {"1", "2", "3", "0"}) {
        run(std::string("set weaponLevel ") + weapon + "\nwait 1\n");
    }
    // A shark attack met without a weapon, then one fought with the bow.
    run("set attackSharkSpawnDT 300\nwait 30\nset weaponLevel 3\nset attackSharkSpawnDT 300\n"
        "wait 30\n");
    // An island, its chest opened, and on to the next voyage.
    run("set boatLevel 1\nset islandProgress 0.87\nwait 25\nclick chestButton\nwait 3\n"
        "click leaveIslandButton\nwait 1\n");
    // Time away, and a sponsor break from the offline panel.
    run("focus lost\nclock +7200\nfocus gained\nwait 2\nclick offlineAdButton\nwait 2\n"
        "click adCloseButton\nwait 1\nclick offlineCloseButton\nwait 1\n");
    if (DataController::isDebugBuild) {
        run("click debugToggleButton\nwait 1\nclick adTestOpenButton\nwait 1\n"
            "click adTestCloseButton\nclick debugToggleButton\nwait 1\n");
    }

    EXPECT_TRUE(scenesSeen.contains(raft::scenes::loadingSceneName));
    EXPECT_TRUE(scenesSeen.contains(raft::scenes::mainSceneName));
    const auto atlas = atlasNames();
    ASSERT_TRUE(atlas.contains("White"));
    EXPECT_GT(seen.firstCarrier.size(), 10u) << "the tour saw too little to prove anything";
    for (const auto& [name, carrier] : seen.firstCarrier) {
        EXPECT_TRUE(atlas.contains(name))
            << "'" << name << "' (first on " << carrier << ") is not in the sprite atlas";
    }
}
