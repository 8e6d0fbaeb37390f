#pragma once
// The windowed run's log on disk: every engine log line goes to "scrapline.log" in the data
// directory as it is written; the previous run's file is kept as "scrapline.previous.log".

#include <filesystem>
#include <fstream>

namespace app {

inline constexpr const char* kSessionLogFile = "scrapline.log";
inline constexpr const char* kPreviousSessionLogFile = "scrapline.previous.log";

class SessionLog {
  public:
    explicit SessionLog(const std::filesystem::path& dataDir);
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    bool open() const { return file_.is_open(); }

  private:
    std::ofstream file_;
    int sink_ = 0;
};

// Where F12 saves: "screenshots/scrapline-YYYYMMDD-HHMMSS-mmm.png" in the data directory, in
// local time (the folder is made when missing).
std::filesystem::path NewScreenshotPath(const std::filesystem::path& dataDir);

}  // namespace app
