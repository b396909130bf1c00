// The trigonometric members of the one-input functions: an angle in degrees or radians in, a function value out, or
// the reverse for the inverse functions. Each member gives its texts and its function.
#pragma once

#include "components/scalar/common/one_input.h"

#include <numbers>

namespace jov::scalar {

struct AngleFunctionSpec {
    OneInputSpec pins;
    double (*function)(double);
    bool inverse;  // the input is a function value clamped to -1..1 and the output an angle
};

// `Member` gives `static const AngleFunctionSpec& Spec()`.
template <class Member>
class CAngleFunctionCtrl : public COneInputCtrl {
public:
    CAngleFunctionCtrl() : COneInputCtrl(Member::Spec().pins) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Property(1, "AngleType", "Единица угла: degrees или radians", &CAngleFunctionCtrl::GetAngleType,
                   &CAngleFunctionCtrl::SetAngleType);
    }

    QString GetAngleType() const {
        return unit_ == kDegrees   ? QStringLiteral("degrees")
               : unit_ == kRadians ? QStringLiteral("radians")
                                   : QString();
    }
    // Only the exact names change the unit.
    void SetAngleType(const QString& name) {
        if (name == u"degrees") unit_ = kDegrees;
        if (name == u"radians") unit_ = kRadians;
        SetModifiedFlag();
    }

private:
    static constexpr std::int32_t kDegrees = 0, kRadians = 1;
    static const AngleFunctionSpec& spec() { return Member::Spec(); }

    void ExchangeOwn(tv::PropExchange& px) override {
        // The unit is stored under the name of a reaction flag; stored projects keep it so.
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Реакция на изменение первого операнда"), unit_, 0);
    }

    void OnInput(const tv::Arrival& in) override {
        input_ = in.AsFloat();
        if (spec().inverse) {
            const float argument = std::isnan(input_) ? input_ : std::clamp(input_, -1.0f, 1.0f);
            result_ = static_cast<float>(spec().function(argument));
            if (unit_ == kDegrees) result_ = static_cast<float>((result_ * 180.0f) / std::numbers::pi);
        } else {
            float angle = input_;
            if (unit_ == kDegrees) angle = static_cast<float>((input_ / 180.0f) * std::numbers::pi);
            result_ = static_cast<float>(spec().function(angle));
        }
        SendResult(result_);
    }

    std::int32_t unit_ = kDegrees;
    float input_ = 0;
    float result_ = 0;
};

}  // namespace jov::scalar
