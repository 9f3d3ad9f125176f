#pragma once

#include "engine/behaviour.hpp"
#include "engine/scene_template.hpp"
#include "game/raft/raft_item.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::game {

// The tappable part of a raft part: a tap on a damaged part asks for its repair, unless the
// crew is busy with a shark. It knows the waypoint nearest to it, where the crew member
// stands to hammer.
class RaftItemCollider : public engine::Behaviour {
  public:
    RaftItem::ItemType type = RaftItem::ItemType::Pole;
    engine::SceneObject* repairPoint = nullptr;

    void onStart() override;
    void onTap() override;
};

// Builds a part's tappable collider from its template when the raft is created.
class RaftItemColliderParent : public engine::Behaviour {
  public:
    engine::SceneTemplate template_;

    void onCreated() override;
};

}  // namespace raft::game
