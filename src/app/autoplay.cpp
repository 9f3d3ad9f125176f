#include "app/autoplay.hpp"

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "app/game_app.hpp"
#include "app/press_button.hpp"
#include "app/run_kits.hpp"
#include "app/stop_signals.hpp"
#include "device/iso_time.hpp"
#include "device/log_text.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/collider.hpp"
#include "engine/widget.hpp"
#include "game/raft/raft_item_collider.hpp"
#include "game/sharks/shark_attack.hpp"
#include "game/sharks/shark_controller.hpp"
#include "game/state/data_controller.hpp"
#include "scenes/scenes.hpp"
#include "tuning/sheet_file.hpp"

namespace raft::app {

using game::DataController;

namespace {

constexpr std::array<Policy, 4> policyTable = {{
    {.name = "idle",
     .visitsPerDay = 2,
     .visitMinutes = 1.0,
     .buy = BuyRule::SaveForRaft,
     .repairAbove = 0.5f,
     .watchesBreaks = false,
     .ratesGame = false},
    {.name = "casual",
     .visitsPerDay = 3,
     .visitMinutes = 10.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = 0.25f,
     .watchesBreaks = false,
     .ratesGame = false},
    {.name = "active",
     .visitsPerDay = 1,
     .visitMinutes = 240.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = 0.0f,
     .watchesBreaks = true,
     .ratesGame = true},
    {.name = "neglect",
     .visitsPerDay = 3,
     .visitMinutes = 10.0,
     .buy = BuyRule::Cheapest,
     .repairAbove = std::nullopt,
     .watchesBreaks = false,
     .ratesGame = false},
}};

constexpr int framesPerSecond = 60;
constexpr int framesPerMinute = 60 * framesPerSecond;
// The bot thinks (buys, mends, answers panels) twice a second, not every frame: a person
// glances at the panels between catches.
constexpr int decideEveryFrames = 30;
// How long it waits for a panel that should open (the offline panel after a return).
constexpr int panelWaitFrames = 5 * framesPerSecond;
// The longest a sponsor break is sat through before the bot gives up on it.
constexpr int breakWaitFrames = 90 * framesPerSecond;

double total(double wood, double plastic, double metal) {
    return wood + plastic + metal;
}
double stock() {
    return total(DataController::wood, DataController::plastic, DataController::metal);
}
double total(const game::Cost& cost) {
    return total(cost.wood, cost.plastic, cost.metal);
}

// The moment every autoplay starts at, so nothing the game derives from the date differs
// between runs: a Monday morning, UTC.
device::DateTime startMoment() {
    return *device::parseIsoUtc("2026-01-05T08:00:00Z", 0);
}

}  // namespace

std::span<const Policy> policies() {
    return policyTable;
}

const Policy* policyNamed(std::string_view name) {
    for (const Policy& policy : policyTable) {
        if (policy.name == name) {
            return &policy;
        }
    }
    return nullptr;
}

std::string policyNames() {
    std::string names;
    for (const Policy& policy : policyTable) {
        names += names.empty() ? "" : ", ";
        names += policy.name;
    }
    return names;
}

Autoplayer::Autoplayer(GameApp& app, const Policy& policy, std::string floatTag)
    : app_(app), policy_(policy), floatTag_(std::move(floatTag)) {}

bool Autoplayer::start() {
    app_.device().clock().pin(startMoment());
    for (int i = 0;
         i < 10 * framesPerSecond && app_.engine().activeScene()->name() != scenes::mainSceneName;
         ++i) {
        frame();
    }
    const device::CurrentDevice own(app_.device());
    startAttacks_ = DataController::sharkAttackCount;
    startIslands_ = DataController::islandArrivalCount;
    return app_.engine().activeScene()->name() == scenes::mainSceneName;
}

// The attacker is the one shark that pays when it dies; its dying frame's gain is the
// kill's.
bool attackerAlive(engine::Engine& engine) {
    const auto* sharks = game::SharkController::instance(engine);
    const auto* attacker = sharks != nullptr ? sharks->attackingShark() : nullptr;
    return attacker != nullptr && attacker->currentStatus != game::SharkStatus::Dying &&
           attacker->currentStatus != game::SharkStatus::Dead;
}

bool attackerDying(engine::Engine& engine) {
    const auto* sharks = game::SharkController::instance(engine);
    const auto* attacker = sharks != nullptr ? sharks->attackingShark() : nullptr;
    return attacker != nullptr && (attacker->currentStatus == game::SharkStatus::Dying ||
                                   attacker->currentStatus == game::SharkStatus::Dead);
}

void Autoplayer::frame() {
    const double before = stock();
    const bool fighting = attackerAlive(app_.engine());
    app_.frame();
    const bool killed = fighting && attackerDying(app_.engine());
    if (killed) {
        ++tally_.attacksWon;
    }
    app_.device().clock().advance(device::Clock::spanOf(GameApp::fixedFrameTime));
    gameSeconds_ += GameApp::fixedFrameTime;
    ++framesPlayed_;
    const device::CurrentDevice own(app_.device());
    const double change = stock() - before;
    if (change < 0.0) {
        tally_.spent -= change;
    } else if (change > 0.0 && killed) {
        tally_.fromKills += change;
    } else if (change > 0.0) {
        switch (source_) {
            case Source::Catches:
                tally_.fromCatches += change;
                break;
            case Source::Chests:
                tally_.fromChests += change;
                break;
            case Source::Offline:
                tally_.fromOffline += change;
                break;
        }
    }
}

void Autoplayer::frames(int count) {
    for (int i = 0; i < count && !app_.quitRequested(); ++i) {
        frame();
    }
}

bool Autoplayer::buttonActive(std::string_view name) const {
    for (engine::Behaviour* b : app_.engine().activeBehaviours()) {
        auto* button = dynamic_cast<engine::Button*>(b);
        if (button != nullptr && button->interactable && button->sceneObject().name() == name) {
            return true;
        }
    }
    return false;
}

// As a QA script's `click`: through the pointer when nothing lies over the button. The
// finger leaves the sea first; a person has one.
bool Autoplayer::click(std::string_view name) {
    engine::Button* button = nullptr;
    for (engine::Behaviour* b : app_.engine().activeBehaviours()) {
        auto* candidate = dynamic_cast<engine::Button*>(b);
        if (candidate != nullptr && candidate->sceneObject().name() == name) {
            button = candidate;
            break;
        }
    }
    if (button == nullptr || !button->interactable) {
        return false;
    }
    releaseFinger();
    pressButton(app_.engine(), *button, [this] { frame(); });
    return true;
}

void Autoplayer::releaseFinger() {
    if (fingerDown_) {
        app_.engine().input().release(app_.engine().input().pointerPosition);
        fingerDown_ = false;
        frame();
    }
}

void Autoplayer::moveFinger() {
    engine::Camera* camera = app_.engine().mainCamera();
    if (camera == nullptr) {
        return;
    }
    const glm::vec2 screen(app_.engine().screenSize());
    const engine::SceneObject* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const engine::SceneObject* object : app_.engine().findAllWithTag(floatTag_)) {
        if (!object->activeInHierarchy() || object->isDestroyed()) {
            continue;
        }
        const glm::vec3 at = object->transform().position();
        const glm::vec3 onScreen = camera->worldToScreenPoint(at);
        if (onScreen.x < 0.0f || onScreen.y < 0.0f || onScreen.x > screen.x ||
            onScreen.y > screen.y) {
            continue;
        }
        const float distance =
            glm::distance(glm::vec2(at.x, at.z), glm::vec2(finger_.x, finger_.z));
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = object;
        }
    }
    if (nearest != nullptr) {
        const glm::vec3 target = nearest->transform().position();
        const glm::vec2 way = glm::vec2(target.x, target.z) - glm::vec2(finger_.x, finger_.z);
        const float reach = policy_.fingerSpeed * GameApp::fixedFrameTime;
        const float length = glm::length(way);
        const glm::vec2 step = length <= reach ? way : way * (reach / length);
        finger_.x += step.x;
        finger_.z += step.y;
    }
    const glm::vec2 point(camera->worldToScreenPoint(finger_));
    if (!fingerDown_) {
        app_.engine().input().press(point);
        fingerDown_ = true;
    } else {
        app_.engine().input().pointerPosition = point;
    }
}

