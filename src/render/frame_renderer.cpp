/*
 * Turns the engine's active behaviours into one painted frame. The drawing entry point clears the
 * target, has the gathering step refill the lists kept in the shared state, then paints from back
 * to front: the shapes seen by the main camera, the canvases hanging in the world, and the
 * canvases laid over the screen. The lists hold raw pointers into the engine's model and are
 * emptied only by the next gathering, so nothing may read them between frames. The caches are told
 * of the frame's end once the last element is painted.
 */
#include "render/frame_renderer.hpp"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "engine/sprite.hpp"
#include "render/sprite_atlas.hpp"
#include "render/sprite_cache.hpp"
#include "render/text_cache.hpp"
#include "render/ui_renderer.hpp"
#include "render/world_renderer.hpp"

namespace raft::render {

namespace {

// Open sea, also what shows through where the camera sees no water.
constexpr SDL_Color background{46, 150, 196, 255};

// The flag keeps the outcome of the type test made in gather(), and drawCanvas() picks its
// static_cast by it, so it must match the behaviour's real type.
struct Element {
    const engine::Behaviour* behaviour;
    bool isLabel;
};

// Elements are kept in painting order, the first one lowest.
struct CanvasDraw {
    const engine::Canvas* canvas;
    std::size_t order;   // hierarchy order
    float depth = 0.0f;  // world canvases: from the camera
    std::vector<Element> elements;
};

// The search starts at the object itself and the nearest canvas wins, so a canvas nested in
// another takes the elements below it. A null result is never a key of canvasIndex, so the lookup
// in gather() drops such an element.
const engine::Canvas* canvasAbove(const engine::SceneObject& object) {
    for (const engine::SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* canvas = o->getBehaviour<engine::Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

}  // namespace

// Members are initialised in the order they are declared, whatever the initialiser list says: the
// atlas must stay above the sprite cache, and both of them and the text cache above the UI
// renderer, which is handed all three.
struct FrameRenderer::Impl {
    Impl(SDL_Renderer* r, const std::vector<engine::SpriteArt>& art)
        : renderer(r),
          atlas(r, art),
          sprites(r, atlas),
          text(r, RAFT_FONT_PATH, RAFT_BOLD_FONT_PATH),
          ui(r, atlas, sprites, text) {}

    void draw(const engine::Engine& engine);
    void gather(const engine::Engine& engine);
    void drawCanvas(const CanvasDraw& canvas, const CanvasMapping& mapping);

    SDL_Renderer* renderer;
    SpriteAtlas atlas;
    SpriteCache sprites;
    TextCache text;
    UiRenderer ui;
    WorldRenderer world;

    // Kept between frames for their capacity.
    std::vector<const engine::Shape*> shapes;
    std::vector<CanvasDraw> canvases;
    // Holds positions in the canvas list, not pointers, because that list may move its entries
    // while it grows.
    std::unordered_map<const engine::Canvas*, std::size_t> canvasIndex;
};

void FrameRenderer::Impl::gather(const engine::Engine& engine) {
    shapes.clear();
    canvases.clear();
    canvasIndex.clear();
    const std::vector<engine::Behaviour*> behaviours = engine.activeBehaviours();
    // Canvases first: one may sit on the same object as its first element, after it.
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        if (const auto* canvas = dynamic_cast<const engine::Canvas*>(behaviours[i])) {
            canvasIndex[canvas] = canvases.size();
            // The position among the active behaviours is kept as the tie-breaker for screen
            // canvases with the same sort order.
            canvases.push_back({canvas, i, 0.0f, {}});
        } else if (const auto* shape = dynamic_cast<const engine::Shape*>(behaviours[i])) {
            shapes.push_back(shape);
        }
    }
    // Sprites and labels show only through a canvas, so without one the second pass has nothing to
    // find.
    if (canvases.empty()) {
        return;
    }
    for (const engine::Behaviour* b : behaviours) {
        const bool isLabel = dynamic_cast<const engine::Label*>(b) != nullptr;
        if (!isLabel && dynamic_cast<const engine::Sprite*>(b) == nullptr) {
            continue;
        }
        // Under no canvas, or under a disabled one: not on screen.
        const auto found = canvasIndex.find(canvasAbove(b->sceneObject()));
        if (found == canvasIndex.end()) {
            continue;
        }
        std::vector<Element>& list = canvases[found->second].elements;
        // A sprite is the background of the text on its own object.
        auto at = list.end();
        // Steps back only over labels at the end of the list that belong to this very object. With
        // the list [A's sprite, B's label], B's sprite goes in between the two, while a sprite of
        // C goes to the end.
        if (!isLabel) {
            while (at != list.begin() && (at - 1)->isLabel &&
                   &(at - 1)->behaviour->sceneObject() == &b->sceneObject()) {
                --at;
            }
        }
        list.insert(at, {b, isLabel});
    }
}

void FrameRenderer::Impl::drawCanvas(const CanvasDraw& canvas, const CanvasMapping& mapping) {
    for (const Element& e : canvas.elements) {
        if (e.isLabel) {
            ui.drawLabel(*static_cast<const engine::Label*>(e.behaviour), mapping);
        } else {
            ui.drawSprite(*static_cast<const engine::Sprite*>(e.behaviour), mapping);
        }
    }
}

void FrameRenderer::Impl::draw(const engine::Engine& engine) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(renderer);

