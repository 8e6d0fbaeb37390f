/*
 * Simulates video ads by moving each placement from loading to ready to showing and, once its
 * video ends, back to loading. Calls such as Show change this state at once, but what listeners
 * hear is queued by Notify and delivered at the end of Tick. Tick also counts down the loads and
 * the running video, and one video at most is up at a time, named by showing_. Loading begins with
 * a successful Initialize, so that has to come before Show can succeed, unless SetReady supplies
 * the ready state after it.
 */
#include "engine/services/relay_ad_network.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr std::string_view kDefaultPlacement = "video";
}

LocalRelayAdNetwork::LocalRelayAdNetwork() {
    placements_.push_back({std::string(kDefaultPlacement)});
    placements_.push_back({"rewardedVideo"});
}

// The pointer stays valid because placements_ is filled in the constructor and not resized later.
// Unknown names give null.
LocalRelayAdNetwork::Placement* LocalRelayAdNetwork::Find(std::string_view placement) {
    if (placement.empty()) placement = kDefaultPlacement;
    for (auto& p : placements_) {
        if (p.id == placement) return &p;
    }
    return nullptr;
}

const LocalRelayAdNetwork::Placement* LocalRelayAdNetwork::Find(std::string_view placement) const {
    return const_cast<LocalRelayAdNetwork*>(this)->Find(placement);
}

// Listener calls are queued, each reaching the listeners registered when it is delivered.
template <class Fn>
void LocalRelayAdNetwork::Notify(Fn fn) {
    // The function is stored and runs later, so callers capture their strings by value.
    events_.push_back([this, fn] {
        auto listeners = listeners_;  // a listener may remove itself
        for (auto& [id, listener] : listeners) {
            // The copy keeps the loop valid while listeners come and go; this test against the
            // live list skips one that an earlier listener has just removed. One added meanwhile
            // first hears the next event.
            if (std::none_of(listeners_.begin(), listeners_.end(),
                             [id = id](const auto& l) { return l.first == id; })) {
                continue;
            }
            try {
                fn(listener);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in an ad network listener: ") + e.what());
            }
        }
    });
}

void LocalRelayAdNetwork::Initialize(std::string_view gameId) {
    // Both refusals leave initialized_ as it was, so a later call with good arguments can still
    // start the network.
    if (!supported_) {
        Notify([](const RelayAdListener& l) {
            if (l.onError) l.onError("The ad network is not supported on this device");
        });
        return;
    }
    if (gameId.empty()) {
        Notify([](const RelayAdListener& l) {
            if (l.onError) l.onError("No game identifier given");
        });
        return;
    }
    // A repeated call keeps the first game identifier and starts no new loads.
    if (initialized_) return;
    initialized_ = true;
    gameId_ = std::string(gameId);
    for (auto& p : placements_) StartLoading(p);
}

bool LocalRelayAdNetwork::IsReady(std::string_view placement) const {
    const Placement* p = Find(placement);
    return supported_ && initialized_ && p != nullptr && p->ready;
}

void LocalRelayAdNetwork::Show(std::string_view placement) {
    Placement* p = Find(placement);
    // Listeners get the resolved name, "video" for an empty argument; an unknown name is passed
    // back unchanged.
    std::string id = p != nullptr ? p->id : std::string(placement);
    // A busy screen fails the call but leaves the placement ready for another try. IsReady is
    // false for an unknown placement, so p is not null below.
    if (!IsReady(placement) || !showing_.empty()) {
        Notify([id](const RelayAdListener& l) {
            if (l.onFinish) l.onFinish(id, RelayShowResult::Failed);
        });
        return;
    }
    // One load pays for one showing; EndVideo starts the next load.
    p->ready = false;
    ++p->timesShown;
    showing_ = id;
    showLeft_ = showSeconds_;
    Notify([id](const RelayAdListener& l) {
        if (l.onStart) l.onStart(id);
    });
}

int LocalRelayAdNetwork::AddListener(RelayAdListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void LocalRelayAdNetwork::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void LocalRelayAdNetwork::SetFill(std::string_view placement, bool fills) {
    // Tick reads this flag when a countdown ends, so a load already under way is affected too.
    if (Placement* p = Find(placement)) p->fills = fills;
}

void LocalRelayAdNetwork::SetReady(std::string_view placement, bool ready) {
    if (Placement* p = Find(placement)) {
        p->ready = ready;
        // Ends a running load, so its countdown cannot overwrite the state set here.
        p->loading = false;
    }
}

int LocalRelayAdNetwork::timesShown(std::string_view placement) const {
    const Placement* p = Find(placement);
    return p != nullptr ? p->timesShown : 0;
}

void LocalRelayAdNetwork::StartLoading(Placement& p) {
    // A load in progress keeps its remaining time instead of starting over.
    if (p.ready || p.loading) return;
    p.loading = true;
    p.loadLeft = loadSeconds_;
}

void LocalRelayAdNetwork::CompleteVideo() {
    EndVideo(RelayShowResult::Finished);
}
void LocalRelayAdNetwork::SkipVideo() {
    EndVideo(RelayShowResult::Skipped);
}

void LocalRelayAdNetwork::EndVideo(RelayShowResult result) {
    if (showing_.empty()) return;
    // Clearing showing_ first makes a second end call a no-op, so each video reports one finish.
    std::string id = std::exchange(showing_, {});
    Notify([id, result](const RelayAdListener& l) {
        if (l.onFinish) l.onFinish(id, result);
    });
    if (Placement* p = Find(id)) StartLoading(*p);
}

void LocalRelayAdNetwork::Tick(double realSeconds) {
    // Loads are counted before the video, so a reload started by EndVideo below begins its
    // countdown on the next tick.
    for (auto& p : placements_) {
        if (!p.loading) continue;
        p.loadLeft -= realSeconds;
        if (p.loadLeft > 0) continue;
        p.loading = false;
        if (!p.fills) {
            std::string id = p.id;
            Notify([id](const RelayAdListener& l) {
                if (l.onError) l.onError("No fill for placement " + id);
            });
            continue;
        }
        p.ready = true;
        std::string id = p.id;
        Notify([id](const RelayAdListener& l) {
            if (l.onReady) l.onReady(id);
        });
    }
    if (!showing_.empty() && showSeconds_ >= 0) {
        showLeft_ -= realSeconds;
        if (showLeft_ <= 0) EndVideo(RelayShowResult::Finished);
    }
    // Events queued above go out in this same call. Listeners that call Show or similar add to
    // events_, not to the vector being walked, and those events arrive on the next tick.
    delivering_.swap(events_);
    for (auto& event : delivering_) event();
    delivering_.clear();
}

}  // namespace engine
