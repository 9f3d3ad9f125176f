// What the page tests read the game through and act on it with, linked only into the page
// built for them (build-web/page-tests/); the player's page has none of it.
#include <emscripten.h>

#include "app/game_app.hpp"
#include "app/run.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/widget.hpp"
#include "game/services/rating_controller.hpp"
#include "game/state/data_controller.hpp"

using raft::game::DataController;

// The materials in stock, wood, plastic and metal together: what a page test reads to see
// that a catch was made and kept (-1 before the game runs).
extern "C" EMSCRIPTEN_KEEPALIVE double raft_page_materials() {
    if (raft::app::pageGame() == nullptr) {
        return -1.0;
    }
    return DataController::wood.get() + DataController::plastic.get() + DataController::metal.get();
}

// The raft's and the catch net's levels together: what a page test reads to see that a
// purchase went through, and went through once (-1 before the game runs).
extern "C" EMSCRIPTEN_KEEPALIVE int raft_page_levels() {
    if (raft::app::pageGame() == nullptr) {
        return -1;
    }
    return DataController::boatLevel.get() + DataController::catchLevel.get();
}

// Brings the rating prompt up as the raft's growth would, so a page test reaches its
// buttons without hours of play.
extern "C" EMSCRIPTEN_KEEPALIVE void raft_page_show_rating() {
    raft::app::GameApp* game = raft::app::pageGame();
    if (game == nullptr) {
        return;
    }
    if (auto* rating = raft::game::RatingController::instance(game->engine())) {
        rating->Open();
    }
}

// Where the centre of the named button is, as a share of the canvas's width (axis 0) or
// height (axis 1) from its top left, for a page test to press it as a player would; axis 2
// is 1 while a press on it counts and 0 while it is greyed out. -1 while no such button is
// on screen.
extern "C" EMSCRIPTEN_KEEPALIVE double raft_page_button(const char* name, int axis) {
    raft::app::GameApp* game = raft::app::pageGame();
    if (game == nullptr || name == nullptr) {
        return -1.0;
    }
    for (raft::engine::Behaviour* b : game->engine().activeBehaviours()) {
        auto* button = dynamic_cast<raft::engine::Button*>(b);
        if (button == nullptr || button->sceneObject().name() != name) {
            continue;
        }
        const auto* widget = button->sceneObject().getBehaviour<raft::engine::Widget>();
        const auto* canvas = widget == nullptr ? nullptr : widget->canvas();
        if (canvas == nullptr || canvas->mode != raft::engine::Canvas::Mode::Screen) {
            return -1.0;
        }
        if (axis == 2) {
            return button->interactable ? 1.0 : 0.0;
        }
        // The canvas counts up from its bottom, the page down from its top.
        const glm::vec2 share = widget->rect().center() / canvas->size;
        return static_cast<double>(axis == 0 ? share.x : 1.0f - share.y);
    }
    return -1.0;
}

// The frames the game has played since it started (-1 before it runs): the game's own clock,
// which a page test waits on in place of the wall's, and what a page benchmark divides by
// wall time for the frame rate the player sees.
extern "C" EMSCRIPTEN_KEEPALIVE double raft_page_frames() {
    raft::app::GameApp* game = raft::app::pageGame();
    if (game == nullptr) {
        return -1.0;
    }
    return static_cast<double>(game->frameCount());
}