    gather(engine);

    // Without a main camera the world and its canvases are left out, but the screen canvases below
    // are still painted over the cleared sea.
    if (const engine::Camera* camera = engine.mainCamera()) {
        const CameraView view = CameraView::of(*camera);
        world.draw(renderer, view, shapes, engine.time().time, background);

        // World canvases hang at their object, far ones first so near ones cover them.
        std::vector<const CanvasDraw*> hanging;
        for (CanvasDraw& c : canvases) {
            if (c.canvas->mode != engine::Canvas::Mode::World) {
                continue;
            }
            // The projected z is the distance that both the clip test and the sort use. A canvas
            // exactly on a clip plane is still drawn.
            c.depth = view.project(c.canvas->transform().position()).z;
            if (c.depth >= view.nearClip && c.depth <= view.farClip) {
                hanging.push_back(&c);
            }
        }
        // Being stable, the sort leaves canvases of equal depth in hierarchy order, so the later
        // one is painted on top.
        std::stable_sort(
            hanging.begin(), hanging.end(),
            [](const CanvasDraw* a, const CanvasDraw* b) { return a->depth > b->depth; });
        for (const CanvasDraw* c : hanging) {
            // Canvas y runs up and screen y runs down, so the mapping starts at the canvas's lower
            // left corner and has a negative y scale. For a 200 x 100 canvas at scale 0.5, that
            // corner lies 50 left of and 25 below the projected point, which brings the canvas's
            // centre (100, 50) back onto it.
            const glm::vec3 at = view.project(c->canvas->transform().position());
            const glm::vec2 scale = c->canvas->worldUnitsPerUnit * view.pixelsPerUnit();
            const glm::vec2 half = c->canvas->size * 0.5f;
            drawCanvas(*c,
                       {{at.x - half.x * scale.x, at.y + half.y * scale.y}, {scale.x, -scale.y}});
        }
    }

    std::vector<const CanvasDraw*> screens;
    for (const CanvasDraw& c : canvases) {
        // The size is a divisor in the mapping below, so a canvas with a zero or negative side
        // must not get that far.
        if (c.canvas->mode == engine::Canvas::Mode::Screen && c.canvas->size.x > 0.0f &&
            c.canvas->size.y > 0.0f) {
            screens.push_back(&c);
        }
    }
    std::stable_sort(screens.begin(), screens.end(), [](const CanvasDraw* a, const CanvasDraw* b) {
        return std::tie(a->canvas->sortOrder, a->order) < std::tie(b->canvas->sortOrder, b->order);
    });
    // Each axis is scaled on its own, so a canvas of another aspect ratio is stretched to fill the
    // design area. At 1080 x 1920 the scale is (0.5, -0.5) from the origin (0, 960), and the
    // canvas's top edge lands on y = 0.
    for (const CanvasDraw* c : screens) {
        drawCanvas(*c, {{0.0f, designSize.y}, designSize / c->canvas->size * glm::vec2(1, -1)});
    }

    // Both caches get the same instant, from a clock that never runs backwards.
    const auto now = std::chrono::steady_clock::now();
    sprites.endFrame(now);
    text.endFrame(now);
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, const std::vector<engine::SpriteArt>& art)
    : impl_(std::make_unique<Impl>(renderer, art)) {}

// Defined here because unique_ptr can delete Impl only where the type is complete.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::draw(const engine::Engine& engine) {
    impl_->draw(engine);
}

}  // namespace raft::render
