// The pipe-strain unit program: the stations' event readings and the region's hypocentre come in as numbered
// parameters; for every section along the pipeline's mileage it estimates the strain that the seismic wave puts into
// the buried pipe, and the stress from it, against three limits of the pipe's steel. How: docs/units/pipe-strain.md.
#pragma once

#include "platform/window/clock.h"
#include "suite/units/frame/unit_program.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <mutex>
#include <span>
#include <vector>

namespace tv::units {

namespace pipe_strain {

// One station's event reading as the pipeline control forwards it.
struct StationReading {
    QString name;
    double latitude = 0, longitude = 0, altitude = 0;  // degrees, degrees, m
    std::array<float, 3> peakAccel{};                  // m/s², X Y Z
    std::array<float, 3> mainPeriod{};                 // s, X Y Z
    float velocityP = 0;                               // km/s, the apparent speed of the wave along the pipe
    double mileage = 0;                                // km
};

struct Hypocentre {
    double latitude = 0, longitude = 0, depth = 0;  // degrees, degrees, km
    float magnitude = 0;
};

// The pipe's steel: Young's modulus and the three limits, all in MPa.
struct Steel {
    double young = 206'000;
    double proportional = 360;  // the end of elastic behaviour: plastic deformation begins
    double yield = 460;
    double ultimate = 590;  // beyond it the deformation cannot be undone
};

enum class Combination { Amplitude, Vector };  // the largest axis, or the vector sum of the axes

struct Profile {
    std::vector<float> mileage, stress, limit1, limit2, limit3;  // km, MPa
};

// The region's "one or two stations only" result: every figure 0. It names no hypocentre.
bool IsNoHypocentre(const Hypocentre& h);

// The protocol of one calculation: the hypocentre, the stations and the sections with their stress, limits and
// envelope, one line each, numbers in the C locale, CR LF line ends.
QString ProtocolText(const QDateTime& when, Combination c, const Hypocentre& h,
                     std::span<const StationReading> readings, const Profile& p, std::span<const float> envelope);

// Peak ground velocity of one reading, m/s: a·T/2π per axis, combined by the largest or the vector sum; axes with a
// period or acceleration that is not a positive number do not count.
double PeakVelocity(const StationReading& r, Combination c);

// Straight distance between a point on the ground and the hypocentre, km.
double HypocentralKm(double latitude, double longitude, double altitude, const Hypocentre& h);

// The sections every `stepKm` from the least to the largest station mileage (one section for one mileage). Each
// section lies between its two neighbouring stations, interpolated by mileage; its velocity is the stations' product
// of velocity and hypocentral distance, interpolated likewise, over its own distance; strain = velocity over the
// apparent speed; stress = Young's modulus times strain. Readings that give no velocity or speed are left out; none
// left give an empty profile.
Profile SectionStress(std::span<const StationReading> readings, const Hypocentre& h, Combination c, double stepKm = 1,
                      const Steel& steel = {});

}  // namespace pipe_strain

class PipeStrainProgram final : public UnitProgram {
public:
    static constexpr const char* kName = "PipeStrain";
    // Parameters.
    static constexpr std::int32_t kLatitude = 1, kLongitude = 2, kAltitude = 3, kPeakAccel = 4, kMainPeriod = 7,
                                  kIntensity = 10, kDistance = 11, kMagnitude = 12, kVelocityP = 13, kShortName = 14,
                                  kMileage = 15, kHypoLatitude = 21, kHypoLongitude = 22, kHypoDepth = 23,
                                  kHypoMagnitude = 24, kClear = 100, kCalculate = 200, kSaveProtocol = 300,
                                  kShowProtocol = 301, kAlgorithm = 302, kWaitTime = 1000;
    // Result kinds.
    static constexpr std::int32_t kMileageKind = 0, kStressKind = 1, kLimit1Kind = 2, kLimit2Kind = 3, kLimit3Kind = 4,
                                  kEndKind = 5, kProgressKind = 6, kStatusKind = 7, kEnvelopeKind = 8;
    // The progress block's type; its first float is the percentage.
    static constexpr auto kProgressBlock = static_cast<BlockType>(4);

protected:
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    struct Job {
        std::vector<pipe_strain::StationReading> readings;
        pipe_strain::Hypocentre hypocentre;
        pipe_strain::Combination combination = pipe_strain::Combination::Amplitude;
        QDateTime asked;  // when the calculation was asked for: the protocol's time and name
        bool save = false, show = false;
    };
    struct Held {
        pipe_strain::StationReading reading;
        Clock::Ms at;  // when it arrived
    };

    // The readings that are still waiting for their event: all of them with a wait time of 0 or less.
    std::vector<pipe_strain::StationReading> Waiting() const;

    // GUI thread only.
    pipe_strain::StationReading current_;
    std::vector<Held> readings_;
    pipe_strain::Hypocentre hypocentre_;

    std::mutex mutex_;  // the jobs handed to the worker
    std::vector<Job> jobs_;

    // Worker only: the largest stress of each section over the calculations on the same sections.
    std::vector<float> envelopeMileage_, envelope_;
};

}  // namespace tv::units
