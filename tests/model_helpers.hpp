#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene_object.hpp"
#include "render/offscreen.hpp"

// What the model tests share: a box grown point by point, a walk over a subtree, and the
// frame of a preview written out as a PNG to look at.
namespace raft::test {

struct Bounds {
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

inline void forEachDescendant(const engine::SceneObject& object,
                              const std::function<void(const engine::SceneObject&)>& visit) {
    visit(object);
    for (const auto& child : object.children()) {
        forEachDescendant(*child, visit);
    }
}

inline void writePng(const render::Offscreen& offscreen, const std::string& path) {
    std::string error;
    const auto png = offscreen.encodePng(error);
    ASSERT_TRUE(png) << error;
    std::ofstream(path, std::ios::binary) << *png;
}

}  // namespace raft::test
