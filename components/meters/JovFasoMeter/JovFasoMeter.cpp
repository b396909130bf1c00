// Phase meter: the phase difference between two server channels, measured by the phase-meter unit, in degrees or
// radians; the unit also publishes the readings as a channel of its own, which the meter announces.
#include "components/meters/common/meter_control.h"

namespace mt = jov::meters;

// Adapts the shared meter base to phase measurement: the constructor passes it the phase meter's
// description, and the properties translate between the texts a user sees and the numbers held in
// block_. The setters for the averaging time and the unit of angle store the new value, write the
// block and then mark the control as modified. Activate is left wholly to the base.
class CJovFasoMeterCtrl final : public mt::CMeterCtrl {
public:
    static void Describe(tv::Members<CJovFasoMeterCtrl>& m) {
        using C = CJovFasoMeterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 sec\", \"1 sec\" или \"10 sec\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "MeasureType", "Единицы разности фаз: \"Degrees\" (градусы) или \"Radians\" (радианы)",
                   &C::GetMeasureType, &C::SetMeasureType);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
    }

    CJovFasoMeterCtrl() : CMeterCtrl(mt::PhaseMeter()) {}

    QString GetAverageTime() const { return AverageText(); }
    // The text is stored before Write so that the block goes out with the new time.
    void SetAverageTime(QString text) {
        StoreAverage(text);
        block_.Write();
        SetModifiedFlag();
    }
    QString GetMeasureType() const {
        return block_.Int(mt::kAngleMode) != 0 ? QStringLiteral("Radians") : QStringLiteral("Degrees");
    }
    void SetMeasureType(QString text) {
        // Only the exact text "Degrees" selects 0. Everything else, an empty text or "degrees"
        // included, selects 1 and reads back as "Radians".
        block_.SetValue(mt::kAngleMode, text == u"Degrees" ? 0 : 1);
        block_.Write();
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return ActivateFlag(true); }
    void SetActivate(tv::VBool on) { StoreActivate(on); }
};

JOV_COMPONENT(CJovFasoMeterCtrl, {.progId = "JOV.FasoMeter.1",
                                  .name = "Фазометр",
                                  .group = jov::Group::Analysis,
                                  .icon = "φ",
                                  .help = "Измеряет разность фаз двух каналов сервера в градусах или радианах и "
                                          "публикует её как канал"})
