/*
 * Sends design events to the local analytics sink and reads the resulting file back from the data
 * directory, one JSON object per line. The sink must be initialised before it accepts events; each
 * accepted event is in the file by the time the call returns, so the tests read without stepping
 * frames. The clock is fixed to make timestamps predictable.
 */
#include "engine/services/analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/service_hub.h"
#include "support/engine_fixture.h"

namespace {

class AnalyticsTest : public testing_support::EngineTest {
  protected:
    AnalyticsTest() {
        engine::Services().localClock().SetFixed(*engine::DateTime::Make(2024, 5, 10, 12, 30));
    }
    engine::LocalAnalytics& sink() { return engine::Services().localAnalytics(); }
    // Splits on newlines without parsing, so a raw line break inside an event would show up as an
    // extra line. A missing file gives an empty list.
    std::vector<std::string> Lines() {
        std::ifstream in(dataDir() / "analytics.jsonl", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(AnalyticsTest, DesignEventsAreAppendedAsJsonLinesInTheDataDirectory) {
    sink().Initialize();
    sink().NewDesignEvent("GameStart", 24.0f);
    sink().NewDesignEvent("Menu:Opened");
    sink().NewDesignEvent("Level:Time", 0.1f);
    EXPECT_EQ(sink().filePath(), dataDir() / "analytics.jsonl");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["category"], "design");
    EXPECT_EQ(first["event_id"], "GameStart");
    EXPECT_EQ(first["value"], 24.0);
    EXPECT_EQ(first["time"], "2024-05-10T12:30:00");
    EXPECT_GE(first["session"].get<int>(), 1);
    // An event sent without a value leaves the key out instead of writing zero or null.
    EXPECT_FALSE(nlohmann::json::parse(lines[1]).contains("value"));
    // Checks the raw text because parsing would hide the difference: 0.1f widened to double prints
    // as 0.10000000149011612. The closing brace also pins value as the last key.
    EXPECT_NE(lines[2].find("\"value\":0.1}"), std::string::npos) << lines[2];
    EXPECT_EQ(sink().eventsWritten(), 3);
}

TEST_F(AnalyticsTest, EventsBeforeStartingOrWithoutAnIdAreDropped) {
    sink().NewDesignEvent("Early", 1.0f);
    sink().Initialize();
    sink().NewDesignEvent("");
    // Neither event leaves a line: the first came before Initialize and the second has no
    // identifier. Both are logged instead of throwing.
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(engine::Log::Contains("not initialised"));
    EXPECT_TRUE(engine::Log::Contains("identifier is empty"));
}

TEST_F(AnalyticsTest, PlayerTextStaysOneValidLine) {
    sink().Initialize();
    const std::string names[] = {"Bob \"the\" Builder", "two\nlines", "bad \xff\xfe bytes",
                                 "{\"event_id\":\"forged\"}"};
    for (const auto& name : names) sink().NewDesignEvent(name, 30.0f);
    // JSON has no way to write NaN, so the value has to come out as null for the line to stay
    // parseable.
    sink().NewDesignEvent("NotANumber", std::numeric_limits<float>::quiet_NaN());
    auto lines = Lines();
    // Five events must give five lines, although one name contains a newline; it has to be
    // escaped, not written raw.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event_id"], names[0]);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["event_id"], names[1]);
    // The invalid UTF-8 bytes cannot survive unchanged in JSON, so only validity is checked. The
    // last argument makes parse return a discarded value rather than throw.
    EXPECT_FALSE(nlohmann::json::parse(lines[2], nullptr, false).is_discarded());
    EXPECT_EQ(nlohmann::json::parse(lines[3])["event_id"], names[3]);
    EXPECT_TRUE(nlohmann::json::parse(lines[4])["value"].is_null());
}

TEST_F(AnalyticsTest, EarlierEventsAreKeptAndATornLastLineIsClosed) {
    {
        std::ofstream old(dataDir() / "analytics.jsonl", std::ios::binary);
        // The second record has neither closing quote nor newline, as after a write that was cut
        // short.
        old << "{\"event_id\":\"Old\"}\n{\"event_id\":\"Torn";
    }
    sink().Initialize();
    sink().NewDesignEvent("New");
    auto lines = Lines();
    // Old, the torn record and New make three lines. Without a newline after the torn record, New
    // would be glued to it and both would be unreadable.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "{\"event_id\":\"Old\"}");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event_id"], "New");
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        EXPECT_EQ(entry.path().filename(), "analytics.jsonl");  // no temporary file left
    }
}

}  // namespace
