/*
 * Draws the emote bubble at chosen times after it is shown, one picture for each entry in a short
 * table. Every entry gets a new engine and scene, so its time counts from a fresh popup. The scene
 * is loaded and ticked once, the popup is told to show, and further ticks run up to the wanted
 * moment before the drawing.
 */
#include "preview_kit.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/shape.hpp"
#include "fx/emote_popup.hpp"
#include "scenes/raft_models.hpp"

namespace raft::previews {

// The bubble over a figure on a raft through the game's camera at its swell, its full size
// and its shrink (emote_<moment>.png), and close up at full size (emote_zoom.png).
void drawEmote(Folder& folder) {
    struct Moment {
        const char* name;
        // Time from the call to show, not from the loading of the scene.
        float seconds;
        float orthographicSize;
    };
    for (const Moment& m : {Moment{"swell", 0.12f, 12.0f}, Moment{"full", 0.8f, 12.0f},
                            Moment{"shrink", 1.7f, 12.0f}, Moment{"zoom", 0.8f, 3.0f}}) {
        engine::Engine engine{1};
        fx::EmotePopup* popup = nullptr;
        engine.registerScene("T", [&](engine::Scene& scene) {
            const glm::vec3 standAt{0.8f, 0.875f, -1.2f};
            // Only the close-up, with its size of 3, aims one unit above the figure's feet; the
            // others look at the origin.
            addCameraAndSea(scene,
                            m.orthographicSize < 12.0f ? standAt + glm::vec3(0.0f, 1.0f, 0.0f)
                                                       : glm::vec3(0.0f),
                            m.orthographicSize);
            scenes::buildRaftModel(scene.createObject("Rafts"), 3);

            // A stand-in crew member, about as tall as one.
            auto& figure = scene.createObject("Figure");
            figure.transform().setLocalPosition(standAt);
            auto add = [&](engine::Shape::Kind kind, glm::vec3 at, glm::vec3 size,
                           engine::Colour colour) {
                auto& part = figure.createChild("Part");
                part.transform().setLocalPosition(at);
                auto& shape = part.addBehaviour<engine::Shape>();
                shape.kind = kind;
                shape.size = size;
                shape.colour = colour;
            };
            // The parts overlap slightly so no gap shows: the legs end at 0.6 and the body starts
            // at 0.57.
            add(engine::Shape::Kind::Cylinder, {0.0f, 0.3f, 0.0f}, {0.34f, 0.6f, 0.3f},
                {0.25f, 0.35f, 0.6f, 1.0f});
            add(engine::Shape::Kind::Cylinder, {0.0f, 0.72f, 0.0f}, {0.42f, 0.3f, 0.32f},
                {0.9f, 0.35f, 0.25f, 1.0f});
            add(engine::Shape::Kind::Sphere, {0.0f, 0.98f, 0.0f}, glm::vec3(0.3f),
                {0.96f, 0.78f, 0.6f, 1.0f});
            popup = &figure.addBehaviour<fx::EmotePopup>();
        });
        engine.loadScene("T");
        engine.tick(frame);
        if (!popup->show("Happy")) {
            folder.fail(std::string("emote_") + m.name + ": the popup does not know \"Happy\"");
            continue;
        }
        // The half frame rounds to the nearest tick: with frames of 1/60, 0.12 seconds is 7.2
        // frames and gives 7 ticks.
        for (float t = 0.0f; t + frame * 0.5f < m.seconds; t += frame) {
            engine.tick(frame);
        }
        render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
        offscreen.draw(engine);
        folder.write(offscreen, std::string("emote_") + m.name + ".png");
    }
}

}  // namespace raft::previews
