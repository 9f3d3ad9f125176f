#pragma once

// What the crew's figure builder and its clips share: the figure's measures, the frames its
// props are held in, and the clips for each stance. Only the crew's model files include it.
//
// Joints, all unturned at rest so a clip's keys are plain Euler turns from standing:
//   Body                  at the hips; turned to lie down, shifted to jump, crouch or kneel
//   Body/Chest            at the waist; bends and twists the upper body
//   Body/Chest/Head       at the neck, with Eyes below, which a sleeper sinks into the face
//   Body/Chest/ArmL|ArmR  at the shoulders, with ElbowL|ElbowR below; the hands hang under
//                         the elbows, the props under HandR (HandL holds the bow)
//   Body/LegL|LegR        at the hips, with KneeL|KneeR below; the feet hang under the knees

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scenes/crew_models.hpp"

namespace raft::engine {
class SceneObject;
}

namespace raft::scenes::crew {

// About 1.1 tall with a head as wide as the shoulders: from above the head is most of
// what shows, so it carries the hair or hat that tells two crew members apart.
inline constexpr float hipY = 0.40f;
inline constexpr glm::vec3 waist{0.0f, 0.07f, 0.0f};      // of the chest, from the hips
inline constexpr glm::vec3 neck{0.0f, 0.27f, 0.0f};       // of the head, from the waist
inline constexpr glm::vec3 shoulder{0.24f, 0.24f, 0.0f};  // the right one, from the waist
inline constexpr glm::vec3 hip{0.09f, 0.0f, 0.0f};        // the right leg, from the hips
inline constexpr float upperArm = 0.16f;
inline constexpr float forearm = 0.15f;  // elbow to the middle of the hand
inline constexpr float thigh = 0.19f;
inline constexpr float headDiameter = 0.38f;
inline constexpr float headY = 0.17f;  // the head's middle above the neck

// The props a hand holds, each built in the pose it is used in.
enum class HeldProp { FishingRod, FryPan, Hammer, Rock, Spear, Bow, Arrow };

// The frame a prop under its hand needs to stand square with the figure in the pose it is
// used in: the inverse of the hand's turn there, so the prop is authored as if it stood in
// the figure's own frame with the hand at its origin.
glm::quat heldFrame(HeldProp prop);

// The stance's clips on a new animator on `root`.
void addAnimator(engine::SceneObject& root, CrewStance stance);

}  // namespace raft::scenes::crew
