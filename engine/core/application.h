#pragma once
// Process-wide facts and requests: where the data lives, quitting, opening addresses,
// the screen's sleep time-out, and the life-cycle moments when files must be made durable.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AppEvent { Quitting, Backgrounded, SceneChanging };

class Application {
  public:
    // The persistent-data directory: the explicit one if set, else $SCRAPLINE_DATA_DIR, else
    // $XDG_DATA_HOME/scrapline, else ~/.local/share/scrapline. Created when missing.
    static const std::filesystem::path& persistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);
    // Forgets the resolved directory so the next call resolves it again.
    static void ResetPersistentDataPath();
    static std::filesystem::path ResolveDataDirectory(const std::string& explicitDir);
    // Why `dir` cannot serve as the data directory: "is not a directory" when something else
    // stands there, "cannot be created" when nothing does; empty when it is a directory.
    static std::string DataDirectoryProblem(const std::filesystem::path& dir);

    // Asks the program to end after the current frame; announces Quitting to listeners.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();

    // Opens an address with the platform's opener (xdg-open, started without a shell) when
    // launching is on; always records it so tests and the headless runner can see it.
    static void OpenURL(std::string_view url);
    static const std::vector<std::string>& OpenedUrls();
    static void SetUrlLaunching(bool launch);
    // Only http, https and market/store schemes may be opened.
    static bool IsOpenableUrl(std::string_view url);

    // Screen sleep time-out in seconds; -1 means never sleep.
    static int sleepTimeout();
    static void SetSleepTimeout(int seconds);

    // Life-cycle listeners (the preference file syncs itself to disk on these).
    static int AddListener(std::function<void(AppEvent)> listener);
    static void RemoveListener(int id);
    static void Announce(AppEvent event);

    static bool isHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace engine
