#pragma once
// AudioClipBank: the game's sounds, synthesized once in code at start-up (no sound files).
// Mono, 22.05 kHz, short and distinct. Names:
//   shots:    "pistol_shot" "shotgun_shot" "rifle_shot" "rocket_shot"
//   weapons:  "reload" "empty_click" "weapon_switch" "weapon_ready" "throw" "swing"
//             "shell_1" "shell_2"
//   player:   "footstep_1".."footstep_4" "walk_loop" "run_loop" "crouch_loop" "ladder_loop"
//             "jump" "land" "hurt_1".."hurt_3"
//   world:    "explosion_1" "explosion_2" "impact_concrete" "impact_metal" "impact_wood"
//             "impact_flesh" "impact_glass" "impact_water" "door_move" "door_action"
//   front end: "ui_click" "menu_music" (a seamless loop)
// Variants (_1, _2, ...) exist where the game picks a different sound each time.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClipBank {
  public:
    static constexpr int kFrequency = 22050;

    // Synthesizes every clip.
    AudioClipBank();

    // The process-wide bank, built on first use.
    static const AudioClipBank& Shared();

    // Null (and an error in the log) when there is no such clip.
    std::shared_ptr<const AudioClip> Clip(std::string_view name) const;
    bool Has(std::string_view name) const;
    // "footstep" -> footstep_1, footstep_2, ... in order.
    std::vector<std::shared_ptr<const AudioClip>> Variants(std::string_view prefix) const;
    const std::vector<std::shared_ptr<const AudioClip>>& clips() const { return clips_; }

  private:
    std::vector<std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace engine
