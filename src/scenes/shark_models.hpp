#pragma once

namespace raft::engine {
class AnimationPlayer;
class SceneObject;
}  // namespace raft::engine

namespace raft::scenes {

// A shark built into `root` (which the game moves and turns), swimming at the surface along
// +z: the back and fin above
// the water, low-poly solids on named joints (body, tail, jaw, fins) that its clips move.
// Its animation player holds "shark_swim" (the default, playing from the first frame),
// "shark_attackup" (rearing out of the water to bite, looped) and "shark_die" (rolling
// belly up, played once and held); the player is added to `root` itself, and its clips
// move joints below `root`, never `root`. The attacking shark is bigger and darker than a
// passing one; both are about 3 units long.
struct SharkModel {
    engine::SceneObject* root = nullptr;
    engine::AnimationPlayer* player = nullptr;
};

SharkModel buildSharkModel(engine::SceneObject& root, bool attacker);

}  // namespace raft::scenes
