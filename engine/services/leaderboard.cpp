/*
 * Runs sign-in and score posting as delayed jobs and keeps the scores on disk as a JSON object
 * with one array of entries per leaderboard identifier. Authenticate and ReportScore settle at the
 * call whether the request may succeed and queue a closure in pending_. Tick counts the closures
 * down and runs those due, so no callback fires inside the requesting call. The table is read from
 * disk for each write or query, so no copy of it stays in memory.
 */
#include "engine/services/leaderboard.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/services/atomic_file.h"

namespace engine {
namespace {

// An empty callback is allowed. A std::exception from a callback stops here, so the other jobs due
// in the same Tick still run.
void Call(const std::function<void(bool)>& done, bool ok) {
    if (!done) return;
    try {
        done(ok);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a leaderboard callback: ") + e.what());
    }
}

// The stored table, or an empty one when the file is missing or unreadable.
nlohmann::json LoadTable(const std::filesystem::path& path) {
    auto text = ReadFileContents(path);
    if (!text) return nlohmann::json::object();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    auto table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        Log::Warning("Leaderboard: " + path.string() + " is not a score table; starting anew");
        return nlohmann::json::object();
    }
    return table;
}

// Hand-edited tables may hold anything: odd entries count as score 0 and no name.
std::int64_t ScoreOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return 0;
    auto it = entry.find("score");
    // A fraction such as 12.5 is not an integer and also counts as 0.
    return it != entry.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

std::string PlayerOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return {};
    auto it = entry.find("player");
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::filesystem::path LocalLeaderboard::filePath() const {
    return Application::persistentDataPath() / kFileName;
}

void LocalLeaderboard::Authenticate(std::function<void(bool)> done) {
    ++attempts_;
    if (authenticated_) {
        // Zero delay still means the next Tick, so callers get their answer asynchronously even
        // when already signed in.
        pending_.push_back({0, [done] { Call(done, true); }});
        return;
    }
    // Fixed now: activating during the delay does not rescue this attempt.
    bool ok = activated_ && signInSucceeds_;
    pending_.push_back({seconds_, [this, done, ok] {
                            authenticated_ = ok;
                            Call(done, ok);
                        }});
}

void LocalLeaderboard::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                   std::function<void(bool)> done) {
    // Sign-in must have completed before the call; finishing it during the posting delay is too
    // late. The identifier is copied because the view may not outlive the call.
    bool ok = authenticated_ && !leaderboardId.empty();
    std::string id(leaderboardId);
    pending_.push_back(
        {seconds_, [this, done, ok, score, id] { Call(done, ok && WriteScore(score, id)); }});
}

bool LocalLeaderboard::WriteScore(std::int64_t score, const std::string& leaderboardId) {
    nlohmann::json table = LoadTable(filePath());
    // Indexing adds a null for an unknown board, which the next line turns into an empty array.
    nlohmann::json& board = table[leaderboardId];
    if (!board.is_array()) board = nlohmann::json::array();
    bool found = false;
    for (auto& entry : board) {
        if (entry.is_object() && PlayerOf(entry) == playerName_) {
            found = true;
            // Keeps the best: with 50 stored, posting 40 changes nothing and 70 replaces it.
            if (ScoreOf(entry) < score) entry["score"] = score;
        }
    }
    if (!found) board.push_back({{"player", playerName_}, {"score", score}});
    // Stable, so a newcomer appended at the end ranks below those with an equal score.
    std::stable_sort(
        board.begin(), board.end(),
        [](const nlohmann::json& a, const nlohmann::json& b) { return ScoreOf(a) > ScoreOf(b); });
    // The replace handler substitutes invalid UTF-8 in names; the default handler would throw.
    std::string text = table.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return ReplaceFileContents(filePath(), text);
}

std::vector<LeaderboardEntry> LocalLeaderboard::Table(std::string_view leaderboardId) const {
    std::vector<LeaderboardEntry> out;
    nlohmann::json table = LoadTable(filePath());
    auto it = table.find(std::string(leaderboardId));
    if (it == table.end() || !it->is_array()) return out;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        out.push_back({PlayerOf(entry), ScoreOf(entry)});
    }
    return out;
}

void LocalLeaderboard::Tick(double realSeconds) {
    if (pending_.empty()) return;
    // Due jobs leave pending_ before they run, because a callback may queue another request and so
    // change the vector. With 0.3 seconds and ticks of 0.2, left goes 0.1, then -0.1, and the job
    // runs on the second tick.
    std::vector<std::function<void()>> due;
    for (auto& p : pending_) {
        p.left -= realSeconds;
        if (p.left <= 0) due.push_back(std::move(p.finish));
    }
    std::erase_if(pending_, [](const Pending& p) { return p.left <= 0; });
    for (auto& finish : due) finish();
}

}  // namespace engine