void Autoplayer::buy() {
    const device::CurrentDevice own(app_.device());
    const game::Cost raft = DataController::GetBoatUpgradeCost();
    const game::Cost net = DataController::GetCatchUpgradeCost();
    const bool raftCovered =
        buttonActive("boatUpgradeButton") && DataController::playerHasEnoughResource(raft);
    const bool netCovered = policy_.buy == BuyRule::Cheapest &&
                            buttonActive("catchUpgradeButton") &&
                            DataController::playerHasEnoughResource(net);
    const char* choice = nullptr;
    if (raftCovered && netCovered) {
        choice = total(raft) <= total(net) ? "boatUpgradeButton" : "catchUpgradeButton";
    } else if (raftCovered) {
        choice = "boatUpgradeButton";
    } else if (netCovered) {
        choice = "catchUpgradeButton";
    }
    if (choice != nullptr && click(choice)) {
        ++tally_.upgrades;
    }
}

// A damaged part is tapped where it stands on the raft; without the stock to mend it the
// repair panel opens, and the bot watches a break for it or closes the panel.
void Autoplayer::repair() {
    if (!policy_.repairAbove) {
        return;
    }
    const device::CurrentDevice own(app_.device());
    const float base = DataController::GetBaseCatchBonus();
    const float penalty = DataController::GetTotalCatchPenalty();
    if (base <= 0.0f || penalty <= 0.0f || penalty / base <= *policy_.repairAbove) {
        return;
    }
    engine::Camera* camera = app_.engine().mainCamera();
    if (camera == nullptr) {
        return;
    }
    for (engine::Behaviour* b : app_.engine().activeBehaviours()) {
        auto* part = dynamic_cast<game::RaftItemCollider*>(b);
        if (part == nullptr || DataController::GetRaftItemHealth(static_cast<int>(part->type)) >=
                                   DataController::intactHealth) {
            continue;
        }
        const auto* collider = part->sceneObject().getBehaviour<engine::Collider>();
        const glm::vec3 at = collider != nullptr ? collider->worldCenter()
                                                 : part->sceneObject().transform().position();
        const glm::vec2 point(camera->worldToScreenPoint(at));
        releaseFinger();
        const double before = stock();
        app_.engine().input().press(point);
        frame();
        app_.engine().input().release(point);
        frame();
        if (stock() < before) {
            ++tally_.repairs;
        } else if (policy_.watchesBreaks && click("repairAdButton")) {
            frames(breakWaitFrames / 3);
            ++tally_.repairs;
        }
        click("repairCloseButton");
        return;  // one part a glance
    }
}

