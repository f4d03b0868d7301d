#pragma once
// ALSA prints its configuration errors straight to standard error: eight lines when a machine has no
// sound card, before SDL even reports that it found no device. While one of these lives, they go
// nowhere; the caller logs the one line that matters.

namespace engine {

class AlsaQuiet {
  public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

  private:
    void* library_ = nullptr;
};

}  // namespace engine
