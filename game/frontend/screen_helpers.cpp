/*
 * Holds the small display steps that several screens share. Numbers and percents are formatted
 * into a stack buffer and compared with the text on show, so calling these every frame costs
 * little while nothing changes. A missing link is skipped, and for the weapon shop's panel it is
 * also logged.
 */
#include "game/frontend/screen_helpers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/services/ad_manager.h"

namespace game {
namespace {

// An empty bar needs 10 seconds of frame time to fill.
constexpr float kFillPerSecond = 0.1f;

// Replaces the text only when it differs, so an unchanged number costs no allocation.
void SetIfDifferent(engine::Text& text, std::string_view value) {
    if (text.text != value) text.text.assign(value);
}

}  // namespace

void SetTextIfDifferent(const engine::Ref<engine::Text>& text, std::string_view value) {
    if (auto* shown = text.get()) SetIfDifferent(*shown, value);
}

// A fill of 0.125 gives 12.5 and so 12, while 0.375 gives 37.5 and so 38.
int ProgressPercent(float fillAmount) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(fillAmount * 100.0f));
}

void StepProgressBar(engine::Image* bar, engine::Text* text, float deltaSeconds) {
    if (bar == nullptr) return;
    bar->fillAmount += deltaSeconds * kFillPerSecond;
    if (text == nullptr) return;
    char buffer[16];
    // One byte is held back for the percent sign. The fill is read back from the bar, so the text
    // matches what the bar holds.
    auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, ProgressPercent(bar->fillAmount));
    *end.ptr++ = '%';
    SetIfDifferent(*text, std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
}

void ShowNumber(const engine::Ref<engine::Text>& text, int value) {
    if (!text) return;
    // An int needs at most 11 characters, sign included, so the conversion fits.
    char buffer[16];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetIfDifferent(*text, std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
}

void OpenWeaponShop(const engine::Ref<engine::GameObject>& panel, const engine::Component& screen) {
    if (!panel) {
        engine::Log::Error("'" + screen.gameObject().name() +
                           "': WeaponSelectionPanel is not set; the weapon shop stays closed");
        return;
    }
    panel->SetActive(true);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* go = object.get()) go->SetActive(shown);
}

// An empty result means a bad index, which callers must tell apart from false, a flag that is not
// set.
std::optional<bool> UnlockFlagAt(std::span<const bool> unlocks, const char* arrayName,
                                 const UnlockIndex& at, const char* consequence, bool* reported) {
    if (at.index >= 0 && static_cast<std::size_t>(at.index) < unlocks.size()) {
        return unlocks[static_cast<std::size_t>(at.index)];
    }
    // Without a reported flag each bad call logs, so a per-frame caller should pass one that
    // outlives the call.
    if (reported == nullptr || !*reported) {
        if (reported != nullptr) *reported = true;
        engine::Log::Error("'" + at.owner.gameObject().name() + "': " + at.field + " " +
                           std::to_string(at.index) + " is outside " + arrayName + " (0 to " +
                           std::to_string(unlocks.size() - 1) + "); " + consequence);
    }
    return std::nullopt;
}

}  // namespace game
