/*
 * Gathers a run's state into one JSON text, reading the device store, the engine's active scene,
 * its notification kit and the tuning through a single GameApp. Stored values go in first, each
 * under its own key name at the top level, beside the fixed sections. Those sections are assigned
 * afterwards, so one of them would replace a stored value whose key had the same name.
 */
#include "app/state_dump.hpp"

#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "device/iso_time.hpp"
#include "engine/panel.hpp"
#include "game/state/data_controller.hpp"
#include "kits/notification_kit.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

namespace {

// The type declared in the key picks the getter, and with it the JSON type of the result.
nlohmann::json readAsGame(const game::StoredKey& key, const device::StoreView& view) {
    switch (key.type) {
        case device::ValueType::Bool:
            return view.getBool(key.name);
        case device::ValueType::Int:
            return view.getInt(key.name);
        case device::ValueType::Float: {
            // Through the shortest text of the float, so 1.27f dumps as 1.27.
            const std::string shortest = fmt::format("{}", view.getFloat(key.name));
            // Widening 1.27f straight to double would give 1.2699999809..., because the JSON
            // library holds floating-point numbers as double.
            return std::strtod(shortest.c_str(), nullptr);
        }
        case device::ValueType::Double:
            return view.getDouble(key.name);
        case device::ValueType::Text:
            return view.getText(key.name);
    }
    // Reached only when the type matches no case; the key then still appears in the dump, as null.
    return nullptr;
}

// What the run's notification kit holds, in the order it was scheduled.
nlohmann::json notificationSchedule(GameApp& app) {
    nlohmann::json schedule = nlohmann::json::array();
    const auto* notifications = app.engine().services().get<kits::NotificationKit>();
    // Without a kit the result is an empty array, so the field keeps its type.
    if (notifications == nullptr) {
        return schedule;
    }
    for (const kits::LocalNotification& n : notifications->scheduled()) {
        schedule.push_back({{"title", n.title},
                            {"body", n.body},
                            {"fireDate", device::formatIsoUtc(n.fireDate, 0)},
                            {"repeat", n.repeat == kits::RepeatInterval::Day ? "day" : "none"}});
    }
    return schedule;
}

}  // namespace

std::string dumpState(GameApp& app) {
    nlohmann::json out = nlohmann::json::object();
    auto& store = app.device().store();
    for (const auto& key : game::DataController::allKeys()) {
        const auto& view =
            key.store == game::Store::Plain ? store.plain() : store.protectedValues();
        out[std::string(key.name)] = readAsGame(key, view);
    }
    nlohmann::json panels = nlohmann::json::array();
    engine::Scene* scene = app.engine().activeScene();
    if (scene != nullptr) {
        scene->forEachObject([&](engine::SceneObject& object) {
            if (object.activeInHierarchy() && object.getBehaviour<engine::Panel>() != nullptr) {
                panels.push_back(object.name());
            }
        });
    }
    // With no active scene the name is an empty string and the panel list stays an empty array.
    out["activeScene"] = scene != nullptr ? scene->name() : std::string();
    out["activePanels"] = std::move(panels);
    out["notifications"] = notificationSchedule(app);
    // What the run played with, so a replay can be run with the same sheet.
    out["tuning"] = tuning::inForce(tuning::of(app.engine()));
    // Indents by two spaces. The library writes NaN and infinities as null, and throws on a string
    // that is not valid UTF-8.
    return out.dump(2);
}

}  // namespace raft::app