void Autoplayer::atIsland() {
    if (!buttonActive("leaveIslandButton")) {
        return;
    }
    source_ = Source::Chests;
    click("chestButton");
    frames(framesPerSecond);
    source_ = Source::Catches;
    click("weaponButton");
    click("leaveIslandButton");
}

void Autoplayer::answerOffline() {
    int waited = 0;
    while (!buttonActive("offlineCloseButton") && waited < panelWaitFrames) {
        frame();
        ++waited;
    }
    if (!buttonActive("offlineCloseButton")) {
        return;  // away for less than a minute: no panel
    }
    source_ = Source::Offline;
    if (policy_.watchesBreaks && click("offlineAdButton")) {
        for (int i = 0; i < breakWaitFrames && buttonActive("adCloseButton"); ++i) {
            frame();
        }
        ++tally_.offlineTripled;
    }
    click("offlineCloseButton");
    frames(framesPerSecond);
    source_ = Source::Catches;
}

void Autoplayer::decide() {
    if (buttonActive("adCloseButton")) {
        if (!policy_.watchesBreaks) {
            click("adCloseButton");
        }
        return;  // a break covers the game: nothing else can be pressed
    }
    if (buttonActive(policy_.ratesGame ? "ratingYesButton" : "ratingNoButton")) {
        click(policy_.ratesGame ? "ratingYesButton" : "ratingNoButton");
    }
    atIsland();
    repair();
    buy();
}

