#pragma once
// AudioSource: plays a clip (and fire-and-forget one-shots) from its object's position.
// Audio runs in real time: the time scale does not slow or stop it. A clip of length L at
// pitch p plays for exactly L / p real seconds (the position is read at the moment of asking);
// the audio system reports every source to the backend once per frame.

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Behaviour {
  public:
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Assigning a different clip stops what the source plays (one-shots go on).
    void SetClip(std::shared_ptr<const AudioClip> clip);

    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; 0 holds the position
    bool loop = false;
    bool mute = false;        // silent, but time goes on
    bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled
    float spatialBlend = 0;   // 0 flat, 1 fully positional
    float minDistance = 1;
    float maxDistance = 500;

    // From the start of `clip`. Needs an enabled source on an active object.
    void Play();
    // Plays `clip` once over whatever plays, without touching `clip()`.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
    void Pause();
    void UnPause();
    // Stops the clip and the one-shots.
    void Stop();

    // The clip or a one-shot is sounding (not paused, not over).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip (wrapped when looping).
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

    // ---- for the audio system ----
    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1;
        double position = 0;  // seconds into the clip at `clock`
        double clock = 0;
        bool reported = false;  // its start has reached the backend
    };
    // Ends what has run out and brings positions up to `now` (the audio clock).
    void Advance(double now);
    bool clipPlaying() const { return playing_ && !paused_ && !RunOut(); }
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    std::vector<OneShot>& oneShots() { return oneShots_; }

  private:
    double Now() const;
    double Position() const;  // unwrapped seconds into the clip, now
    bool RunOut() const;

    std::shared_ptr<const AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;  // seconds into the clip at clock_
    double clock_ = 0;     // audio-clock time position_ was last brought up to date
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
