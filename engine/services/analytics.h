#pragma once
// The analytics SDK: design events (an identifier, optionally with a value) recorded after the
// SDK has been initialised.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/date_time.h"

namespace engine {

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void Initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual void NewDesignEvent(std::string_view eventId) = 0;
    virtual void NewDesignEvent(std::string_view eventId, float value) = 0;
};

// Records each event as one JSON line in "analytics.jsonl" in the data directory:
//   {"category":"design","event_id":"GameStart","session":1,"time":"2024-05-10T12:00:00","value":24.0}
// Events sent before Initialize, or with an empty identifier, are dropped with a warning, as the
// real SDK drops them.
class LocalAnalytics final : public Analytics {
  public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit LocalAnalytics(std::function<DateTime()> now);

    void Initialize() override;
    bool isInitialized() const override { return initialized_; }
    void NewDesignEvent(std::string_view eventId) override;
    void NewDesignEvent(std::string_view eventId, float value) override;

    std::filesystem::path filePath() const;
    int eventsWritten() const { return written_; }

  private:
    void Record(std::string_view eventId, const float* value);

    std::function<DateTime()> now_;
    bool initialized_ = false;
    int session_ = 0;
    int written_ = 0;
};

}  // namespace engine
