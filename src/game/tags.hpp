#pragma once

// What the game looks objects up by: the scenes tag them, the game finds them. Names, not
// tunables: a scene and the code that looks for its objects must agree on each.
namespace raft::game::tags {

inline constexpr const char* floatObject = "FloatObject";  // a drifting catch the touch sweeps up
inline constexpr const char* seaFloor = "SeaFloor";        // the plane a touch's ray lands on
inline constexpr const char* attackShark = "AttackShark";  // the attacker the crew fights
inline constexpr const char* sharkSpawnPoint = "SharkSpawnPoint";  // where a passing shark enters
// A raft part's health bar, which the repairs and the repair hint look for.
inline constexpr const char* damageDisplay = "DamageDisplay";
inline constexpr const char* human = "Human";        // a crew member
inline constexpr const char* wayPoint = "WayPoint";  // a spot on deck the crew walks to
inline constexpr const char* chest = "Chest";  // the island's chest, where its materials fly from

}  // namespace raft::game::tags
