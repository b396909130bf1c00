// A short sine tone through the default sound output. Without a sound device nothing sounds and nothing fails.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::services {

class Tone {
public:
    Tone(double frequency, double seconds);
    ~Tone();
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;

    // Starts the tone beside those still sounding; all of them stop when the tone goes.
    void Play();
    // The samples of one tone, signed 16-bit mono at `rate` samples a second.
    static std::vector<std::int16_t> Samples(double frequency, double seconds, int rate);

private:
    struct Playing;
    double frequency_, seconds_;
    std::vector<std::unique_ptr<Playing>> playing_;
};

}  // namespace jov::services
