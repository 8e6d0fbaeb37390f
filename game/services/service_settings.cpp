/*
 * Loads the links, leaderboard texts and analytics event name from a JSON file over built-in
 * defaults. Current() reads the shipped file on first use, going through FromFile and FromText,
 * and then serves the same object to the whole game. A bad file, section or entry costs only
 * itself: it is logged, and the built-in value stays. OpenLink is the separate last step that
 * opens a configured address.
 */
#include "game/services/service_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/scenes/asset_directory.h"

namespace game {
namespace {

using nlohmann::json;

// Address entries get an extra check that the platform can open them; Text entries accept any
// string.
enum class Entry { Text, Address };

// Ties a JSON key to the string it fills. The pointer leads into the settings object being built,
// so a Field must not outlive it.
struct Field {
    const char* key;
    std::string* value;
    Entry entry;
};

// Reads the entries of one section that the file has; the rest keep their values.
void ReadSection(const json& section, const std::string& where, std::initializer_list<Field> fields,
                 const std::string& file) {
    if (!section.is_object()) {
        engine::Log::Warning("Service settings " + file + ": \"" + where +
                             "\" is not an object; its built-in values are used");
        return;
    }
    // Walks the file's entries and not the known fields, so that a misspelled key is reported. A
    // missing key passes silently and keeps its default.
    for (const auto& item : section.items()) {
        const Field* field = nullptr;
        for (const Field& f : fields) {
            if (item.key() == f.key) field = &f;
        }
        if (field == nullptr) {
            engine::Log::Warning("Service settings " + file + ": unknown entry \"" + where + "." +
                                 item.key() + "\" ignored");
            continue;
        }
        const std::string name = where + "." + item.key();
        // With "rateUs": 5 this warns about "links.rateUs" and moves on; the other links are still
        // read.
        if (!item.value().is_string()) {
            engine::Log::Warning("Service settings " + file + ": \"" + name +
                                 "\" is not a text; the built-in value is used");
            continue;
        }
        std::string value = item.value().get<std::string>();
        // An empty address is accepted without the check and replaces the built-in one; OpenLink
        // then does nothing for it.
        if (field->entry == Entry::Address && !value.empty() &&
            !engine::Application::IsOpenableUrl(value)) {
            engine::Log::Warning("Service settings " + file + ": \"" + name +
                                 "\" is not a web or store address; the built-in value is used");
            continue;
        }
        *field->value = std::move(value);
    }
}

}  // namespace

ServiceSettings& ServiceSettings::Current() {
    // The local static loads the file once, on the first call, so later edits to the file aren't
    // seen. Callers share one object that can be changed.
    static ServiceSettings settings = FromFile(ShippedFile());
    return settings;
}

void ServiceSettings::Reset() {
    // Goes back to the built-in values and does not read the file again. The object is assigned in
    // place, so references from Current() stay valid and see the change.
    Current() = ServiceSettings{};
}

std::filesystem::path ServiceSettings::ShippedFile() {
    return AssetDirectory() / "config" / "services.json";
}

// A file that can't be opened yields the built-in settings and a warning, not an error for the
// caller.
ServiceSettings ServiceSettings::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Warning("Service settings not found: " + file.string() +
                             "; the built-in values are used");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return FromText(text.str(), file.string());
}

ServiceSettings ServiceSettings::FromText(const std::string& text, const std::string& file) {
    ServiceSettings s;
    // The false argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next line tests. Valid JSON that isn't an object, such as a list, is refused as
    // well.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning("Service settings " + file +
                             " is not a JSON object; the built-in values are used");
        return s;
    }
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (key == "links") {
            StoreLinks& l = s.links;
            ReadSection(item.value(), key,
                        {{"rateUs", &l.rateUs, Entry::Address},
                         {"moreGames", &l.moreGames, Entry::Address},
                         {"shootingGame", &l.shootingGame, Entry::Address},
                         {"veloraGame", &l.veloraGame, Entry::Address},
                         {"privacyPolicy", &l.privacyPolicy, Entry::Address},
                         {"crossPromoOne", &l.crossPromoOne, Entry::Address},
                         {"crossPromoTwo", &l.crossPromoTwo, Entry::Address}},
                        file);
        } else if (key == "leaderboard") {
            LeaderboardSettings& b = s.leaderboard;
            ReadSection(item.value(), key,
                        {{"leaderboardId", &b.leaderboardId, Entry::Text},
                         {"companionAppStoreUrl", &b.companionAppStoreUrl, Entry::Address},
                         {"installTitle", &b.installTitle, Entry::Text},
                         {"installMessage", &b.installMessage, Entry::Text},
                         {"installYes", &b.installYes, Entry::Text},
                         {"installNo", &b.installNo, Entry::Text}},
                        file);
        } else if (key == "analyticsStartupEvent") {
            if (item.value().is_string()) {
                s.analyticsStartupEvent = item.value().get<std::string>();
            } else {
                engine::Log::Warning("Service settings " + file +
                                     ": \"analyticsStartupEvent\" is not a text; the built-in "
                                     "value is used");
            }
        } else if (key != "comment") {
            // A top-level "comment" entry is passed over without a warning. Inside a section the
            // same key would be reported as unknown.
            engine::Log::Warning("Service settings " + file + ": unknown entry \"" + key +
                                 "\" ignored");
        }
    }
    return s;
}

void OpenLink(std::string_view address) {
    // An empty address means no link is configured, so the call quietly does nothing.
    if (address.empty()) return;
    engine::Application::OpenURL(address);
}

}  // namespace game
