#pragma once

#include <cstdint>
#include <string_view>

#include "engine/behaviour.hpp"

namespace raft::engine {
class SceneObject;
class Sprite;
class Widget;
}  // namespace raft::engine

namespace raft::game {

// The health bar and flames over one raft part: no bar while the part is whole, green
// down to half, red with flames below. It follows the save ten times a second.
class RaftItem : public engine::Behaviour {
  public:
    // A part's value is its entry in the save's health list; its name is what the repair
    // panel shows and what its tappable collider is called.
    enum class ItemType : std::int32_t {
        Pole = 0,
        Tent = 1,
        Barrel = 2,
        CampFire = 3,
        SteeringWheel = 4,
        SharkRack = 5,
        FishingPole = 6,
    };
    static constexpr int itemTypeCount = 7;
    // "Pole" ... "FishingPole"; "" for a value outside the list.
    static std::string_view nameOf(ItemType type);

    engine::SceneObject* _fireGroup = nullptr;
    engine::Sprite* _image = nullptr;
    float DT = 0.0f;
    ItemType type = ItemType::Pole;

    void onCreated() override;
    void onFrame(float deltaTime) override;
    void Refresh();

  private:
    engine::Widget* bar_ = nullptr;
    engine::SceneObject* back_ = nullptr;
};

}  // namespace raft::game
