// Resistance thermometer: the temperature of a resistance sensor from a measuring and a reference channel, by the
// standard curve of the chosen sensor, through the resistance-thermometer unit, which also publishes it as a channel.
#include "components/meters/common/meter_control.h"

#include <array>

namespace mt = jov::meters;

namespace {

// Presents the resistance-thermometer unit's settings as properties on top of the shared meter
// base. The position of a name in this table is the number kept in block_ as the sensor type and
// written to the unit, so the order must not change. The type and correction setters update
// block_, write it and then mark the control as modified; Activate goes through the base's own
// flag.
const std::array<QString, 5> kTypes = {QStringLiteral("Pt W = 1.391"), QStringLiteral("Pt W = 1.385"),
                                       QStringLiteral("Cu W = 1.428"), QStringLiteral("Cu W = 1.426"),
                                       QStringLiteral("Nc W = 1.617")};

}  // namespace

class CJovThermoMeterCtrl final : public mt::CMeterCtrl {
public:
    static void Describe(tv::Members<CJovThermoMeterCtrl>& m) {
        using C = CJovThermoMeterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Тип термометра сопротивления (металл и W100 = R100/R0)", &C::GetType, &C::SetType);
        m.Property(2, "Correction", "Поправка к измеренной температуре, °C", &C::GetCorrection, &C::SetCorrection);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
    }

    CJovThermoMeterCtrl() : CMeterCtrl(mt::ResistanceThermometer()) {}

    // Clamping before the cast keeps the index inside the table: a stored 7 shows as entry 4, and
    // a negative number shows as entry 0 instead of becoming a huge unsigned index.
    QString GetType() const { return kTypes[static_cast<std::size_t>(std::clamp(block_.Int(mt::kSensorType), 0, 4))]; }
    void SetType(QString text) {
        // Entries 0 to 3 are compared and 4 is what remains when none matches. "Cu W = 1.428"
        // gives 2, while the last name and an unknown or empty text both give 4. The match is
        // exact, spaces included.
        int type = 4;
        for (int i = 0; i < 4; ++i)
            if (text == kTypes[static_cast<std::size_t>(i)]) type = i;
        block_.SetValue(mt::kSensorType, type);
        // A running unit takes the new curve at once.
        block_.Write();
        SetModifiedFlag();
    }
    float GetCorrection() const { return static_cast<float>(block_.Value(mt::kCorrection)); }
    void SetCorrection(float degrees) {
        // The correction is stored as given, without a range check, and goes out with the whole
        // block.
        block_.SetValue(mt::kCorrection, degrees);
        block_.Write();
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return ActivateFlag(true); }
    void SetActivate(tv::VBool on) { StoreActivate(on); }
};

JOV_COMPONENT(CJovThermoMeterCtrl, {.progId = "JOV.ThermoMeter.1",
                                    .name = "Термометр ТС",
                                    .group = jov::Group::Analysis,
                                    .icon = "Ω°",
                                    .help = "Измеряет температуру термометром сопротивления по стандартной "
                                            "характеристике датчика и публикует её как канал"})
