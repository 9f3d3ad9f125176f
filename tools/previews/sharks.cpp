/*
 * Poses eight sharks round one raft and photographs them at chosen moments of their clips. Each
 * pairing of a shot and a view gets a fresh engine, which loads the scene, starts the clip on
 * every shark and steps to the shot's time before drawing. Eight shots by four views make 32
 * pictures.
 */
#include "preview_kit.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "scenes/raft_models.hpp"
#include "scenes/shark_models.hpp"

namespace raft::previews {

// A passer and an attacker on each side of a raft, facing it, in each clip through the
// game's camera (shark_<shot>.png), and close up on the left side (seen in profile), the far
// side (facing the camera) and the near side (from behind): shark_<shot>_<side>.png.
void drawSharks(Folder& folder) {
    struct Shot {
        const char* name;
        const char* clip;
        float seconds;
    };
    struct Placed {
        glm::vec3 at;
        float yaw;
        bool attacker;
    };
    // Yaw 0 faces +z and 90 faces +x, so each pair's yaw points it back at the raft in the middle;
    // moving a pair to another side means changing its yaw too.
    const Placed placed[] = {
        {{-4.4f, 0.0f, -1.2f}, 90.0f, false}, {{-4.6f, 0.0f, 2.2f}, 90.0f, true},
        {{4.4f, 0.0f, 2.2f}, -90.0f, false},  {{4.6f, 0.0f, -1.2f}, -90.0f, true},
        {{-1.3f, 0.0f, 4.9f}, 180.0f, false}, {{1.4f, 0.0f, 5.1f}, 180.0f, true},
        {{1.3f, 0.0f, -4.5f}, 0.0f, false},   {{-1.4f, 0.0f, -4.7f}, 0.0f, true},
    };
    struct View {
        const char* suffix;
        glm::vec3 target;
        float size;
    };
    // The empty suffix is the whole scene, giving `shark_swim.png`; the others aim at one pair
    // with a smaller half height, which enlarges it.
    const View views[] = {{"", {}, 12.0f},
                          {"_left", {-4.5f, 0.5f, 0.5f}, 3.2f},
                          {"_far", {0.0f, 0.5f, 5.0f}, 3.0f},
                          {"_near", {0.0f, 0.5f, -4.6f}, 3.0f}};
    for (const Shot& shot :
         {Shot{"swim", "shark_swim", 0.3f}, Shot{"open", "shark_attackup", 0.26f},
          Shot{"bite", "shark_attackup", 0.4f}, Shot{"rise", "shark_attackup", 0.13f},
          Shot{"shake", "shark_attackup", 0.55f}, Shot{"drop", "shark_attackup", 0.7f},
          Shot{"dying", "shark_die", 0.35f}, Shot{"dead", "shark_die", 1.5f}}) {
        for (const View& view : views) {
            engine::Engine engine{1};
            // Declared outside the scene builder, which fills it, because the players are needed
            // again after loading.
            std::vector<scenes::SharkModel> sharks;
            engine.registerScene("T", [&](engine::Scene& scene) {
                addCameraAndSea(scene, view.target, view.size);
                scenes::buildRaftModel(scene.createObject("Rafts"), 3);
                for (const Placed& p : placed) {
                    auto& root = scene.createObject("Shark");
                    root.transform().setLocalPosition(p.at);
                    root.transform().setLocalEulerAngles({0.0f, p.yaw, 0.0f});
                    sharks.push_back(scenes::buildSharkModel(root, p.attacker));
                }
            });
            engine.loadScene("T");
            engine.tick(frame);
            for (const scenes::SharkModel& shark : sharks) {
                // Dying plays once, since a looping clip would start over on passing its end. The
                // `string_view` makes this compare text, not pointers.
                shark.player->wrapMode = std::string_view(shot.clip) == "shark_die"
                                             ? engine::AnimationPlayer::WrapMode::Once
                                             : engine::AnimationPlayer::WrapMode::Loop;
                shark.player->play(shot.clip);
            }
            // The half-frame margin rounds to the nearest whole frame and keeps float drift from
            // adding a tick: 0.3 seconds gives 18 ticks, and 0.26, which is 15.6 frames, gives 16.
            for (float t = 0.0f; t + frame * 0.5f < shot.seconds; t += frame) {
                engine.tick(frame);
            }
            render::Offscreen offscreen{engine::designResolution, scenes::spriteArt()};
            offscreen.draw(engine);
            folder.write(offscreen, std::string("shark_") + shot.name + view.suffix + ".png");
        }
    }
}

}  // namespace raft::previews
