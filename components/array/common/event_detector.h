// The array event detector: per-element thresholds learned from a number of arrays (the element-wise maximum or
// mean plus a multiple of the standard deviation) or taken as given, then each new array compared with them; an
// event is declared when enough arrays with enough exceeding elements have come, and ends after a run of quiet ones.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace jov::array {

enum class ThresholdType : std::int32_t { Maximum = 0, Mean = 1 };

struct DetectorSettings {
    std::int32_t arrayNumbers = 100;  // arrays learned before detecting
    float coefficient = 2.0f;         // weight of the standard deviation in the thresholds
    std::int32_t thresholdType = 0;   // ThresholdType; other values are kept as they came
    std::int32_t waitNumber = 40;     // arrays from the first excess on until the event is declared
    std::int32_t resetNumber = 6;     // consecutive arrays without excess that end an event
    float minExcess = 0.0f;           // share of exceeding elements, in percent, that counts as an excess
};

// What one data array did, for the outputs to report in this order.
struct DetectorStep {
    enum class Stage { Paused, Learning, Detecting };
    Stage stage = Stage::Paused;
    bool resumed = false;        // Paused: the pause ended with this array
    bool learned = false;        // Learning: the thresholds are ready from this array on
    bool excess = false;         // Detecting: the share of exceeding elements was above the minimum
    float bands = 0.0f;          // Detecting: elements above their thresholds
    float energy = 0.0f;         // Detecting: sqrt(sum v^2 / sum t^2) over those elements
    bool eventDeclared = false;  // Detecting: the event is declared
    float eventEnergy = 0.0f;    // Detecting: the mean energy of its arrays with excess, when declared
    bool eventEnded = false;     // Detecting: a run of quiet arrays ended the event
};

class EventDetector {
public:
    // The settings in use; the component decides when its saved settings reach them.
    DetectorSettings& Working() { return working_; }
    const DetectorSettings& Working() const { return working_; }

    // Back to learning, the length to be taken again from the next array; the per-element state is zeroed.
    void Reset();
    // Frees the per-element arrays (length 0) and resets.
    void Clear();
    // Skips the next `count` data arrays.
    void Pause(std::int32_t count) { skip_ = count; }

    DetectorStep Data(std::span<const float> v);

    enum class ThresholdArrival { Ignored, Reset, Taken };
    // Thresholds from outside: an all-zero array after outside thresholds returns to learning; any other array
    // becomes the thresholds (zero beyond its length) and detection starts.
    ThresholdArrival Thresholds(std::span<const float> t);

    // Computes the thresholds again from what was learned; false (nothing changed) when nothing was learned.
    bool Recompute();

    std::span<const float> CurrentThresholds() const { return thresholds_; }
    bool ThresholdsFromInput() const { return fromInput_; }
    bool ThresholdsReady() const { return ready_; }
    std::size_t Length() const { return thresholds_.size(); }

    // The statistics file: a header, then per element its index, the last array's value, the maximum or mean, the
    // deviation and the threshold.
    QString StatisticsText() const;

private:
    void TakeLength(std::size_t length);
    void Learn(std::span<const float> v, std::size_t m, DetectorStep& step);
    void Detect(std::span<const float> v, std::size_t m, DetectorStep& step);

    DetectorSettings working_;
    bool lengthPending_ = true;
    bool ready_ = false;
    bool fromInput_ = false;
    std::vector<float> last_, maximum_, sum_, sumOfSquares_, deviation_, thresholds_;
    std::int32_t learned_ = 0;     // K
    std::int32_t sinceEvent_ = 0;  // E
    std::int32_t quiet_ = 0;       // Q
    std::int32_t skip_ = 0;        // S
    std::int32_t withExcess_ = 0;  // X
    float eventEnergySum_ = 0.0f;
};

}  // namespace jov::array
