/*
 * Renders the crew's figures and props offscreen and writes the pictures into the given folder.
 * Each picture is made in an Engine of its own, so no pose or object carries over to the next. The
 * clip sheets take their list of clips from a figure built beforehand, then pose their figures by
 * sampling the clip directly, while the deck picture lets the animators run on ticks. A scene
 * function is registered first and builds its objects on loading, so whatever it fills in may be
 * used only after that.
 */
#include "preview_kit.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/shape.hpp"
#include "scenes/crew_models.hpp"
#include "scenes/posing.hpp"

namespace raft::previews {

// - <stance>_<clip>.png: the clip close up through the game's camera angle, four moments of
//   its loop from top to bottom, the figure seen from behind, from its right and from the
//   front, left to right, with the props its clip uses shown;
// - game.png and game_zoom.png: a deck at the game's own camera and scale, every routine
//   action, panic and fight side by side, `gameSeconds` in (the zoom is the same pixels
//   blown up 3 times);
// - props.png: the props at rest and the parrot.
void drawCrew(Folder& folder, float gameSeconds) {
    constexpr float deckTop = 0.875f;
    const std::array<float, 3> headings{0.0f, 90.0f, 180.0f};
    // Also the divisor of the phase below: the rows show 0, 1/4, 2/4 and 3/4 of the clip and leave
    // out its end, where a loop is back at its first pose.
    constexpr int moments = 4;
    constexpr float columnSpacing = 1.05f;
    constexpr float rowSpacing = 2.2f;

    // The text goes into the file names and failure messages; a stance not listed here gets no
    // clip sheets.
    const std::array<std::pair<scenes::CrewStance, const char*>, 3> stances{
        {{scenes::CrewStance::Routine, "Routine"},
         {scenes::CrewStance::Panic, "Panic"},
         {scenes::CrewStance::Fight, "Fight"}}};
    for (const auto& [stance, stanceName] : stances) {
        // Learn the stance's clips from a figure built once.
        std::vector<std::string> names;
        {
            // This engine and its figure last only for this block, so the names are kept as
            // strings of their own. Nothing is loaded or ticked, since only the list of clips is
            // read.
            engine::Engine engine{1};
            engine::Scene scene(engine, "s");
            auto& root = scene.createObject("Crew");
            for (const auto& clip : raft::scenes::posing::clipsOf(
                     *scenes::buildCrewFigure(root, scenes::skipperLook, stance).animator)) {
                names.push_back(clip->name);
            }
        }
        for (const std::string& clipName : names) {
            engine::Engine engine{1};
            // Each figure's root with the phase, from 0 up to but not including 1, at which it is
            // posed. The bindings below must follow the same order.
            std::vector<std::pair<engine::SceneObject*, float>> figures;
            engine.registerScene("T", [&](engine::Scene& scene) {
                // The rows reach from z = 0 to 2.2 * 3 = 6.6, so their middle is 3.3; with the
                // extra 0.35 the camera aims at z = 3.65.
                addCameraAndSea(scene, {0.0f, deckTop, rowSpacing * (moments - 1) * 0.5f + 0.35f},
                                3.2f);
                for (int row = 0; row < moments; ++row) {
                    for (std::size_t col = 0; col < headings.size(); ++col) {
                        // Columns 0, 1 and 2 give x = -1.05, 0 and 1.05. The rows count down in z,
                        // from 6.6 for row 0 to 0 for row 3, because a greater z lies higher in
                        // the picture.
                        const glm::vec3 at{(static_cast<float>(col) - 1.0f) * columnSpacing,
                                           deckTop,
                                           rowSpacing * static_cast<float>(moments - 1 - row)};
                        auto& tile = scene.createObject("Deck").addBehaviour<engine::Shape>();
                        // Lowered by half the tile's thickness of 0.15, so that its upper face is
                        // level with the figure's root.
                        tile.transform().setLocalPosition(at - glm::vec3(0.0f, 0.075f, 0.0f));
                        tile.size = {0.95f, 0.15f, 0.95f};
                        tile.colour = {0.68f, 0.48f, 0.26f, 1.0f};
                        auto& root = scene.createObject("Crew");
                        root.transform().setLocalPosition(at);
                        root.transform().setLocalEulerAngles({0.0f, headings[col], 0.0f});
                        const scenes::CrewFigure f = scenes::buildCrewFigure(
                            root,
                            (row + static_cast<int>(col)) % 2 == 0 ? scenes::skipperLook
                                                                   : scenes::deckhandLook,
                            stance);
                        // Keeps the rod and the pan to the Routine stance, even if another stance
                        // has a clip of the same name. The pan is also left out of the middle
                        // column, the side view.
                        const bool routine = stance == scenes::CrewStance::Routine;
                        f.handFishingRod->setActive(routine && clipName == "Fish");
                        f.handFryPan->setActive(routine && clipName == "Work" && col != 1);
                        f.hammer->setActive(clipName.starts_with("Hammer"));
                        f.rock->setActive(clipName == "Rock");
                        f.spear->setActive(clipName == "Spear");
                        f.bow->setActive(clipName == "Bow");
                        f.arrow->setActive(clipName == "Bow");
                        // Switched off so that the tick below does not pose the joints; the pose
                        // must come from the sampled clip alone.
                        f.animator->enabled = false;
                        figures.emplace_back(&root, static_cast<float>(row) / moments);
                    }
                }
            });
            engine.loadScene("T");
            // Bound before any frame, while the joints stand at rest.
            std::vector<engine::ClipBinding> bindings;
            // Goes through the figures in their stored order, so binding i belongs to figure i as
            // long as each has exactly one clip of this name.
            for (const auto& [root, phase] : figures) {
                const auto* animator = root->getBehaviour<engine::Animator>();
                for (const auto& clip : raft::scenes::posing::clipsOf(*animator)) {
                    if (clip->name == clipName) {
                        bindings.emplace_back(*root, clip);
                    }
                }
            }
            // Sampling pairs the two lists by index, so 12 figures need 12 bindings. Otherwise the
            // failure is noted, this picture is skipped and the loop goes on with the next clip.
            if (bindings.size() != figures.size()) {
                folder.fail(std::string(stanceName) + "_" + clipName +
                            ": not every figure has the clip");
                continue;
            }
            // Comes before the sampling, and nothing ticks between that and the drawing, so the
            // poses are drawn as sampled.
            engine.tick(frame);
            for (std::size_t i = 0; i < figures.size(); ++i) {
                // Phase times length is the time within the clip: in row 1 a clip of 2 seconds is
                // sampled at 0.25 * 2 = 0.5 seconds.
                bindings[i].sample(figures[i].second * bindings[i].clip()->length);
            }
            render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
            offscreen.draw(engine);
            folder.write(offscreen, std::string(stanceName) + "_" + clipName + ".png");
        }
    }

    // The game's camera and scale: a deck with the whole cast on it, each at its own action.
    {
        engine::Engine engine{1};
        engine.registerScene("T", [&](engine::Scene& scene) {
            addCameraAndSea(scene, {0.0f, 0.0f, 0.0f}, 12.0f);
            // Planks as the rafts lay them, so the figures sort against the deck as in the game.
            for (int i = 0; i < 12; ++i) {
                auto& plank = scene.createObject("Plank").addBehaviour<engine::Shape>();
                // Twelve planks of 0.75 cover z from -4.5 to 4.5. The added half turns a plank's
                // near edge into its centre: the first lies at -4.125, the last at 4.125.
                plank.transform().setLocalPosition(
                    {0.0f, deckTop - 0.075f, -4.5f + 0.75f * (static_cast<float>(i) + 0.5f)});
                plank.size = {5.4f, 0.15f, 0.75f};
                plank.colour = i % 2 == 0 ? engine::Colour{0.68f, 0.48f, 0.26f, 1.0f}
                                          : engine::Colour{0.75f, 0.56f, 0.32f, 1.0f};
            }
            struct Cast {
                scenes::CrewStance stance;
                // The animator's bool to set, which also picks the props and names the object.
                // Empty leaves the animator as the stance's figure was built.
                const char* parameter;
                float heading;
            };
            // An entry's index decides its place on the deck and its look, so inserting one shifts
            // those after it.
            const Cast cast[] = {
                {scenes::CrewStance::Routine, "Idle", 180.0f},
                {scenes::CrewStance::Routine, "Walk", 90.0f},
                {scenes::CrewStance::Routine, "Work", 180.0f},
                {scenes::CrewStance::Routine, "Fish", 180.0f},
                {scenes::CrewStance::Routine, "Stand1", 0.0f},
                {scenes::CrewStance::Routine, "Stand2", 180.0f},
                {scenes::CrewStance::Routine, "Sleep", 90.0f},
                {scenes::CrewStance::Routine, "Hammer", 0.0f},
                {scenes::CrewStance::Routine, "Eat", 180.0f},
                {scenes::CrewStance::Routine, "Gather", 30.0f},
                {scenes::CrewStance::Routine, "Cheer", 180.0f},
                {scenes::CrewStance::Routine, "HammerGround", 90.0f},
                {scenes::CrewStance::Panic, "", 0.0f},
                {scenes::CrewStance::Panic, "", 150.0f},
                {scenes::CrewStance::Fight, "", 90.0f},
                {scenes::CrewStance::Fight, "Rock", 90.0f},
                {scenes::CrewStance::Fight, "Spear", 90.0f},
                {scenes::CrewStance::Fight, "Bow", 90.0f},
            };
            for (std::size_t i = 0; i < std::size(cast); ++i) {
                const Cast& c = cast[i];
                auto& root = scene.createObject(c.parameter);
                // Four to a row by whole-number division: index 5, Stand2, stands at x = -0.67, z
                // = 1.8. The 18 entries end in the row at z = -3; a sixth row would fall at -4.6,
                // beyond the planks and past the props at -4.
                root.transform().setLocalPosition({-2.0f + 1.33f * static_cast<float>(i % 4),
                                                   deckTop,
                                                   3.4f - 1.6f * static_cast<float>(i / 4)});
                root.transform().setLocalEulerAngles({0.0f, c.heading, 0.0f});
                const scenes::CrewFigure f = scenes::buildCrewFigure(
                    root, i % 2 == 0 ? scenes::skipperLook : scenes::deckhandLook, c.stance);
                const std::string p = c.parameter;
                if (!p.empty()) {
                    f.animator->setBool(p, true);
                }
                // Every hand prop is set on or off for every figure, so none depends on the state
                // it was built in.
                f.handFishingRod->setActive(p == "Fish");
                f.handFryPan->setActive(p == "Work");
                // The prefix covers both Hammer and HammerGround.
                f.hammer->setActive(p.starts_with("Hammer"));
                f.rock->setActive(p == "Rock");
                f.spear->setActive(p == "Spear");
                f.bow->setActive(p == "Bow");
                f.arrow->setActive(p == "Bow");
            }
            auto& props = scene.createObject("Props");
            props.transform().setLocalPosition({0.7f, deckTop, -4.0f});
            scenes::buildRestingFishingRod(props);
            auto& pan = scene.createObject("Pan");
            pan.transform().setLocalPosition({2.0f, deckTop, -4.0f});
            scenes::buildRestingFryPan(pan);
            auto& parrot = scene.createObject("Parrot");
            parrot.transform().setLocalPosition({-2.0f, deckTop, -4.1f});
            parrot.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
            scenes::buildParrot(parrot);
        });
        engine.loadScene("T");
        // The product is cut to a whole number: 1.5 gives 90 ticks and 0.99 gives 59. Below one
        // sixtieth no tick runs and the scene is drawn as loaded.
        for (int i = 0; i < static_cast<int>(gameSeconds * 60.0f); ++i) {
            engine.tick(frame);
        }
        render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
        offscreen.draw(engine);
        folder.write(offscreen, "game.png");
        // The 220 by 280 cut comes out 660 by 840. It is fixed in pixels, so it does not follow a
        // change to the camera or to the cast's places.
        folder.writeZoomed(offscreen, {160, 312, 220, 280}, 3, "game_zoom.png");
    }

    // The props at rest and the parrot, close up from the front and the side.
    {
        engine::Engine engine{1};
        engine.registerScene("T", [&](engine::Scene& scene) {
            addCameraAndSea(scene, {0.0f, 0.5f, 0.8f}, 1.6f);
            // Column 0 is the front view and column 1 the side view. Rod, pan and parrot are each
            // turned about their own root, so the heading does not move them out of their column.
            for (int col = 0; col < 2; ++col) {
                const float heading = col == 0 ? 180.0f : 90.0f;
                const float x = col == 0 ? -0.45f : 0.45f;
                auto& rod = scene.createObject("Rod");
                rod.transform().setLocalPosition({x, 0.0f, 1.9f});
                rod.transform().setLocalEulerAngles({0.0f, heading, 0.0f});
                scenes::buildRestingFishingRod(rod);
                auto& pan = scene.createObject("Pan");
                pan.transform().setLocalPosition({x, 0.0f, 0.8f});
                pan.transform().setLocalEulerAngles({0.0f, heading, 0.0f});
                scenes::buildRestingFryPan(pan);
                auto& parrot = scene.createObject("Parrot");
                parrot.transform().setLocalPosition({x, 0.0f, -0.2f});
                parrot.transform().setLocalEulerAngles({0.0f, heading, 0.0f});
                scenes::buildParrot(parrot);
            }
        });
        engine.loadScene("T");
        engine.tick(frame);
        render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
        offscreen.draw(engine);
        folder.write(offscreen, "props.png");
    }
}

}  // namespace raft::previews
