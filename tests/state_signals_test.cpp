// How the parts of the game hear of each other without knowing each other: the panel stack
// that says what covers the screen, the signals the lower parts give out, and the count of
// changes by which the views follow the store.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "device/device.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/panel_stack.hpp"
#include "game/state/signal.hpp"
#include "tuning/tuning.hpp"

namespace raft::game {
namespace {

device::Device newDevice() {
    return device::Device(device::SaveStore::openInMemory(), *device::Culture::named("en-US"));
}

TEST(PanelStack, TheNewestOpenPanelIsOnTopAndClosingUncoversTheOneBelow) {
    PanelStack stack;
    EXPECT_FALSE(stack.covered());
    EXPECT_EQ(stack.top(), std::nullopt);

    stack.open(Panel::Island);
    stack.open(Panel::Offline);
    EXPECT_TRUE(stack.covered());
    EXPECT_EQ(stack.top(), Panel::Offline);
    EXPECT_TRUE(stack.isOpen(Panel::Island));

    stack.close(Panel::Offline);
    EXPECT_EQ(stack.top(), Panel::Island);
    EXPECT_FALSE(stack.isOpen(Panel::Offline));
    stack.close(Panel::Island);
    EXPECT_FALSE(stack.covered());
}

TEST(PanelStack, OpeningAndClosingOutOfTurnLeavesEachPanelOnceOrNotAtAll) {
    enum class Op { Open, Close };
    struct Case {
        const char* name;
        std::vector<std::pair<Op, Panel>> steps;
        std::vector<Panel> expected;  // bottom first
    };
    const std::vector<Case> cases = {
        {"a panel closed twice",
         {{Op::Open, Panel::Repair}, {Op::Close, Panel::Repair}, {Op::Close, Panel::Repair}},
         {}},
        {"a panel that was never opened",
         {{Op::Open, Panel::Island}, {Op::Close, Panel::Rating}},
         {Panel::Island}},
        {"one closed from under another",
         {{Op::Open, Panel::Island}, {Op::Open, Panel::SponsorBreak}, {Op::Close, Panel::Island}},
         {Panel::SponsorBreak}},
        {"one opened again comes to the top",
         {{Op::Open, Panel::Island}, {Op::Open, Panel::Offline}, {Op::Open, Panel::Island}},
         {Panel::Offline, Panel::Island}},
    };
    for (const Case& c : cases) {
        PanelStack stack;
        for (const auto& [op, panel] : c.steps) {
            op == Op::Open ? stack.open(panel) : stack.close(panel);
        }
        EXPECT_EQ(stack.panels(), c.expected) << c.name;
    }
}

// Two games in one process each have their own: what covers one covers nothing of the other.
TEST(PanelStack, EachDeviceHasItsOwn) {
    device::Device first = newDevice();
    device::Device second = newDevice();
    {
        const device::CurrentDevice scope(first);
        PanelStack::current().open(Panel::Offline);
    }
    {
        const device::CurrentDevice scope(second);
        EXPECT_FALSE(PanelStack::current().covered());
    }
    const device::CurrentDevice scope(first);
    EXPECT_EQ(PanelStack::current().top(), Panel::Offline);
}

TEST(Signal, ListenersAreToldInTurnUntilTheirConnectionGoes) {
    Signal<int> signal;
    std::vector<std::string> heard;
    auto first = signal.connect([&](int n) { heard.push_back("first " + std::to_string(n)); });
    {
        auto second =
            signal.connect([&](int n) { heard.push_back("second " + std::to_string(n)); });
        signal.emit(1);
    }
    signal.emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
    EXPECT_EQ(signal.listeners(), 1u);
}

// A listener may end another's connection while it is told, and a signal may go before the
// handles to it: neither calls anything that has gone.
TEST(Signal, ConnectionsEndedMidwayOrOutlivingTheSignalAreHarmless) {
    int told = 0;
    Signal<>::Connection later;
    auto signal = std::make_unique<Signal<>>();
    auto first = signal->connect([&] {
        ++told;
        later.disconnect();
    });
    later = signal->connect([&] { told += 100; });
    signal->emit();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(later.connected());

    signal.reset();
    EXPECT_FALSE(first.connected());
    first.disconnect();  // and again at its end
}

// The count the views follow moves with what the store holds, not with every write: most
// frames write back what they read, and a view must not redraw for those.
TEST(StoreChanges, MoveWithEveryWriteThatChangesAValueAndNoOther) {
    device::Device device = newDevice();
    const device::CurrentDevice scope(device);
    DataController::setupNewGameVariables(tuning::Tuning::defaults());
    struct Case {
        const char* name;
        void (*write)();
        bool moves;
    };
    const Case cases[] = {
        {"a stock", [] { DataController::wood = 5.0; }, true},
        {"the same stock again", [] { DataController::wood = 5.0; }, false},
        {"a level", [] { DataController::boatLevel = 2; }, true},
        {"a part's health", [] { DataController::SetRaftItemHealth(0, 40); }, true},
        {"the same health again", [] { DataController::SetRaftItemHealth(0, 40); }, false},
        {"the plain store", [] { DataController::loadingSceneName = std::string("Main"); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = DataController::changes();
        c.write();
        EXPECT_EQ(DataController::changes() != before, c.moves) << c.name;
    }
}

}  // namespace
}  // namespace raft::game