// A visit is measured in frames played, the panels' clicks included, so it lasts its
// minutes whatever the bot pressed on the way.
void Autoplayer::visit() {
    ++visitNumber;
    const std::uint64_t start = framesPlayed_;
    const auto length =
        static_cast<std::uint64_t>(std::llround(policy_.visitMinutes * framesPerMinute));
    std::uint64_t nextMinute = start + framesPerMinute;
    app_.engine().setFocus(true);
    frame();
    answerOffline();
    while (framesPlayed_ - start < length && !app_.quitRequested()) {
        moveFinger();
        frame();
        if ((framesPlayed_ - start) % decideEveryFrames == 0) {
            decide();
        }
        if (framesPlayed_ >= nextMinute && onSample) {
            onSample(sample(Sample::Kind::Minute));
            nextMinute += framesPerMinute;
        }
    }
    releaseFinger();
    if (onSample) {
        onSample(sample(Sample::Kind::Visit));
    }
}

void Autoplayer::leave(double seconds) {
    releaseFinger();
    app_.engine().setFocus(false);
    app_.device().clock().advance(device::Clock::spanOf(seconds));
    gameSeconds_ += seconds;
}

Sample Autoplayer::sample(Sample::Kind kind) const {
    const device::CurrentDevice own(app_.device());
    Sample s = tally_;
    s.kind = kind;
    s.gameSeconds = gameSeconds_;
    s.day = day;
    s.visit = visitNumber;
    s.wood = DataController::wood;
    s.plastic = DataController::plastic;
    s.metal = DataController::metal;
    s.raftLevel = DataController::boatLevel;
    s.netLevel = DataController::catchLevel;
    s.weaponLevel = DataController::weaponLevel;
    s.catchBonus = DataController::GetCatchBonus();
    s.catchPenalty = DataController::GetTotalCatchPenalty();
    const game::Cost raft = DataController::GetBoatUpgradeCost();
    const game::Cost net = DataController::GetCatchUpgradeCost();
    s.raftPrice[0] = raft.wood;
    s.raftPrice[1] = raft.plastic;
    s.raftPrice[2] = raft.metal;
    s.netPrice[0] = net.wood;
    s.netPrice[1] = net.plastic;
    s.netPrice[2] = net.metal;
    s.attacksMet = DataController::sharkAttackCount - startAttacks_;
    s.islandsVisited = DataController::islandArrivalCount - startIslands_;
    return s;
}

// ---- The series file.

struct SeriesWriter::Handles {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
};

namespace {

constexpr const char* columns =
    "kind TEXT, game_seconds REAL, day INTEGER, visit INTEGER, wood REAL, plastic REAL, "
    "metal REAL, raft_level INTEGER, net_level INTEGER, weapon_level INTEGER, catch_bonus REAL, "
    "catch_penalty REAL, raft_price_wood REAL, raft_price_plastic REAL, raft_price_metal REAL, "
    "net_price_wood REAL, net_price_plastic REAL, net_price_metal REAL, income_catches REAL, "
    "income_chests REAL, income_kills REAL, income_offline REAL, spent REAL, offline_tripled "
    "INTEGER, "
    "attacks_met INTEGER, attacks_won INTEGER, islands_visited INTEGER, repairs INTEGER, "
    "upgrades INTEGER";
constexpr int columnCount = 29;

}  // namespace

std::optional<std::string> SeriesWriter::open(const std::filesystem::path& dir,
                                              std::string_view table) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        return error.message();
    }
    final_ = dir / "series.sqlite";
    temporary_ = dir / "series.sqlite.part";
    std::filesystem::remove(temporary_, error);
    // Other policies' tables in a finished file stay; this run's table is written afresh.
    if (std::filesystem::exists(final_, error)) {
        std::filesystem::copy_file(final_, temporary_, error);
        if (error) {
            return error.message();
        }
    }
    handles_ = new Handles;
    if (sqlite3_open(temporary_.c_str(), &handles_->db) != SQLITE_OK) {
        return std::string(sqlite3_errmsg(handles_->db));
    }
    const std::string name(table);
    const std::string setup = fmt::format(
        "PRAGMA journal_mode=OFF; DROP TABLE IF EXISTS \"{0}\"; CREATE TABLE \"{0}\" ({1}); "
        "BEGIN;",
        name, columns);
    char* message = nullptr;
    if (sqlite3_exec(handles_->db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message != nullptr ? message : "cannot create the table";
        sqlite3_free(message);
        return reason;
    }
    std::string marks = "?";
    for (int i = 1; i < columnCount; ++i) {
        marks += ",?";
    }
    const std::string insert = fmt::format("INSERT INTO \"{}\" VALUES ({})", name, marks);
    if (sqlite3_prepare_v2(handles_->db, insert.c_str(), -1, &handles_->insert, nullptr) !=
        SQLITE_OK) {
        return std::string(sqlite3_errmsg(handles_->db));
    }
    return std::nullopt;
}

