/*
 * Keeps the process-wide state behind Application's static calls: the data directory, the quit
 * flag, the opened addresses, the sleep time-out and the life-cycle listeners. It all sits in one
 * AppState reached through State(), with no lock, so the calls belong on one thread. The data
 * directory is resolved on first use and then remembered until it is set or reset. Quit goes out
 * through Announce, the same path that other code uses for its own events.
 */
#include "engine/core/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

struct AppState {
    std::filesystem::path dataPath;
    bool dataPathKnown = false;
    bool quit = false;
    bool launchUrls = false;
    bool headless = true;
    int sleepTimeout = -2;  // the system setting
    std::vector<std::string> urls;
    std::vector<std::pair<int, std::function<void(AppEvent)>>> listeners;
    int nextListener = 1;
};

// The function-local static is built on the first call, so code that runs during static
// initialisation can already use it.
AppState& State() {
    static AppState state;
    return state;
}

// A variable that is unset and one that is set but empty both come back as an empty string, so
// ResolveDataDirectory skips either one.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::filesystem::path Application::ResolveDataDirectory(const std::string& explicitDir) {
    if (!explicitDir.empty()) return explicitDir;
    if (std::string d = Env("SCRAPLINE_DATA_DIR"); !d.empty()) return d;
    if (std::string x = Env("XDG_DATA_HOME"); !x.empty())
        return std::filesystem::path(x) / "scrapline";
    std::string home = Env("HOME");
    if (home.empty()) home = ".";
    return std::filesystem::path(home) / ".local" / "share" / "scrapline";
}

std::string Application::DataDirectoryProblem(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return {};
    return std::filesystem::exists(dir, ec) ? "is not a directory" : "cannot be created";
}

// Returns a reference into the shared state: a later SetPersistentDataPath changes what a holder
// of it sees. Copy the path to keep it.
const std::filesystem::path& Application::persistentDataPath() {
    AppState& s = State();
    if (!s.dataPathKnown) {
        s.dataPath = ResolveDataDirectory("");
        s.dataPathKnown = true;
    }
    // Runs on every call, so a directory deleted in the meantime comes back. A failure is not
    // reported here; DataDirectoryProblem can name the reason.
    std::error_code ec;
    std::filesystem::create_directories(s.dataPath, ec);
    return s.dataPath;
}

void Application::SetPersistentDataPath(const std::filesystem::path& path) {
    State().dataPath = path;
    State().dataPathKnown = true;
}

void Application::ResetPersistentDataPath() {
    State().dataPathKnown = false;
}

void Application::Quit() {
    if (!State().quit) {
        // Set before announcing, so a listener that calls Quit again neither recurses nor
        // announces twice.
        State().quit = true;
        Announce(AppEvent::Quitting);
    }
}

bool Application::QuitRequested() {
    return State().quit;
}
void Application::ClearQuitRequest() {
    State().quit = false;
}

bool Application::IsOpenableUrl(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://", "market://", "itms-apps://"}) {
        if (url.substr(0, scheme.size()) == scheme && url.size() > scheme.size()) {
            // No control characters: the address goes to another program as one argument.
            return std::none_of(url.begin(), url.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        }
    }
    return false;
}

void Application::OpenURL(std::string_view url) {
    AppState& s = State();
    if (!IsOpenableUrl(url)) {
        Log::Warning("OpenURL refused: " + std::string(url));
        return;
    }
    s.urls.emplace_back(url);
    if (!s.launchUrls) return;
    std::string arg(url);
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("OpenURL: xdg-open could not be started");
        return;
    }
    // Reap it without blocking the frame; the opener exits quickly.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
}

const std::vector<std::string>& Application::OpenedUrls() {
    return State().urls;
}
void Application::SetUrlLaunching(bool launch) {
    State().launchUrls = launch;
}

int Application::sleepTimeout() {
    return State().sleepTimeout;
}
void Application::SetSleepTimeout(int seconds) {
    State().sleepTimeout = seconds;
}

int Application::AddListener(std::function<void(AppEvent)> listener) {
    AppState& s = State();
    // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove
    // a newer listener.
    int id = s.nextListener++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Application::RemoveListener(int id) {
    auto& l = State().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.first == id; }), l.end());
}

void Application::Announce(AppEvent event) {
    // Because this is a copy, a listener removed during the round is still called in it, and one
    // added during the round waits for the next event.
    auto listeners = State().listeners;  // a listener may remove itself
    for (auto& [id, fn] : listeners) fn(event);
}

bool Application::isHeadless() {
    return State().headless;
}
void Application::SetHeadless(bool headless) {
    State().headless = headless;
}

}  // namespace engine
