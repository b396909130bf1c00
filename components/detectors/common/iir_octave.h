// The band-pass filter of one octave or fractional-octave band: an elliptic low-pass at the band's upper edge and
// an elliptic high-pass at its lower edge, each an analogue prototype mapped by the bilinear transform.
#pragma once

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/polynom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jov::detectors {

inline constexpr int kOctaveBandKind = 19;
inline constexpr int kMaxEllipticOrder = 20;

// g[i]: a band of fraction i with centre fc spans fc / g[i] .. fc * g[i]; g[0] = sqrt 2, then 2^(1/6), 2^(1/12),
// 2^(1/24) and 2^(1/48).
extern const std::array<double, 5> HalfBandFactor;

// The analogue elliptic low-pass (kind 0) or high-pass (kind 1) with its pass-band edge at 1 rad/s, of the least
// order that gives `ap` dB of ripple up to the edge and `as` dB of attenuation from ws / wp on; the attenuation
// is then met exactly at that order. Even orders start at the bottom of the ripple, 1 / sqrt(1 + eps^2), at DC.
// False when the order would exceed 20 or no filter can meet the ripple and attenuation asked for.
bool EllipticPrototype(int kind, Polynom& numerator, Polynom& denominator, double wp, double ws, double ap, double as);

// The digital filter of an analogue one, with 1 rad/s mapped to the relative frequency e (edge / rate): both
// polynomials become polynomials in z^-1, with the denominator's constant coefficient 1. False when e is not inside
// (0, 0.5) or the result has no constant denominator coefficient.
bool BilinearTransform(Polynom& numerator, Polynom& denominator, double e);

class CIirOctaveDouble final : public CCustomIirFiltrDouble {
public:
    CIirOctaveDouble();
    ~CIirOctaveDouble() override;

    // Designs the band of fraction `fraction` (clamped to 4) nearest below `centre`; the result is the ready flag.
    bool SetOctave(int fraction, double centre);
    // The nominal centre used for a request at the bound rate; 0 when the fraction has none there.
    double SnapCentre(double f, int fraction) const;
    // Designs both halves for the current fraction and centre.
    bool Design();

    // Low-pass from `src` into `dst`, then high-pass in place.
    bool Filtration(const double* src, double* dst, int n) override;
    bool Filtration(double* data, int n) override;
    // The same band again with empty delay lines.
    bool Reset() override;

    int Fraction() const { return fraction_; }
    // b0..bN then a0..aN of each half, as designed last.
    std::span<const double> LowPassTaps() const { return lowTaps_; }
    std::span<const double> HighPassTaps() const { return highTaps_; }

private:
    bool DesignHalf(int kind, double edge, std::vector<double>& taps, std::unique_ptr<array::IirState<double>>& state);

    std::uint8_t fraction_ = 0;
    std::vector<double> lowTaps_;
    std::vector<double> highTaps_;
    std::unique_ptr<array::IirState<double>> lowPass_;
    std::unique_ptr<array::IirState<double>> highPass_;
};

}  // namespace jov::detectors
