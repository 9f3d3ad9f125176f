/*
 * Plays the advertising kit inside the game itself: loads are timers, and a shown break is a card
 * with a countdown. Requests put a callback on a shared list with the time it falls due; a
 * behaviour in the engine's persistent scene ticks the kit each frame, which moves the clock,
 * fires what is due and then counts the break down. Attaching to the engine comes before showing,
 * as it builds the card and starts the clock; until then requests wait on the list. A break ends
 * by running out or by being closed, both through one finishing step.
 */
#include "kits/sponsor_break_kit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/widget.hpp"

namespace raft::kits {

namespace {

// Drawn over every panel of the game.
constexpr int breakSortOrder = 1000;
constexpr int loadFailedCode = -1;  // what a failed load reports; the game does not read it
constexpr int notReadyCode = -2;

constexpr engine::Colour dim{0.0f, 0.03f, 0.06f, 0.86f};
constexpr engine::Colour card{0.98f, 0.93f, 0.80f, 1.0f};
constexpr engine::Colour ink{0.05f, 0.18f, 0.30f, 1.0f};
constexpr engine::Colour accent{0.85f, 0.36f, 0.18f, 1.0f};
constexpr engine::Colour muted{0.42f, 0.46f, 0.50f, 1.0f};

struct Sponsor {
    const char* name;
    const char* line;
};
constexpr std::array<Sponsor, 3> sponsors = {{
    {"Gull & Anchor Rope Works", "Knots that hold in any storm."},
    {"Tidewater Tar", "Keeps your logs afloat, tide after tide."},
    {"The Driftwood Gazette", "All the news that floats."},
}};

engine::SceneObject& widgetChild(engine::SceneObject& parent, const char* name,
                                 engine::Anchor anchor, glm::vec2 position, glm::vec2 size) {
    auto& object = parent.createChild(name);
    auto& widget = object.addBehaviour<engine::Widget>();
    widget.anchorTo(anchor);
    widget.position = position;
    widget.size = size;
    return object;
}

engine::Label& label(engine::SceneObject& parent, const char* name, glm::vec2 position,
                     glm::vec2 size, const char* text, int fontSize, engine::Colour colour) {
    auto& l = widgetChild(parent, name, engine::Anchor::Top, position, size)
                  .addBehaviour<engine::Label>();
    l.text = text;
    l.fontSize = fontSize;
    l.colour = colour;
    l.align = engine::Label::Align::Center;
    l.bold = true;
    return l;
}

engine::Sprite& sprite(engine::SceneObject& object, const char* name, engine::Colour colour) {
    auto& s = object.addBehaviour<engine::Sprite>();
    s.spriteName = name;
    s.colour = colour;
    return s;
}

}  // namespace

struct SponsorBreakKit::Pending {
    // In double precision: in a float, a frame's sixtieth of a second stops moving the
    // clock after about six days of play, and nothing would ever load again.
    struct Timed {
        double at;
        std::function<void()> fire;
    };
    double now = 0.0;
    std::vector<Timed> timed;
    // The break on screen.
    bool showing = false;
    std::string adUnit;
    float secondsLeft = 0.0f;
    engine::SceneObject* cardRoot = nullptr;
    engine::Label* sponsorName = nullptr;
    engine::Label* sponsorLine = nullptr;
    engine::Label* countdown = nullptr;

