#pragma once
// The second ad network: full-screen video placements, one of them the default, and listeners
// told when a placement is ready, starts, finishes (with how it ended) or fails. Like the ad SDK,
// it answers on the main thread after the call, never inside it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class RelayShowResult { Failed, Skipped, Finished };

struct RelayAdListener {
    std::function<void(const std::string& placement)> onReady;
    std::function<void(const std::string& placement)> onStart;
    std::function<void(const std::string& placement, RelayShowResult result)> onFinish;
    std::function<void(const std::string& message)> onError;
};

class RelayAdNetwork {
  public:
    virtual ~RelayAdNetwork() = default;
    // Whether the network runs on this device at all.
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    // Starts the network for the game with this identifier; placements then start loading.
    virtual void Initialize(std::string_view gameId) = 0;
    // An empty placement means the network's default placement.
    virtual bool IsReady(std::string_view placement = {}) const = 0;
    virtual void Show(std::string_view placement = {}) = 0;
    // Returns an id for RemoveListener; ids are never 0.
    virtual int AddListener(RelayAdListener listener) = 0;
    virtual void RemoveListener(int id) = 0;
};

// The network as it runs on this machine: house videos for the placements "video" (the default)
// and "rewardedVideo".
class LocalRelayAdNetwork final : public RelayAdNetwork {
  public:
    LocalRelayAdNetwork();

    bool isSupported() const override { return supported_; }
    bool isInitialized() const override { return initialized_; }
    void Initialize(std::string_view gameId) override;
    bool IsReady(std::string_view placement = {}) const override;
    void Show(std::string_view placement = {}) override;
    int AddListener(RelayAdListener listener) override;
    void RemoveListener(int id) override;

    // ---- configuration (tests, the program) ----
    void SetSupported(bool supported) { supported_ = supported; }
    // Whether a placement's loads from now on succeed (the default) or fail.
    void SetFill(std::string_view placement, bool fills);
    // Makes a placement ready (or not) at once, whatever its loading state.
    void SetReady(std::string_view placement, bool ready);
    void SetLoadSeconds(double seconds) { loadSeconds_ = seconds; }
    // Negative: the video stays up until CompleteVideo or SkipVideo.
    void SetShowSeconds(double seconds) { showSeconds_ = seconds; }

    // ---- what is on screen ----
    const std::string& showingPlacement() const { return showing_; }
    void CompleteVideo();
    void SkipVideo();

    const std::string& gameId() const { return gameId_; }
    int timesShown(std::string_view placement) const;
    std::size_t listenerCount() const { return listeners_.size(); }

    void Tick(double realSeconds);

  private:
    struct Placement {
        std::string id;
        bool ready = false;
        bool loading = false;
        double loadLeft = 0;
        bool fills = true;
        int timesShown = 0;
    };
    Placement* Find(std::string_view placement);
    const Placement* Find(std::string_view placement) const;
    void StartLoading(Placement& p);
    void EndVideo(RelayShowResult result);
    template <class Fn>
    void Notify(Fn fn);

    std::vector<Placement> placements_;
    std::vector<std::pair<int, RelayAdListener>> listeners_;
    std::vector<std::function<void()>> events_;
    std::vector<std::function<void()>> delivering_;
    int nextListener_ = 1;
    bool supported_ = true;
    bool initialized_ = false;
    std::string gameId_;
    double loadSeconds_ = 0.5;
    double showSeconds_ = 5.0;
    std::string showing_;
    double showLeft_ = 0;
};

}  // namespace engine
