// Limiting of an array to a band around a level; clipped elements take the bound or, by choice, the level.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

namespace {

// Passes each array through LimitToBand with a level, a band width and a choice of replacement.
// The setters and ExchangeOwn write the three members, and ComputeFrom reads them afresh for each
// array. The base class supplies the input and the output buffer and sends the result.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Ограничение массива"};

}  // namespace

class CJovArrayAnalyzerRestrictCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerRestrictCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerRestrictCtrl>& m) {
        using C = CJovArrayAnalyzerRestrictCtrl;
        DescribeAbout(m);
        m.Property(1, "Level", "Середина полосы ограничения", &C::GetLevel, &C::SetLevel);
        m.Property(2, "LevelWidth", "Ширина полосы ограничения", &C::GetLevelWidth, &C::SetLevelWidth);
        m.Property(3, "ChangeType", "Замена выходящих элементов: границей (Extremum) или уровнем (Level)",
                   &C::GetChangeType, &C::SetChangeType);
    }

    float GetLevel() const { return level_; }
    void SetLevel(float level) {
        level_ = level;
        Changed(true);
    }
    float GetLevelWidth() const { return width_; }
    void SetLevelWidth(float width) {
        width_ = width;
        Changed(true);
    }
    // Any nonzero number reads as Level, the same test that ComputeFrom uses, so the text shown
    // and the computation agree.
    QString GetChangeType() const { return changeType_ != 0 ? QStringLiteral("Level") : QStringLiteral("Extremum"); }
    void SetChangeType(const QString& text) {
        // The match is exact and case-sensitive: "Extremum" stores 0, while any other text,
        // "extremum" included, selects Level.
        changeType_ = text == u"Extremum" ? 0 : 1;
        // This setter passes false to Changed, where those of the level and the width pass true.
        Changed(false);
    }

private:
    void ComputeFrom(std::span<const float> x) override {
        SendOut(jov::array::LimitToBand(x, Out(), level_, width_, changeType_ != 0));
    }

    void ExchangeOwn(tv::PropExchange& px) override {
        // Below this version the three settings are not exchanged at all and keep the values they
        // already have.
        if (LoadedVersion() < 0x30000) return;
        // The last arguments, 0, 1 and 0, equal the member initialisers; keep each pair alike when
        // changing one.
        px.Exchange(QStringLiteral("Уровень"), level_, 0.0f);
        px.Exchange(QStringLiteral("Ширина уровня"), width_, 1.0f);
        px.Exchange(QStringLiteral("Тип замены"), changeType_, 0);
    }

    float level_ = 0.0f;
    float width_ = 1.0f;
    std::int32_t changeType_ = 0;
};

JOV_COMPONENT(CJovArrayAnalyzerRestrictCtrl, {.progId = "JOV.ArrayAnalyzerRestrict.1",
                                              .name = "Ограничение массива",
                                              .group = jov::Group::Array,
                                              .icon = "⊓",
                                              .help = "Элементы массива, ограниченные полосой вокруг уровня"})
