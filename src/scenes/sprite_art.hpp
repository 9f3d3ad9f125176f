#pragma once

#include <vector>

#include "engine/sprite_art.hpp"

namespace raft::scenes {

// The game's own UI images, painted by code into the renderer's atlas after its plain
// shapes (White, Panel, Button, Bar, Circle, HealthBar): the marks (Play, Cross), the
// resource icons (Wood, Plastic, Metal, Bag), the weapon icons coloured and as white
// silhouettes (Rock_Color, Spear_Color, Bow_Color, Spear_White, Bow_White), the emote
// bubble (Emote_Happy), the panels' pictures (Chest, Island, RaftMarker, Clock), the hints'
// Hand and the sound switch (Speaker, SpeakerOff). Sprites name them; the atlas packs them
// in this order.
std::vector<engine::SpriteArt> spriteArt();

}  // namespace raft::scenes
