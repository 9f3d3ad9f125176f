#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene_template.hpp"
#include "game/sharks/shark.hpp"

namespace raft::engine {
class AnimationPlayer;
class Label;
class SceneObject;
class Widget;
}  // namespace raft::engine

namespace raft::game {

class AutoMovement;

// The attacking shark: it swims straight to its attack point beside the raft, bites for
// its attack's time while the raft shakes and the crew hits back, then turns about and swims
// off; brought to zero life first, it dies, drops materials and sinks. Its life is the
// stored sharkCurrentLife, so a shark that swims off wounded comes back wounded. The
// display over it shows its name, level, life and the time left of its bite.
class Shark_Attack : public Shark {
  public:
    engine::AnimationPlayer* anim = nullptr;
    float attackSharkMovingSpeed = 0.0f;
    float attackSharkStoppingDistance = 0.0f;
    float attackDuration = 0.0f;
    // How long it lives from its spawn, after its bite and after its death.
    float lifetime = 0.0f;
    float leavingLifetime = 0.0f;
    float sinkingLifetime = 0.0f;
    // A killed shark's drop: a share of the next raft's price, and the icons of each material.
    float dropShare = 0.0f;
    std::int32_t dropIcons = 0;
    // What the life bar measures a level's life by.
    std::int32_t lifePerLevel = 0;
    float attackDT = 0.0f;
    engine::SceneObject* attackPoint = nullptr;
    engine::Label* sharkName = nullptr;
    engine::Label* sharkLevel = nullptr;
    engine::Widget* sharkHealth = nullptr;
    engine::Widget* sharkTime = nullptr;
    // Beside the time bar: the whole seconds of biting left, so the bar has a number.
    engine::Label* sharkTimeText = nullptr;
    engine::SceneObject* sharkCanvas = nullptr;
    engine::SceneTemplate sharkDamageDisplayTemplate;
    AutoMovement* dieMovement = nullptr;
    bool increaseSharkLevel = false;
    float updateIntervalUI = 0.1f;
    float UI_DT = 0.0f;

    void Initialise(SharkType type, engine::SceneObject* attackPt);
    void Die();
    void AddDamageDisplay(std::int32_t damage);
    void UpdateOverheadUI();
    void PlayAnimation(std::string_view animationName);

    // The bar widths the display shows, 0 to 100 whatever the store holds.
    static int timeBarWidth(float attackDT, float attackDuration);
    static int lifeBarWidth(std::int32_t life, std::int32_t level, std::int32_t lifePerLevel);

    void onFrame(float deltaTime) override;

  private:
    void arrive();
    void endBite();
    void giveUp();
};

}  // namespace raft::game
