#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/game_app.hpp"
#include "app/script.hpp"
#include "scenes/scenes.hpp"

// What the whole-game tests share: a game from a fresh install whose save lives in memory,
// brought through the loading scene, and QA scripts run on it as a development build would.
namespace raft::test {

inline void runUntilMainScene(app::GameApp& app) {
    for (int frame = 0; frame < 30 && app.engine().activeScene()->name() != scenes::mainSceneName;
         ++frame) {
        app.frame();
    }
}

inline void runScriptText(app::GameApp& app, const std::string& text) {
    auto parsed = app::parseScript(text, true);
    ASSERT_TRUE(std::holds_alternative<app::Script>(parsed));
    const auto error = app::runScript(std::get<app::Script>(parsed), app);
    ASSERT_FALSE(error) << error->message;
}

}  // namespace raft::test
