#pragma once
// AudioListener: the ears, usually on the main camera; plus the global volume and pause.

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Behaviour {
  public:
    // Master volume 0..1 and global pause of the current engine's audio. While paused no
    // source advances; sources resume where they were.
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