void SeriesWriter::write(const Sample& s) {
    if (handles_ == nullptr || handles_->insert == nullptr || !error_.empty()) {
        return;
    }
    sqlite3_stmt* st = handles_->insert;
    int i = 0;
    auto real = [&](double value) { sqlite3_bind_double(st, ++i, value); };
    auto whole = [&](std::int64_t value) { sqlite3_bind_int64(st, ++i, value); };
    sqlite3_bind_text(st, ++i, s.kind == Sample::Kind::Minute ? "minute" : "visit", -1,
                      SQLITE_STATIC);
    real(s.gameSeconds);
    whole(s.day);
    whole(s.visit);
    real(s.wood);
    real(s.plastic);
    real(s.metal);
    whole(s.raftLevel);
    whole(s.netLevel);
    whole(s.weaponLevel);
    real(s.catchBonus);
    real(s.catchPenalty);
    for (double price : s.raftPrice) {
        real(price);
    }
    for (double price : s.netPrice) {
        real(price);
    }
    real(s.fromCatches);
    real(s.fromChests);
    real(s.fromKills);
    real(s.fromOffline);
    real(s.spent);
    whole(s.offlineTripled);
    whole(s.attacksMet);
    whole(s.attacksWon);
    whole(s.islandsVisited);
    whole(s.repairs);
    whole(s.upgrades);
    if (sqlite3_step(st) != SQLITE_DONE) {
        error_ = sqlite3_errmsg(handles_->db);
    }
    sqlite3_reset(st);
}

