#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"
#include "engine/scene_template.hpp"
#include "engine/widget.hpp"

namespace raft::engine {
class SceneObject;
}  // namespace raft::engine

namespace raft::fx {

// The fly-to-counter package: pops icons at a start rectangle, spreads them a little and
// flies them to a target rectangle, then removes them. Icons live under this object, which
// must sit in the same canvas (and under no widget that moves) as the two rectangles.
class CollectEffectManager : public engine::Behaviour {
  public:
    // What the game sets before each pop.
    engine::SceneTemplate iconTemplate;
    engine::SceneObject* targetRect = nullptr;  // a UI object with a Widget
    engine::SceneObject* startRect = nullptr;   // a UI object with a Widget

    // The motion, in canvas units and seconds.
    float spreadRadius = 70.0f;
    float spreadDuration = 0.22f;
    float flightDuration = 0.5f;
    float flightStagger = 0.05f;  // between one icon's departure and the next
    float popStartSize = 0.4f;    // share of the icon's size it appears at
    // Icons alive at once on this manager; a pop beyond it shows fewer.
    int maxIcons = 40;

    // Makes `count` icons appear at the start rectangle on this object's next frame, so
    // several pops asked for in one frame all start from where the rectangle was left.
    void pop(int count);
    // Icons waiting to appear or on their way.
    std::size_t iconsInFlight() const;

    void onFrame(float deltaTime) override;

  private:
    struct PendingPop {
        int count;
        std::uint64_t frame;  // the frame it was asked for in
        engine::SceneTemplate icon;
        engine::SceneObject* target;
    };
    struct Icon {
        engine::SceneObject* object;
        engine::Widget* widget;
        engine::SceneObject* target;
        const engine::Widget* targetWidget;  // nullptr: the icon vanishes once it pops
        glm::vec2 size;
        glm::vec2 from;
        glm::vec2 spreadTo;
        float departure;  // seconds after appearing that the flight starts
        float age;
    };

    // What the icons of one frame are placed by, worked out once for all of them: the
    // rectangle they stand in and where each target is.
    class Layout {
      public:
        const engine::Rect& within(const Icon& icon);
        glm::vec2 targetCentre(const engine::Widget& target);

      private:
        const engine::SceneObject* parent_ = nullptr;
        engine::Rect within_{};
        std::vector<std::pair<const engine::Widget*, glm::vec2>> targets_;
    };

    void appear(const PendingPop& pending, Layout& layout);
    // Moves an icon to its place at its age; true once it has arrived.
    bool place(Icon& icon, Layout& layout) const;

    std::vector<PendingPop> pending_;
    std::vector<Icon> icons_;
};

// The counter's answer to an arriving icon: a short swell of its widget. One per target,
// added by the first icon that arrives, so icons of several managers never compound it.
class PunchScale : public engine::Behaviour {
  public:
    float amount = 0.18f;  // extra share of the size at the top of the swell
    float duration = 0.16f;

    void punch();
    void onFrame(float deltaTime) override;

  private:
    engine::Widget* widget_ = nullptr;
    glm::vec2 restSize_{0.0f};
    float elapsed_ = 0.0f;
    bool running_ = false;
};

}  // namespace raft::fx
