#include "engine/audio/audio_clip.h"

#include <algorithm>

namespace engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> data)
    : name_(std::move(name)),
      frequency_(std::max(1, frequency)),
      channels_(std::max(1, channels)),
      data_(std::move(data)) {
    // A trailing partial frame is dropped so every frame has all its channels.
    samples_ = static_cast<int>(data_.size() / static_cast<std::size_t>(channels_));
    data_.resize(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_));
    length_ = static_cast<float>(samples_) / static_cast<float>(frequency_);
}

}  // namespace engine
