#pragma once

// What the raft's hull and deck furniture (raft_models.cpp) and its damageable parts
// (raft_parts.cpp) are measured and placed by, shared by the two.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/scene_object.hpp"
#include "engine/shape.hpp"
#include "scenes/authoring.hpp"
#include "scenes/raft_models.hpp"

namespace raft::scenes::raft_rig {

using authoring::addShape;
using Kind = engine::Shape::Kind;
using ItemType = game::RaftItem::ItemType;

// ---- Sizes and places ---------------------------------------------------------------------

// The logs float half sunk; the planks on them put the deck top where the crew stands.
constexpr float logY = 0.3f;
constexpr float logDiameter = 0.9f;
constexpr float deckY = 0.8f;
constexpr float deckTop = 0.875f;
constexpr float plankThickness = 0.15f;

// The raft's ends and its log count. The stern stops growing at level 8, where the fishing
// rod leans out over it and must still end inside the view; from there the raft grows
// toward the bow, then only upward.
struct Hull {
    float stern;
    float bow;
    int logs;
};
constexpr Hull hulls[raftLevelCount] = {
    {-2.2f, 2.2f, 4}, {-2.4f, 2.4f, 5}, {-2.6f, 2.8f, 5}, {-2.9f, 3.2f, 5}, {-3.2f, 3.6f, 6},
    {-3.5f, 4.0f, 6}, {-3.8f, 4.4f, 6}, {-4.1f, 4.8f, 6}, {-4.4f, 5.2f, 6}, {-4.4f, 5.5f, 6},
    {-4.4f, 5.8f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6}, {-4.4f, 6.1f, 6},
};

// When the rest of the raft's looks arrive.
constexpr int plankDeckLevel = 2;
constexpr int bigSailLevel = 4;
constexpr int cargoChoiceLevel = 5;
constexpr int braceLevel = 7;
constexpr int sternRailLevel = 8;
constexpr int cabinLevel = 9;
constexpr int topSailLevel = 10;
constexpr int lookoutLevel = 11;
constexpr int lanternLevel = 12;
constexpr int bowStaffLevel = 13;
constexpr int foremastLevel = 14;

// Where each damageable part stands, its base on the deck. They stay put from level to
// level and the raft grows around them. Nothing that can be tapped stands right behind
// the sail, which would hide it.
constexpr glm::vec3 mastAt{0.0f, deckTop, 0.6f};
constexpr glm::vec3 tentAt{-1.55f, deckTop, -1.3f};
constexpr glm::vec3 barrelsAt{-2.05f, deckTop, 1.7f};
constexpr glm::vec3 campFireAt{1.45f, deckTop, -1.3f};
constexpr glm::vec3 wheelAt{0.0f, deckTop, -3.1f};
constexpr glm::vec3 sharkRackAt{2.05f, deckTop, 2.0f};
constexpr glm::vec3 fishingPoleAt{2.0f, deckTop, -3.7f};

// The cabin fills the bow from here; its roof is the upper deck.
constexpr float cabinFront = 3.3f;
constexpr float upperDeckTop = 2.075f;
constexpr float railHeight = 0.55f;

// The sail hangs on the side of the mast toward the camera.
constexpr float sailZ = -0.15f;

// ---- Helpers ------------------------------------------------------------------------------

inline engine::SceneObject& group(engine::SceneObject& parent, const char* name, glm::vec3 position,
                                  glm::vec3 euler = glm::vec3(0.0f)) {
    auto& object = parent.createChild(name);
    object.transform().setLocalPosition(position);
    object.transform().setLocalEulerAngles(euler);
    return object;
}

inline void addPart(RaftModel& model, ItemType type, engine::SceneObject& object,
                    glm::vec3 barOffset, glm::vec3 colliderCenter, glm::vec3 colliderSize,
                    glm::vec3 fireOffset = {0.0f, 0.9f, 0.0f}) {
    model.parts.push_back({type, &object, barOffset, fireOffset, colliderCenter, colliderSize});
}

// The renderer sorts triangles by their middles, far ones first. A small mark on a large
// face (a door on a wall, a stripe on a flag) can sort behind the face's other triangle
// and vanish; moved toward the camera along its line of sight it shows in the very same
// place and sorts in front.
inline glm::vec3 lifted(glm::vec3 at, float by) {
    return at + glm::vec3(0.0f, by, -by);
}

// A rope or pole from one point to another: a thin cylinder turned so its axis runs along
// the way between them.
inline void addRod(engine::SceneObject& parent, const char* name, glm::vec3 from, glm::vec3 to,
                   float thickness, engine::Colour colour) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    const glm::vec3 d = along / length;
    const glm::vec3 euler = glm::degrees(
        glm::vec3(std::asin(std::clamp(d.z, -1.0f, 1.0f)), 0.0f, std::atan2(-d.x, d.y)));
    addShape(parent, name, Kind::Cylinder, (from + to) * 0.5f, {thickness, length, thickness},
             colour, euler);
}

inline float logX(const Hull& hull, int i) {
    const float spacing = hull.logs == 6 ? 0.9f : 1.0f;
    return (static_cast<float>(i) - static_cast<float>(hull.logs - 1) * 0.5f) * spacing;
}

inline float halfWidthOf(const Hull& hull) {
    return hull.logs == 4 ? 2.1f : hull.logs == 5 ? 2.6f : 2.7f;
}

// The damageable parts, each standing at its place above; the mast from the first raft,
// the others from the level buildRaftModel gives them.
void buildMast(engine::SceneObject& raft, int level, RaftModel& model);
void buildTent(engine::SceneObject& raft, RaftModel& model);
void buildBarrels(engine::SceneObject& raft, int level, RaftModel& model);
void buildCampFire(engine::SceneObject& raft, RaftModel& model);
void buildSteeringWheel(engine::SceneObject& raft, RaftModel& model);
void buildSharkRack(engine::SceneObject& raft, RaftModel& model);
void buildFishingPole(engine::SceneObject& raft, RaftModel& model);

}  // namespace raft::scenes::raft_rig