std::optional<std::string> SeriesWriter::finish() {
    if (handles_ == nullptr) {
        return "the series was never opened";
    }
    sqlite3_finalize(handles_->insert);
    handles_->insert = nullptr;
    if (error_.empty()) {
        char* message = nullptr;
        if (sqlite3_exec(handles_->db, "COMMIT;", nullptr, nullptr, &message) != SQLITE_OK) {
            error_ = message != nullptr ? message : "cannot commit";
            sqlite3_free(message);
        }
    }
    if (sqlite3_close(handles_->db) != SQLITE_OK && error_.empty()) {
        error_ = "cannot close the file";
    }
    delete handles_;
    handles_ = nullptr;
    if (!error_.empty()) {
        return error_;
    }
    std::error_code error;
    std::filesystem::rename(temporary_, final_, error);
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

void SeriesWriter::abandon() {
    if (handles_ != nullptr) {
        sqlite3_finalize(handles_->insert);
        sqlite3_close(handles_->db);
        delete handles_;
        handles_ = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

SeriesWriter::~SeriesWriter() {
    if (handles_ != nullptr) {
        sqlite3_finalize(handles_->insert);
        sqlite3_close(handles_->db);
        delete handles_;
    }
}

// ---- The run.

namespace {

// A scratch data directory that goes with the run, so an autoplay never writes into a
// player's save.
struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// The script's own exit code for a python3 without matplotlib; it has said so itself.
constexpr int chartsLibraryMissing = 3;

// Draws the charts and the page beside a finished series. Charts are a reading of the
// series, not part of it: whatever goes wrong here is one warning and the series stands.
void drawCharts(const std::filesystem::path& reportDir) {
    const char* override = std::getenv("RAFT_REPORT_SCRIPT");
    const std::string script =
        override != nullptr && *override != '\0' ? override : RAFT_REPORT_SCRIPT;
    std::error_code error;
    if (!std::filesystem::is_regular_file(script, error)) {
        spdlog::warn("charts skipped: no report script at '{}'", device::printable(script));
        return;
    }
    std::string python = "python3";
    std::string dir = reportDir.string();
    std::array<char*, 4> argv = {python.data(), const_cast<char*>(script.c_str()), dir.data(),
                                 nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "python3", nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        spdlog::warn("charts skipped: cannot run python3: {}", std::strerror(spawned));
        return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            spdlog::warn("charts skipped: lost the report script: {}", std::strerror(errno));
            return;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        spdlog::info("charts in {}", device::printable((reportDir / "index.html").string()));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        spdlog::warn("charts skipped: python3 is not installed");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != chartsLibraryMissing) {
        spdlog::warn("charts skipped: the report script failed ({})",
                     WIFEXITED(status) ? fmt::format("exit {}", WEXITSTATUS(status))
                                       : fmt::format("signal {}", WTERMSIG(status)));
    }
}

}  // namespace

int runAutoplay(const AutoplayRun& run) {
    SeriesWriter series;
    if (auto error = series.open(run.reportDir, run.policy.name)) {
        std::cerr << "raft: --report: cannot write '" << device::printable(run.reportDir.string())
                  << "': " << *error << "\n";
        return 2;
    }
    ScratchDir scratch;
    std::filesystem::path dataDir;
    if (run.dataDir) {
        dataDir = *run.dataDir;
    } else {
        char pattern[] = "/tmp/raft-autoplay-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::cerr << "raft: --autoplay: cannot make a scratch data directory\n";
            return 1;
        }
        dataDir = scratch.path = pattern;
    }
    std::unique_ptr<device::SaveStore> store;
    try {
        store = device::SaveStore::open(dataDir);
    } catch (const device::SaveRefused& refused) {
        spdlog::error("{}", refused.what());
        return 1;
    }
    Options kitOptions;
    kitOptions.headless = true;
    const std::string floatTag = run.tuning.text("tags.floatObject");
    GameApp app(std::move(store), *device::Culture::named("en-US"), run.seed,
                makeRunKits(kitOptions, dataDir, false), run.tuning);
    GameApp::FrameHooks hooks;
    hooks.quitRequested = [] { return stopSignalled(); };
    app.setFrameHooks(std::move(hooks));
    Autoplayer player(app, run.policy, floatTag);
    player.onSample = [&](const Sample& s) { series.write(s); };
    if (!player.start()) {
        std::cerr << "raft: --autoplay: the game did not reach its main scene\n";
        return 1;
    }
    const double daySeconds = 24.0 * 3600.0;
    const double spacing = daySeconds / run.policy.visitsPerDay;
    const double away = std::max(0.0, spacing - run.policy.visitMinutes * 60.0);
    for (int day = 0; day < run.days && !app.quitRequested(); ++day) {
        player.day = day;
        for (int v = 0; v < run.policy.visitsPerDay && !app.quitRequested(); ++v) {
            player.visit();
            player.leave(away);
        }
    }
    const bool saved = app.device().store().commit();
    if (app.quitRequested()) {
        // A stopped run's series is not the policy's: it is left unfinished, and removed.
        series.abandon();
        std::cerr << "raft: --autoplay: stopped before the last day; no series written\n";
        return 1;
    }
    if (auto error = series.finish()) {
        std::cerr << "raft: --report: cannot write '"
                  << device::printable((run.reportDir / "series.sqlite").string())
                  << "': " << *error << "\n";
        return 1;
    }
    if (!saved) {
        spdlog::error("the autoplay's save could not be committed");
        return 1;
    }
    spdlog::info("autoplay {}: {} days, {} visits; series in {}", run.policy.name, run.days,
                 player.visitNumber, device::printable((run.reportDir / "series.sqlite").string()));
    drawCharts(run.reportDir);
    return 0;
}

int runAutoplay(const Options& options) {
    AutoplayRun run;
    run.policy = *policyNamed(*options.autoplay);
    run.days = options.days.value_or(1);
    run.seed = options.seed.value_or(1);
    run.dataDir = options.dataDir;
    run.reportDir = *options.report;
    if (options.tuning) {
        for (const std::string& problem : tuning::readSheet(*options.tuning, run.tuning)) {
            spdlog::warn("{}", device::printable(problem));
        }
    }
    return runAutoplay(run);
}

}  // namespace raft::app
