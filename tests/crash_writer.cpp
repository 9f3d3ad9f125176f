// The headless game with one extra behaviour that writes the save every frame, for the
// crash test: each frame it sets game values that agree with each other, the frame ends
// with the game's own commit, and the committed frame number goes to stdout in one write,
// so the test knows what must survive a kill.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "app/game_app.hpp"
#include "engine/engine.hpp"
#include "game/offline/offline_controller.hpp"
#include "game/state/data_controller.hpp"

namespace {

using raft::game::DataController;

// The frame counter lives in the plain store and in the protected one, so a frame split
// across two commits would show up as a mismatch.
const raft::game::StoredValue<std::int32_t> plainFrame{"crashTestFrame", raft::game::Store::Plain};
const raft::game::StoredValue<std::int32_t> protectedFrame{"crashTestFrame"};

class FrameWriter : public raft::engine::Behaviour {
  public:
    void onFrame(float) override {
        const std::int32_t frame = protectedFrame + 1;
        protectedFrame = frame;
        plainFrame = frame;
        DataController::wood = frame * 1.5;
        DataController::plastic = frame * 2.0;
        DataController::metal = frame * 3.0;
        DataController::islandProgress = static_cast<float>(frame % 1000) / 1000.0f;
    }
};

// Instead of the frame's values: a time away every third frame. The game leaves the front,
// its clock moves two minutes on, it comes back and the offline panel opens, and the next
// frame collects it; that frame also keeps the moment of the pay, so the test can tell
// whether a kill ever left a pay without the stamp that goes with it.
const raft::game::StoredValue<double> paidAt{"crashTestPaidAt"};

double secondsOf(raft::device::DateTime moment) {
    return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

class TimeAwayWriter : public raft::engine::Behaviour {
  public:
    void onFrame(float) override {
        auto* offline = raft::game::OfflineController::find(engine());
        if (offline == nullptr || !offline->initialised) {
            return;
        }
        const std::int32_t frame = protectedFrame + 1;
        protectedFrame = frame;
        plainFrame = frame;
        auto& device = raft::device::Device::current();
        switch (frame % 3) {
            case 0:
                engine().setFocus(false);
                device.clock().advance(raft::device::Clock::spanOf(120.0));
                break;
            case 1:
                engine().setFocus(true);
                break;
            default:
                if (offline->panelOpen()) {
                    // Read before the pay: the wall clock runs on while it is credited, and
                    // the stamp written with it must be no older than this.
                    const double beforePay = secondsOf(device.clock().now());
                    offline->closeOfflineUIOnClick();
                    paidAt = beforePay;
                }
                break;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Runs the headless game, writing the save every frame until it is killed"};
    std::string dataDir;
    int checkpointEvery = 0;
    bool timeAway = false;
    cli.add_option("--data-dir", dataDir, "Directory of the save")->required();
    cli.add_option("--checkpoint-every", checkpointEvery,
                   "Also checkpoint the save every this many frames, to be killed during one");
    cli.add_flag("--time-away", timeAway, "Collect a time away every third frame instead");
    CLI11_PARSE(cli, argc, argv);
    spdlog::set_default_logger(spdlog::stderr_logger_st("crash_writer"));

    raft::app::GameApp app(raft::device::SaveStore::open(dataDir),
                           *raft::device::Culture::named("en-US"), 1);
    auto& writer = app.engine().persistentScene().createObject("CrashWriter");
    if (timeAway) {
        writer.addBehaviour<TimeAwayWriter>();
    } else {
        writer.addBehaviour<FrameWriter>();
    }
    for (;;) {
        app.frame();
        if (app.device().store().hasPendingWrites()) {
            return 1;  // the commit failed: the test would learn nothing more
        }
        if (checkpointEvery > 0 && app.frameCount() % static_cast<unsigned>(checkpointEvery) == 0) {
            app.device().store().checkpoint();
        }
        char line[16];
        const int size = std::snprintf(line, sizeof line, "%d\n", protectedFrame.get());
        if (::write(STDOUT_FILENO, line, static_cast<std::size_t>(size)) != size) {
            return 2;
        }
    }
}
