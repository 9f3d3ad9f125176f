// What one crew figure's animator costs a frame: twelve joints, each turned through a few
// keys, and the action changes the crew code makes (every parameter written, a new clip,
// a cross-fade). The game wants several such figures inside a frame of 20 us.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.hpp"
#include "engine/engine.hpp"

namespace {

using namespace raft::engine;

constexpr int jointCount = 12;
const char* const parameters[jointCount] = {"Idle",   "Walk",   "Work",  "Fish",
                                            "Stand1", "Stand2", "Sleep", "Hammer",
                                            "Eat",    "Gather", "Cheer", "HammerGround"};

// Every joint turns and the body also bobs, with keys off the frame times, as authored
// clips have them.
ClipPtr figureClip(const std::string& name, float amplitude) {
    AnimationClip clip{name, 1.2f, {}};
    for (int j = 0; j < jointCount; ++j) {
        AnimationTrack track;
        track.path = "Body/Joint" + std::to_string(j);
        const float a = amplitude * static_cast<float>(j + 1);
        track.rotation = {{0.0f, {0, 0, 0}},
                          {0.3f, {a, 0, 0}},
                          {0.6f, {0, a, 0}},
                          {0.9f, {-a, 0, a}},
                          {1.2f, {0, 0, 0}}};
        clip.tracks.push_back(std::move(track));
    }
    clip.tracks.push_back(
        {"Body", {}, {{0.0f, {0, 0, 0}}, {0.6f, {0, 0.05f, 0}}, {1.2f, {0, 0, 0}}}});
    return std::make_shared<const AnimationClip>(std::move(clip));
}

struct Figure {
    Engine engine;
    Animator* animator = nullptr;

    Figure() {
        engine.registerScene("Bench", [](Scene&) {});
        engine.loadScene("Bench");
        engine.activeScene()->instantiate(SceneTemplate{
            "Crew", [this](SceneObject& root) {
                SceneObject& body = root.createChild("Body");
                for (int j = 0; j < jointCount; ++j) {
                    body.createChild("Joint" + std::to_string(j))
                        .transform()
                        .setLocalPosition({0.1f * static_cast<float>(j), 0.5f, 0.0f});
                }
                animator = &root.addBehaviour<Animator>();
                for (int p = 0; p < jointCount; ++p) {
                    animator->states.push_back(
                        {parameters[p], figureClip(parameters[p], 2.0f + static_cast<float>(p))});
                }
                animator->defaultClip = figureClip("Idle", 1.0f);
            }});
        engine.tick(1.0f / 60.0f);  // binds the clips
    }
};

// The animator's own frame, as the engine calls it.
void BM_AnimatorFrame(benchmark::State& state) {
    Figure figure;
    Animator& animator = *figure.animator;
    for (auto _ : state) {
        animator.onFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("animator frames/s = items_per_second");
}
BENCHMARK(BM_AnimatorFrame);

// An action change every frame: all twelve parameters written, one set, and the frame
// that starts the cross-fade, the worst case of a busy crew.
void BM_AnimatorActionChange(benchmark::State& state) {
    Figure figure;
    Animator& animator = *figure.animator;
    int action = 0;
    for (auto _ : state) {
        for (int p = 0; p < jointCount; ++p) {
            animator.setBool(parameters[p], p == action);
        }
        animator.onFrame(1.0f / 60.0f);
        action = (action + 1) % jointCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimatorActionChange);

// A whole engine frame with six figures on it, so the per-figure cost sits beside what
// the engine pays to reach them.
void BM_EngineFrameSixFigures(benchmark::State& state) {
    Figure figure;
    Scene& scene = *figure.engine.activeScene();
    for (int i = 1; i < 6; ++i) {
        SceneObject& copy = scene.createObject("Crew" + std::to_string(i));
        SceneObject& body = copy.createChild("Body");
        for (int j = 0; j < jointCount; ++j) {
            body.createChild("Joint" + std::to_string(j));
        }
        Animator& animator = copy.addBehaviour<Animator>();
        animator.states = figure.animator->states;
        animator.defaultClip = figure.animator->defaultClip;
    }
    figure.engine.tick(1.0f / 60.0f);
    for (auto _ : state) {
        figure.engine.tick(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames/s = items_per_second");
}
BENCHMARK(BM_EngineFrameSixFigures);

}  // namespace
