#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/behaviour.hpp"

namespace raft::engine {
class Canvas;
class SceneObject;
}  // namespace raft::engine

namespace raft::fx {

// The emote package: on a character, show("Happy") pops a speech bubble with that emote's
// picture above its head; the bubble swells in, bobs, shrinks away and is removed on its
// own. It hangs under the character, so it follows it and goes when the character is
// hidden. A second show while one is up replaces it.
class EmotePopup : public engine::Behaviour {
  public:
    struct Emote {
        std::string name;
        std::string spriteName;  // the picture in the sprite atlas
    };
    std::vector<Emote> emotes{{"Happy", "Emote_Happy"}};
    glm::vec3 offset{0.0f, 1.7f, 0.0f};  // above the character's feet, in its local space
    float lifetime = 1.8f;               // seconds, swell and shrink included
    float worldUnitsPerUnit = 0.008f;    // the bubble is 100 canvas units wide

    // False, and nothing shown, for a name it does not know.
    bool show(std::string_view name);
    bool showing() const { return bubble_ != nullptr; }

    void onFrame(float deltaTime) override;
    void onDestroyed() override;

  private:
    void place();
    bool bubbleAlive() const;
    void removeBubble();

    engine::SceneObject* bubble_ = nullptr;
    std::uint64_t bubbleId_ = 0;  // to tell that the bubble is still the one we made
    engine::Canvas* canvas_ = nullptr;
    float age_ = 0.0f;
};

}  // namespace raft::fx
