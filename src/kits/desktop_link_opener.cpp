/*
 * Decides whether a link may be handed on and, in a windowed run, starts xdg-open on it without
 * waiting. Both openers pass the link through the same check before they do anything with it. The
 * desktop opener keeps the process ids it started, and each new link first collects those that
 * have ended.
 */
#include "kits/desktop_link_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include <spdlog/spdlog.h>

#include "compat/spawn.hpp"

extern char** environ;

namespace raft::kits {

namespace {

constexpr std::array<std::string_view, 2> allowedSchemes = {"market:", "https:"};

// The casts matter: tolower is undefined for a negative char, which a byte past 0x7F can be.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Refusals show the link's start only: a broken setting can be any length.
std::string shown(std::string_view url) {
    constexpr std::size_t most = 80;
    std::string text(url.substr(0, most));
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); }, '?');
    // A link of 80 characters is shown whole; one of 81 shows its first 80 and three dots.
    return url.size() > most ? text + "..." : text;
}

}  // namespace

bool refuseUnlessAllowed(std::string_view url) {
    if (isAllowedLink(url)) {
        return true;
    }
    spdlog::warn("link not opened: '{}' is not a plain market: or https: link", shown(url));
    return false;
}

// An empty link is refused by the scheme test, although it would pass the character test.
bool isAllowedLink(std::string_view url) {
    const bool knownScheme =
        std::any_of(allowedSchemes.begin(), allowedSchemes.end(),
                    [url](std::string_view s) { return startsWithNoCase(url, s); });
    // Printable ASCII only: anything else goes percent-encoded, so a no-break space or a
    // right-to-left mark cannot make a link read as something it is not.
    const bool plain = std::all_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Lets through 0x21 to 0x7E, so the space, the control characters and DEL fall outside.
        return byte > 0x20 && byte < 0x7F;
    });
    return knownScheme && plain;
}

// One pass without blocking: an opener still at work is left running, not waited for.
DesktopLinkOpener::~DesktopLinkOpener() {
    reapFinished();
}

void DesktopLinkOpener::reapFinished() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        // WNOHANG returns 0 at once while the opener still runs, and its id stays in the list for
        // a later pass.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            return false;
        }
        if (done == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            // Here -1 stands for an opener that ended without an exit status, as when a signal
            // killed it.
            spdlog::warn("xdg-open could not open the link (exit status {})",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        // Reaped, or not ours to wait for any more.
        return true;
    });
}

bool DesktopLinkOpener::open(std::string_view url) {
    reapFinished();
    if (!refuseUnlessAllowed(url)) {
        return false;
    }
    std::string program = "xdg-open";
    // A copy, because argv needs writable, null-terminated text and a string_view promises
    // neither.
    std::string argument(url);
    std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = compat::spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        spdlog::warn("link not opened: xdg-open could not be started ({})", std::strerror(error));
        return false;
    }
    // Kept until it is reaped; an ended child nobody waits for would stay as a zombie while the
    // game runs.
    running_.push_back(pid);
    spdlog::info("link handed to the desktop: {}", argument);
    // True means only that xdg-open was started. Its own failure shows up as a warning at a later
    // reap.
    return true;
}

bool LoggingLinkOpener::open(std::string_view url) {
    if (!refuseUnlessAllowed(url)) {
        return false;
    }
    spdlog::info("link to open (headless, not opened): {}", url);
    return true;
}

std::unique_ptr<LinkOpener> makeLinkOpener(bool window) {
    if (window) {
        return std::make_unique<DesktopLinkOpener>();
    }
    return std::make_unique<LoggingLinkOpener>();
}

}  // namespace raft::kits
