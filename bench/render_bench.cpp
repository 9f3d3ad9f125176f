/*
 * Times drawing one crowded picture of the game with the offscreen renderer, leaving the game's
 * own frame logic out of the measurement. The benchmark starts the game with an in-memory save,
 * runs it into its main scene, adds a fixed set of extra objects and then redraws that scene while
 * only the engine clock advances. The small helpers each create a child object and return its
 * shape, sprite or label; the scene builder combines them into world models, a HUD and overhead
 * bars. The order matters: the builder writes into the active scene, so the game must have reached
 * the main scene first, and one undrawn game frame and one untimed draw come before the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/output_file.hpp"
#include "bench_game.hpp"
#include "device/save_store.hpp"
#include "engine/canvas.hpp"
#include "engine/label.hpp"
#include "engine/scene.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"
#include "render/offscreen.hpp"
#include "scenes/authoring.hpp"
#include "scenes/sprite_art.hpp"

namespace {

using raft::engine::Anchor;
using raft::engine::Canvas;
using raft::engine::Colour;
using raft::engine::Label;
using raft::engine::SceneObject;
using raft::engine::Shape;
using raft::engine::Sprite;

Shape& shape(SceneObject& parent, Shape::Kind kind, glm::vec3 at, glm::vec3 size, Colour colour,
             glm::vec3 degrees = glm::vec3(0.0f)) {
    return raft::scenes::authoring::addShape(parent, "Shape", kind, at, size, colour, degrees);
}

using raft::scenes::authoring::addWidget;

// The name does double duty, as the object's name and as the art looked up for it, so renaming an
// object here also changes its picture.
Sprite& sprite(SceneObject& parent, const char* name, Anchor anchor, glm::vec2 position,
               glm::vec2 size, Colour colour = Colour::white()) {
    SceneObject& o = parent.createChild(name);
    addWidget(o, anchor, position, size);
    auto& s = o.addBehaviour<Sprite>();
    s.spriteName = name;
    s.colour = colour;
    return s;
}

Label& label(SceneObject& parent, std::string text, Anchor anchor, glm::vec2 position,
             glm::vec2 size, int fontSize, Label::Align align = Label::Align::Center) {
    SceneObject& o = parent.createChild("Label");
    addWidget(o, anchor, position, size);
    auto& l = o.addBehaviour<Label>();
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.align = align;
    l.bold = true;
    return l;
}

// What the full game has on screen at a busy moment, added to the real main scene: the
// sea (unless it has one), flotsam, a bigger raft and its crew, a shark, an island, more
// HUD and the overhead bars.
void addBusyMoment(raft::engine::Engine& engine) {
    raft::engine::Scene& scene = *engine.activeScene();
    // The fixed seed gives the same scatter in each run of one build, so timings stay comparable.
    // Another compiler or standard library may place the pieces differently, because the
    // distribution's algorithm and the order of constructor arguments are not fixed by the
    // language.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };

    // The list mixes all kinds of behaviour, so the cast picks out the shapes. A second water
    // surface would add drawing cost that the game does not have.
    bool hasSea = false;
    for (auto* b : engine.activeBehaviours()) {
        if (auto* s = dynamic_cast<Shape*>(b); s != nullptr && s->kind == Shape::Kind::Water) {
            hasSea = true;
        }
    }
    SceneObject& world = scene.createObject("World");
    if (!hasSea) {
        shape(world, Shape::Kind::Water, {0, 0, 0}, {200, 0.6f, 200}, {0.16f, 0.52f, 0.80f, 1});
    }

    const Colour wood{0.62f, 0.42f, 0.22f, 1};
    const Colour plastic{0.25f, 0.62f, 0.95f, 1};
    const Colour metal{0.62f, 0.65f, 0.70f, 1};
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 at(uniform(-7, 7), 0.05f, uniform(-15, 16));
        const glm::vec3 turn(uniform(-10, 10), uniform(0, 360), uniform(-10, 10));
        // Cycling by index rather than at random fixes the mix: 40 pieces give 14 boxes, 13
        // cylinders and 13 spheres.
        switch (i % 3) {
            case 0:
                shape(world, Shape::Kind::Box, at, {1.2f, 0.25f, 0.4f}, wood, turn);
                break;
            case 1:
                // Cylinders stand upright by default, as the crew's bodies and the tree trunks do.
                // The extra 90 degrees lays this one on its side, with the random tilt of up to 10
                // degrees kept.
                shape(world, Shape::Kind::Cylinder, at, {0.5f, 0.8f, 0.5f}, plastic,
                      turn + glm::vec3(90, 0, 0));
                break;
            default:
                shape(world, Shape::Kind::Sphere, at, {0.6f, 0.6f, 0.6f}, metal, turn);
                break;
        }
    }

    SceneObject& raft = scene.createObject("Raft");
    for (int x = 0; x < 6; ++x) {
        for (int z = 0; z < 5; ++z) {
            // Alternate tiles are a tenth darker, like a chessboard. The 6 by 5 tiles are centred
            // on the raft's origin, x from -2.5 to 2.5 and z from -2 to 2, and their 0.96 width on
            // a step of 1 leaves a thin gap.
            const float shade = (x + z) % 2 == 0 ? 1.0f : 0.9f;
            shape(raft, Shape::Kind::Box, {x - 2.5f, 0.1f, z - 2.0f}, {0.96f, 0.3f, 0.96f},
                  {0.72f * shade, 0.52f * shade, 0.30f * shade, 1});
        }
    }
    const Colour shirts[5] = {{0.95f, 0.35f, 0.30f, 1},
                              {0.98f, 0.80f, 0.25f, 1},
                              {0.35f, 0.80f, 0.45f, 1},
                              {0.60f, 0.45f, 0.90f, 1},
                              {0.95f, 0.55f, 0.80f, 1}};
    const Colour skin{0.96f, 0.78f, 0.62f, 1};
    for (int i = 0; i < 5; ++i) {
        SceneObject& crew = raft.createChild("Crew");
        // Body parts are placed relative to this object, so moving or turning it carries the whole
        // figure. The five stand at x -2 to 2, in two staggered rows.
        crew.transform().setLocalPosition({-2.0f + i, 0.25f, i % 2 == 0 ? -0.8f : 0.9f});
        crew.transform().setLocalEulerAngles({0, 35.0f * i, 0});
        shape(crew, Shape::Kind::Cylinder, {0, 0.75f, 0}, {0.45f, 0.6f, 0.35f}, shirts[i]);
        shape(crew, Shape::Kind::Sphere, {0, 1.3f, 0}, {0.4f, 0.4f, 0.4f}, skin);
        shape(crew, Shape::Kind::Box, {-0.3f, 0.75f, 0}, {0.12f, 0.5f, 0.12f}, skin, {0, 0, 15});
        shape(crew, Shape::Kind::Box, {0.3f, 0.75f, 0}, {0.12f, 0.5f, 0.12f}, skin, {0, 0, -15});
        shape(crew, Shape::Kind::Box, {-0.1f, 0.25f, 0}, {0.15f, 0.45f, 0.15f},
              {0.2f, 0.3f, 0.5f, 1});
        shape(crew, Shape::Kind::Box, {0.1f, 0.25f, 0}, {0.15f, 0.45f, 0.15f},
              {0.2f, 0.3f, 0.5f, 1});
    }

    SceneObject& shark = scene.createObject("Shark");
    shark.transform().setLocalPosition({-3.5f, 0.0f, 7.0f});
    shark.transform().setLocalEulerAngles({0, 60, 0});
    const Colour grey{0.45f, 0.52f, 0.60f, 1};
    shape(shark, Shape::Kind::Sphere, {0, 0.1f, 0}, {0.9f, 0.6f, 2.6f}, grey);
    shape(shark, Shape::Kind::Cone, {0, 0.55f, 0.1f}, {0.15f, 0.7f, 0.5f}, grey);
    // The tail and the snout, the last cone below, get opposite turns about x, so they point away
    // from each other along the body. The head is at positive z.
    shape(shark, Shape::Kind::Cone, {0, 0.1f, -1.4f}, {0.2f, 0.8f, 0.6f}, grey, {-90, 0, 0});
    shape(shark, Shape::Kind::Box, {0.5f, 0.0f, 0.3f}, {0.6f, 0.06f, 0.3f}, grey, {0, 0, -20});
    shape(shark, Shape::Kind::Box, {-0.5f, 0.0f, 0.3f}, {0.6f, 0.06f, 0.3f}, grey, {0, 0, 20});
    shape(shark, Shape::Kind::Sphere, {0.25f, 0.25f, 1.0f}, {0.1f, 0.1f, 0.1f}, Colour::black());
    shape(shark, Shape::Kind::Sphere, {-0.25f, 0.25f, 1.0f}, {0.1f, 0.1f, 0.1f}, Colour::black());
    shape(shark, Shape::Kind::Cone, {0, 0.05f, 1.35f}, {0.4f, 0.4f, 0.3f}, grey, {90, 0, 0});

    SceneObject& island = scene.createObject("Island");
    island.transform().setLocalPosition({3.5f, 0, 13});
    shape(island, Shape::Kind::Cylinder, {0, 0.0f, 0}, {6, 0.8f, 5}, {0.95f, 0.85f, 0.55f, 1});
    shape(island, Shape::Kind::Cylinder, {0.3f, 0.3f, 0.2f}, {4, 0.6f, 3.4f},
          {0.45f, 0.75f, 0.35f, 1});
    for (int i = 0; i < 4; ++i) {
        shape(island, Shape::Kind::Sphere, {-2.5f + i * 1.6f, 0.2f, -2.0f + (i % 2)},
              {0.8f, 0.6f, 0.7f}, {0.55f, 0.56f, 0.58f, 1}, {0, i * 40.0f, 0});
    }
    for (int i = 0; i < 3; ++i) {
        // The foot of each tree, at (-0.8, 0.5), (0.3, 0.1) and (1.4, -0.3) in x and z. A trunk 2
        // long centred 1 above it ends about 2 up, which is where the crown and the leaf bar go.
        const glm::vec3 base(-0.8f + i * 1.1f, 0.6f, 0.5f - 0.4f * i);
        shape(island, Shape::Kind::Cylinder, base + glm::vec3(0, 1.0f, 0), {0.22f, 2.0f, 0.22f},
              {0.55f, 0.38f, 0.22f, 1}, {0, 0, 8});
        shape(island, Shape::Kind::Cone, base + glm::vec3(0, 2.2f, 0), {1.6f, 0.7f, 1.6f},
              {0.25f, 0.65f, 0.30f, 1});
        shape(island, Shape::Kind::Box, base + glm::vec3(0, 2.0f, 0), {1.8f, 0.1f, 0.4f},
              {0.30f, 0.70f, 0.32f, 1}, {0, i * 50.0f, 0});
    }

    // More HUD beside the main scene's own counters and badge: the bag, the weapon
    // buttons, a progress bar and the screen buttons along the bottom.
    SceneObject& hud = scene.createObject("Hud");
    hud.addBehaviour<Canvas>();
    // Offsets run right and up from the anchor, so those from the top or right edge are negative.
    sprite(hud, "Bag", Anchor::TopRight, {-18, -150}, {64, 64});
    label(hud, "37/50", Anchor::TopRight, {-90, -152}, {90, 60}, 24, Label::Align::Right);
    const char* buttons[4] = {"Raft", "Crew", "Net", "Map"};
    for (int i = 0; i < 4; ++i) {
        // The centres fall at -195, -65, 65 and 195, symmetric about the middle, with 10 between
        // buttons 120 wide. The label repeats the same rectangle, so change both together.
        sprite(hud, "Button", Anchor::Bottom, {-195.0f + 130.0f * i, 24}, {120, 70},
               {0.98f, 0.72f, 0.25f, 1});
        label(hud, buttons[i], Anchor::Bottom, {-195.0f + 130.0f * i, 24}, {120, 70}, 26);
    }
    sprite(hud, "Circle", Anchor::BottomRight, {-20, 120}, {72, 72}, {0.9f, 0.3f, 0.3f, 1});
    // The icon is 12 smaller than its circle, so moving it 6 further in on both axes centres it.
    sprite(hud, "Spear_White", Anchor::BottomRight, {-26, 126}, {60, 60});
    sprite(hud, "Circle", Anchor::BottomLeft, {20, 120}, {72, 72}, {0.3f, 0.6f, 0.9f, 1});
    sprite(hud, "Bow_Color", Anchor::BottomLeft, {26, 126}, {60, 60});
    sprite(hud, "Bar", Anchor::Top, {0, -190}, {300, 26}, {0, 0, 0, 0.4f});
    // The fill is 80 narrower than its track and shifted 40 left, which lines up their left ends
    // at -150.
    sprite(hud, "Bar", Anchor::Top, {-40, -190}, {220, 26}, {0.4f, 0.9f, 0.4f, 1});
    label(hud, "Day 12", Anchor::Top, {0, -222}, {200, 40}, 24);

    // Overhead canvases: the shark's name and life, and four raft parts' health.
    auto bars = [&](SceneObject& host, glm::vec3 at, const char* name, float life) {
        SceneObject& o = host.createChild("Overhead");
        o.transform().setLocalPosition(at);
        auto& c = o.addBehaviour<Canvas>();
        c.mode = Canvas::Mode::World;
        c.size = {160, 60};
        // Converts canvas units to world units: 160 by 60 becomes 1.92 by 0.72.
        c.worldUnitsPerUnit = 0.012f;
        sprite(o, "Bar", Anchor::Bottom, {0, 4}, {150, 20}, {0, 0, 0, 0.5f});
        // Life is a fraction from 0 to 1 that scales the width: 0.7 gives 105 of 150. The offset
        // of 5 is half the difference between the canvas and the track, so the bar shrinks towards
        // the track's left end.
        sprite(o, "Bar", Anchor::BottomLeft, {5, 4}, {150 * life, 20}, {0.9f, 0.25f, 0.2f, 1});
        if (name != nullptr) {
            label(o, name, Anchor::Top, {0, 0}, {160, 32}, 24);
        }
    };
    bars(shark, {0, 1.8f, 0}, "Shark", 0.7f);
    for (int i = 0; i < 4; ++i) {
        // A null name leaves out the label. Life runs 0.3, 0.5, 0.7, 0.9, so the four bars differ
        // in length.
        bars(raft, {-2.0f + i * 1.4f, 1.0f, -2.4f}, nullptr, 0.3f + 0.2f * i);
    }
}

void BM_RenderMainFrame(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    // A save held in memory and a named culture keep the player's files and the machine's locale
    // out of the picture.
    raft::app::GameApp app(raft::device::SaveStore::openInMemory(),
                           *raft::device::Culture::named("en-US"), 1);
    app.frames(10);  // through the loading scene into the main one
    addBusyMoment(app.engine());
    app.frame();
    raft::render::Offscreen offscreen{raft::engine::designResolution, raft::scenes::spriteArt()};
    offscreen.draw(app.engine());  // the atlas, fonts and text are made on the first frame
    for (auto _ : state) {
        // Only the clock moves on, by one game frame, so whatever is drawn from the time still
        // changes between pictures without the cost of game logic being timed.
        app.engine().time().time += raft::app::GameApp::fixedFrameTime;
        offscreen.draw(app.engine());
        benchmark::DoNotOptimize(offscreen.surface()->pixels);
    }
    // RAFT_RENDER_BENCH_PNG=frame.png writes the last frame, for a look at what is measured.
    writeFrameIfAsked(offscreen, "RAFT_RENDER_BENCH_PNG");
}
// Each repetition runs the whole setup again, outside the timed loop, and only the aggregates over
// the five are printed. One iteration is one picture, so the time reads as milliseconds a picture.
BENCHMARK(BM_RenderMainFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
