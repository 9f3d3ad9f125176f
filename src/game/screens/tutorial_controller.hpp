#pragma once

#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "engine/single_instance.hpp"
#include "game/raft/raft_item.hpp"
#include "game/state/signal.hpp"

namespace raft::engine {
class SceneObject;
class Widget;
}  // namespace raft::engine

namespace raft::game {

// Whether this run shows the first-run hints. The app owns it and hands it to the engine:
// a player's run has them, a QA script or a seeded replay does not unless it asks, so what
// those measure stays as it was. A run that never provides one shows none.
struct HintSwitch {
    bool on = false;
};

// The first-run hints: a hand that holds and sweeps over the sea until the first catch, a
// hand tapping the first upgrade the stock covers until one is bought, and at the first
// damaged part a hand at it with a line saying that a tap mends it. Each is shown until
// its lesson is learnt and is then marked in the save's tutorial list, so it never comes
// back, in this run or a later one; a save with an upgrade bought has learnt the first two
// already. They are drawn only while the player is at sea with nothing over the game, and
// never take the pointer: a tap goes through them.
class TutorialController : public engine::SingleInstance<TutorialController> {
  public:
    // The indexes the save's tutorial list keeps.
    enum Hint : int { Sweep = 1, Upgrade = 2, Repair = 3 };
    static constexpr int hintCount = 3;

    // --- scene links: each hint is a group with a hand and a caption ---
    engine::SceneObject* sweepHint = nullptr;
    engine::Widget* sweepHand = nullptr;
    engine::SceneObject* sweepTouch = nullptr;  // the ring under the finger while it holds
    engine::SceneObject* upgradeHint = nullptr;
    engine::Widget* upgradeHand = nullptr;
    engine::SceneObject* repairHint = nullptr;
    engine::Widget* repairHand = nullptr;

    // --- editor values, in canvas units (origin at the lower left) and seconds ---
    // The sweep: pressed at `sweepFrom`, drawn to `sweepTo` with a sideways wave, lifted,
    // and back to the start.
    glm::vec2 sweepFrom{0.0f};
    glm::vec2 sweepTo{0.0f};
    float sweepWave = 0.0f;     // how far the path swings to the side and back
    float sweepSeconds = 2.4f;  // one press, stroke and lift
    float sweepRest = 0.5f;     // lifted between strokes
    glm::vec2 handSize{72.0f, 72.0f};
    float pressedScale = 0.88f;
    // The tapping hands come down on what they point at and lift off it again.
    float tapDepth = 14.0f;
    float tapSeconds = 0.9f;
    // Where on a button the finger lands, from its centre.
    glm::vec2 buttonTouchOffset{0.0f};
    // The repair hint counts as seen after this long on screen, tapped or not.
    float repairShownSeconds = 12.0f;
    // How often the game is looked at for what to show; the hands move every frame.
    float checkInterval = 0.1f;

    void onStart() override;
    void onFrame(float deltaTime) override;

    // A material was caught: the sweep is learnt. Heard from the collector as it credits.
    void Caught();
    // Which hint is on screen now, if any.
    std::optional<Hint> showing() const { return showing_; }
    bool isEnabled() const;

  private:
    void check();
    // What should be on screen now, and where a tapping hand would point, in canvas units.
    std::optional<Hint> due(glm::vec2& point);
    void show(std::optional<Hint> hint, glm::vec2 point = glm::vec2(0.0f));
    void finish(Hint hint);
    void animate();
    bool damagedPartShown(glm::vec2& at) const;
    bool partRepaired() const;

    std::optional<Hint> showing_;
    Signal<>::Connection catches_;
    float checkDT_ = 0.0f;
    float phase_ = 0.0f;                           // seconds into the hint's animation
    std::array<float, hintCount + 1> shownFor_{};  // seconds each hint has been on screen
    glm::vec2 point_{0.0f};                        // what the tapping hand points at
    // Each part's health when the repair hint came up.
    std::array<int, RaftItem::itemTypeCount> healthSeen_{};
};

}  // namespace raft::game
