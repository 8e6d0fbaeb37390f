#pragma once
// AudioClip: a named piece of float PCM the game synthesizes or loads. Shared, immutable data.

#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // `data` holds interleaved samples in -1..1: frames × channels values.
    AudioClip(std::string name, int frequency, int channels, std::vector<float> data);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames per channel.
    int samples() const { return samples_; }
    // Seconds at pitch 1.
    float length() const { return length_; }
    const std::vector<float>& data() const { return data_; }

  private:
    std::string name_;
    int frequency_;
    int channels_;
    int samples_;
    float length_;
    std::vector<float> data_;
};

}  // namespace engine
