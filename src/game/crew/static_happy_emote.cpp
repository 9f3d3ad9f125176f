/*
 * Shows the "Happy" emote at start when a bubble is set.
 */
#include "game/crew/static_happy_emote.hpp"

#include "fx/emote_popup.hpp"

namespace raft::game {

void StaticHappyEmote::onStart() {
    if (emote != nullptr) {
        emote->show("Happy");
    }
}

}  // namespace raft::game