    // Due at the first tick whose clock reaches the time: a 1.2 s load asked for at 10.0 fires
    // once the clock reaches about 11.2. A delay of 0 waits for a tick too, so no answer comes
    // from inside the request.
    void after(float seconds, std::function<void()> fire) {
        timed.push_back({now + static_cast<double>(seconds), std::move(fire)});
    }
};

// Keeps the kit's time with the engine's frames (unscaled: a break runs in real seconds
// whatever the game's time scale) and fires its events inside a frame, on the main thread.
struct SponsorBreakKit::Runner : engine::Behaviour {
    SponsorBreakKit* kit = nullptr;
    void onFrame(float /*deltaTime*/) override {
        if (kit != nullptr) {
            kit->tick(engine().time().unscaledDeltaTime);
        }
    }
    // The scene can go before the kit. The kit then forgets the runner and the widgets, and its
    // destructor has nothing left to unhook.
    void onDestroyed() override {
        if (kit != nullptr) {
            kit->runner_ = nullptr;
            kit->pending_->cardRoot = nullptr;
            kit->pending_->countdown = nullptr;
            kit->pending_->sponsorName = nullptr;
            kit->pending_->sponsorLine = nullptr;
        }
    }
};

SponsorBreakKit::SponsorBreakKit(Options options)
    : options_(options), pending_(std::make_unique<Pending>()) {}

// The runner belongs to the scene and may live on; without a kit its frames do nothing.
SponsorBreakKit::~SponsorBreakKit() {
    if (runner_ != nullptr) {
        runner_->kit = nullptr;
    }
}

void SponsorBreakKit::attachTo(engine::Engine& engine) {
    engine_ = &engine;
    auto& root = engine.persistentScene().createObject("SponsorBreak");
    // The runner sits on the root, which stays active; only the panel below it is switched on and
    // off, so time runs while no break shows.
    runner_ = &root.addBehaviour<Runner>();
    runner_->kit = this;
    auto& canvas = root.addBehaviour<engine::Canvas>();
    canvas.sortOrder = breakSortOrder;

    // The whole screen, dimmed and taking every press, so nothing under the break is hit.
    auto& panel = widgetChild(root, "SponsorBreakUI", engine::Anchor::Stretch, {}, {});
    panel.addBehaviour<engine::Panel>();
    sprite(panel, "White", dim);
    panel.addBehaviour<engine::Button>();
    auto& body = widgetChild(panel, "Card", engine::Anchor::Center, {0, 0}, {460, 520});
    sprite(body, "Panel", card);
    label(body, "Heading", {0, -26}, {420, 30}, "SPONSOR BREAK", 24, accent);
    pending_->sponsorName = &label(body, "Sponsor", {0, -120}, {420, 44}, "", 32, ink);
    pending_->sponsorLine = &label(body, "Line", {0, -172}, {420, 30}, "", 20, ink);
    pending_->countdown = &label(body, "Countdown", {0, -270}, {420, 60}, "", 44, accent);
    label(body, "Note", {0, -350}, {420, 26}, "Your reward comes when the break ends.", 18, muted);
    label(body, "CloseNote", {0, -440}, {420, 24}, "Closing now gives no reward.", 16, muted);
    auto& close =
        widgetChild(body, "adCloseButton", engine::Anchor::TopRight, {-12, -12}, {56, 56});
    sprite(close, "Circle", muted);
    close.addBehaviour<engine::Button>().onClick = [this] { closeEarly(); };
    sprite(widgetChild(close, "Icon", engine::Anchor::Center, {}, {40, 40}), "Cross",
           engine::Colour::white());
    panel.setActive(false);
    pending_->cardRoot = &panel;
}

void SponsorBreakKit::initialise() {
    // The handler is looked up when the callback fires, so it may still be set after this call.
    pending_->after(0.0f, [this] {
        if (events.initialised) {
            events.initialised(Configuration{"NotApplicable"});
        }
    });
}

void SponsorBreakKit::loadVariables() {
    pending_->after(0.0f, [this] {
        if (events.variablesUpdated) {
            events.variablesUpdated();
        }
    });
}

void SponsorBreakKit::loadInterstitial(const std::string& adUnit) {
    if (!options_.enabled) {
        return;
    }
    pending_->after(options_.loadSeconds, [this, adUnit] {
        if (events.interstitialLoaded) {
            events.interstitialLoaded(adUnit);
        }
    });
}

void SponsorBreakKit::loadRewarded(const std::string& adUnit) {
    if (!options_.enabled) {
        return;
    }
    // The failure is taken when the load is asked for, not when it ends, so it hits this load even
    // if another is asked for meanwhile.
    const bool fail = std::exchange(failNextLoad_, false);
    pending_->after(options_.loadSeconds, [this, adUnit, fail] {
        if (fail) {
            if (events.rewardedLoadFailed) {
                events.rewardedLoadFailed(adUnit, loadFailedCode);
            }
            return;
        }
        // A set: two loads of one unit before a show still allow a single show.
        ready_.insert(adUnit);
        if (events.rewardedLoaded) {
            events.rewardedLoaded(adUnit);
        }
    });
}

bool SponsorBreakKit::isRewardedReady(const std::string& adUnit) const {
    return ready_.contains(adUnit);
}

void SponsorBreakKit::showRewarded(const std::string& adUnit) {
    Pending& p = *pending_;
    // Refused without a finished load, while another break runs, or before the card exists. The
    // refusal is reported at a later tick and leaves `closeNextEarly_` set for the next break that
    // does show.
    if (!ready_.contains(adUnit) || p.showing || p.cardRoot == nullptr) {
        pending_->after(0.0f, [this, adUnit] {
            if (events.rewardedFailedToDisplay) {
                events.rewardedFailedToDisplay(adUnit, notReadyCode);
            }
        });
        return;
    }
    ready_.erase(adUnit);
    p.showing = true;
    p.adUnit = adUnit;
    auto& random = engine_->random();
    // A whole number of seconds, so the card's count starts on it: 17.4 drawn gives 17.
    p.secondsLeft = std::round(random.range(options_.shortestBreak, options_.longestBreak));
    const Sponsor& sponsor =
        sponsors[static_cast<std::size_t>(random.range(0, static_cast<int>(sponsors.size())))];
    p.sponsorName->text = sponsor.name;
    p.sponsorLine->text = sponsor.line;
    p.cardRoot->setActive(true);
    showCountdown();
    pending_->after(0.0f, [this, adUnit] {
        if (events.rewardedDisplayed) {
            events.rewardedDisplayed(adUnit);
        }
    });
    if (std::exchange(closeNextEarly_, false)) {
        pending_->after(1.0f, [this] { closeEarly(); });
    }
}

bool SponsorBreakKit::showing() const {
    return pending_->showing;
}

// Counts only while a break shows: closing early leaves the old number here until the next break
// sets a new one.
float SponsorBreakKit::secondsLeft() const {
    return pending_->secondsLeft;
}

void SponsorBreakKit::closeEarly() {
    if (pending_->showing) {
        finish(false);
    }
}

// Both ends of a break come through here. The state and the card are cleared before a handler
// runs, so a handler sees no break on screen and can ask for the next.
void SponsorBreakKit::finish(bool rewarded) {
    Pending& p = *pending_;
    p.showing = false;
    if (p.cardRoot != nullptr) {
        p.cardRoot->setActive(false);
    }
    // A copy, because a handler that shows another break overwrites `p.adUnit`, and the hidden
    // event must still name this one.
    const std::string adUnit = p.adUnit;
    // The reward first, then the break goes, as a phone's kit reports them.
    if (rewarded && events.rewardedReceivedReward) {
        events.rewardedReceivedReward(adUnit, Reward{"reward", 1.0});
    }
    if (events.rewardedHidden) {
        events.rewardedHidden(adUnit);
    }
}

void SponsorBreakKit::showCountdown() {
    Pending& p = *pending_;
    if (p.countdown != nullptr) {
        // Rounded up, so 0 shows only when the time is up: 14.2 left reads 15 s.
        p.countdown->text =
            "Reward in " + std::to_string(static_cast<int>(std::ceil(p.secondsLeft))) + " s";
    }
}

void SponsorBreakKit::tick(float seconds) {
    Pending& p = *pending_;
    p.now += static_cast<double>(seconds);
    if (p.timed.empty() && !p.showing) {
        return;  // most frames: nothing loading, nothing on screen
    }
    // Events due now, in the order they were asked for; one may ask for more.
    std::vector<Pending::Timed> due;
    // Events not yet due stay in front and due ones go to the back, both keeping their order. The
    // order of asking wins over the due time: at 5.3, an event for 5.2 asked for before one for
    // 5.0 fires first.
    auto split = std::stable_partition(p.timed.begin(), p.timed.end(),
                                       [&](const Pending::Timed& t) { return t.at > p.now; });
    std::move(split, p.timed.end(), std::back_inserter(due));
    p.timed.erase(split, p.timed.end());
    // Fired from the local list, as a callback may add to `p.timed`, which would upset a loop over
    // it. What it adds waits for the next tick, even with no delay.
    for (auto& event : due) {
        event.fire();
    }

    // Looked at after the callbacks, since one of them may have closed the break.
    if (!p.showing) {
        return;
    }
    p.secondsLeft = std::max(0.0f, p.secondsLeft - seconds);
    if (p.countdown != nullptr) {
        p.countdown->text =
            "Reward in " + std::to_string(static_cast<int>(std::ceil(p.secondsLeft))) + " s";
    }
    if (p.secondsLeft <= 0.0f) {
        finish(true);
    }
}

}  // namespace raft::kits
