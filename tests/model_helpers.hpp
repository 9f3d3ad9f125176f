#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <glm/glm.hpp>

#include "engine/scene_object.hpp"

// What the model tests share: a box grown point by point and a walk over a subtree.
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

}  // namespace raft::test
