#pragma once

#include <glm/glm.hpp>

#include "game/state/data_controller.hpp"

namespace raft::engine {
class SceneObject;
}  // namespace raft::engine

namespace raft::scenes {

// How many looks an island can have, as many as the save can hold; one is picked at random
// when the island appears.
inline constexpr int islandLookCount = game::DataController::islandLookCount;

// An island under `root`, standing on the sea (y = 0) around root's origin: a sand beach,
// a grassy rise, rocks and palms, and on some looks a hut, each look a child group of root
// ("Look_0" ...) with a game::RandomEnable on root picking one. It keeps within 4.5 units
// of the origin across the water and 5 units above it. One closed chest, a direct child of
// root named and tagged "Chest" and shared by every look, stands on the beach at
// islandChestSpot, turned toward the raft (+x) and the camera (-z), clear of everything
// tall. The island is drawn for the game's camera and expects root not to be turned: what
// stands on the ground is drawn moved along the camera's line of sight (the chest by 0.3
// up and toward -z), which shows it in the same place, so a tap collider belongs at the
// chest's spot as the camera sees it, on the "Chest" object itself.
void buildIsland(engine::SceneObject& root);

// Where the chest stands on the island, its base on the sand, in root's space: on the
// beach between the island's middle and the raft, nearest the viewer.
inline constexpr glm::vec3 islandChestSpot{1.75f, 0.2f, -2.15f};

// The opened chest, built into `root` to be left where the chest was (root at the chest's
// place, not turned): the same chest with its lid thrown back, gold heaped inside, a few
// coins spilt on the sand and a glint spinning over it. It pops in with a
// game::AppearScaleChange on root and stays as long as its parent.
void buildOpenedChest(engine::SceneObject& root);

}  // namespace raft::scenes
