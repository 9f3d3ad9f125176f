#pragma once

#include <functional>
#include <string>

namespace raft::engine {

class SceneObject;

// What the editor would hold as a prefab: a name and the code that builds the object's
// children, behaviours and local pose. Instantiating it under a parent keeps that pose.
struct SceneTemplate {
    std::string name;
    std::function<void(SceneObject&)> build;

    bool valid() const { return static_cast<bool>(build); }
};

}  // namespace raft::engine
