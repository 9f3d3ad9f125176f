#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "game/raft/raft_item.hpp"
#include "game/state/data_controller.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::scenes {

// One raft for each level the save can hold.
inline constexpr int raftLevelCount = game::DataController::raftLevelCount;

// One damageable part on a raft model: the object that stands for it (its display and
// tappable collider are hung under it), where its health bar floats above it, and the box
// a tap must hit, in the part object's local space.
struct RaftPartSpot {
    game::RaftItem::ItemType type = game::RaftItem::ItemType::Pole;
    engine::SceneObject* object = nullptr;
    glm::vec3 barOffset{0.0f, 1.5f, 0.0f};
    // Where its flames burn when it is badly damaged: in front of its look, never inside it
    // or behind the sail.
    glm::vec3 fireOffset{0.0f, 0.9f, 0.0f};
    glm::vec3 colliderCenter{0.0f};
    glm::vec3 colliderSize{1.0f};
};

struct RaftModel {
    engine::SceneObject* root = nullptr;
    // At most one spot per type, always the first N types from Pole upward: the damage
    // ticks count the displays found and damage that many parts from Pole on.
    std::vector<RaftPartSpot> parts;
    // The wheel that turns while a crew member stands at it; nullptr before it is built.
    engine::SceneObject* steeringWheel = nullptr;
    // The wheel object's own axis it spins about (unit length).
    glm::vec3 wheelSpinAxis{0.0f, 0.0f, 1.0f};
    // Groups of alternative looks (a flag's colour, a sail's pattern...), all built active:
    // the scene shows one of each group, picked at random when it is built.
    std::vector<std::vector<engine::SceneObject*>> variants;
};

// Where the crew can stand on the raft of a level, in the raft's space: the deck top, the
// planked length from stern to bow (short of a cabin) and the half width inside the rails.
struct RaftDeck {
    float top = 0.875f;
    float stern = -2.0f;
    float bow = 2.0f;
    float halfWidth = 1.5f;
};
RaftDeck raftDeck(int level);

// Where a damageable part stands on every raft that has it: its base on the deck.
glm::vec3 partBase(game::RaftItem::ItemType type);

// The looks of the raft of `level` (0 to raftLevelCount - 1) as a child of `parent`
// named "Raft_<level>", centred on the parent's origin with its deck top near y = 0.8:
// solids only, no behaviours other than looks.
RaftModel buildRaftModel(engine::SceneObject& parent, int level);

}  // namespace raft::scenes
