#pragma once
// The leaderboard service: its companion app, activation, authentication of the local player and
// score posting. Authentication and posting finish later and report success to a callback.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Leaderboard {
  public:
    virtual ~Leaderboard() = default;
    virtual bool isCompanionAppInstalled() const = 0;
    virtual void Activate() = 0;
    virtual bool isActivated() const = 0;
    // Signs the local player in; `done` gets whether it worked.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    // Posts a score to a leaderboard; fails while the player is not authenticated.
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId,
                             std::function<void(bool)> done) = 0;
};

struct LeaderboardEntry {
    std::string player;
    std::int64_t score = 0;
};

// The service on this machine. Scores go to the local table "leaderboard.json" in the data
// directory: per leaderboard identifier, each player's best score, best first.
class LocalLeaderboard final : public Leaderboard {
  public:
    static constexpr const char* kFileName = "leaderboard.json";

    bool isCompanionAppInstalled() const override { return companionInstalled_; }
    void Activate() override { activated_ = true; }
    bool isActivated() const override { return activated_; }
    void Authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void ReportScore(std::int64_t score, std::string_view leaderboardId,
                     std::function<void(bool)> done) override;

    // ---- configuration ----
    void SetCompanionAppInstalled(bool installed) { companionInstalled_ = installed; }
    void SetSignInSucceeds(bool succeeds) { signInSucceeds_ = succeeds; }
    void SetSeconds(double seconds) { seconds_ = seconds; }
    void SetPlayerName(std::string name) { playerName_ = std::move(name); }
    void SignOut() { authenticated_ = false; }

    // ---- the local table ----
    std::filesystem::path filePath() const;
    // Best first; empty when the board has no scores or the table cannot be read.
    std::vector<LeaderboardEntry> Table(std::string_view leaderboardId) const;
    int authenticationAttempts() const { return attempts_; }

    void Tick(double realSeconds);

  private:
    bool WriteScore(std::int64_t score, const std::string& leaderboardId);

    struct Pending {
        double left;
        std::function<void()> finish;
    };
    std::vector<Pending> pending_;
    bool companionInstalled_ = true;
    bool signInSucceeds_ = true;
    bool activated_ = false;
    bool authenticated_ = false;
    double seconds_ = 0.3;
    std::string playerName_ = "Player";
    int attempts_ = 0;
};

}  // namespace engine
