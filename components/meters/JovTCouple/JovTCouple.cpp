// Thermocouple thermometer: the temperature of a thermocouple from its EMF channel, by the standard curve of its type,
// with or without the cold junction's temperature from a compensator channel, through the thermocouple unit, which
// also publishes it as a channel.
#include "components/meters/common/meter_control.h"

#include <array>

namespace mt = jov::meters;

namespace {

// Presents the thermocouple unit's settings as properties on top of the shared meter base. The
// position of a name in this table is the number kept in block_ as the sensor type and written to
// the unit, so reordering the names would change which type a text selects. The type and
// compensator setters change block_, write it out and mark the control as modified.
const std::array<QString, 10> kTypes = {
    QStringLiteral("R-ТПП (13%родий/платина)"), QStringLiteral("R-ТПП (10%родий/платина)"),
    QStringLiteral("S-ТПР (платина/родий)"),    QStringLiteral("J-ТЖК (железо/контантан)"),
    QStringLiteral("T-ТМК (медь/контантан)"),   QStringLiteral("E-ТХКн (хромель/контантан)"),
    QStringLiteral("K-ТХА (хромель/алюмель)"),  QStringLiteral("N-ТНН (нихросил/нисил)"),
    QStringLiteral("A-ТВР (вольфрам/рений)"),   QStringLiteral("L-ТХК (хромель/копель)")};

}  // namespace

class CJovTCoupleCtrl final : public mt::CMeterCtrl {
public:
    static void Describe(tv::Members<CJovTCoupleCtrl>& m) {
        using C = CJovTCoupleCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Тип термопары", &C::GetType, &C::SetType);
        m.Property(2, "Compensator", "Поправка на температуру холодного спая по каналу компенсатора",
                   &C::GetCompensator, &C::SetCompensator);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
    }

    CJovTCoupleCtrl() : CMeterCtrl(mt::ThermocoupleThermometer()) {}

    // The clamp comes before the cast, so a stored number outside the table still gives a valid
    // index: 12 reads as entry 9 and -1 as entry 0.
    QString GetType() const { return kTypes[static_cast<std::size_t>(std::clamp(block_.Int(mt::kSensorType), 0, 9))]; }
    void SetType(QString text) {
        // The loop tries entries 0 to 8 only; 9 is the result when none of them matches. That
        // covers the tenth name and also an unknown or empty text, for example "K" without the
        // rest of its label.
        int type = 9;
        for (int i = 0; i < 9; ++i)
            if (text == kTypes[static_cast<std::size_t>(i)]) type = i;
        block_.SetValue(mt::kSensorType, type);
        block_.Write();
        SetModifiedFlag();
    }
    tv::VBool GetCompensator() const { return tv::VBool(block_.Value(mt::kCompensation) != 0); }
    void SetCompensator(tv::VBool on) {
        // The flag is held as a number, 1 or 0, and the getter takes any value other than 0 as on.
        block_.SetValue(mt::kCompensation, on ? 1 : 0);
        block_.Write();
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return ActivateFlag(false); }
    void SetActivate(tv::VBool on) { StoreActivate(on); }
};

JOV_COMPONENT(CJovTCoupleCtrl, {.progId = "JOV.TCouple.1",
                                .name = "Термометр термопары",
                                .group = jov::Group::Analysis,
                                .icon = "T°",
                                .help = "Измеряет температуру термопарой по стандартной характеристике её типа, с "
                                        "поправкой на холодный спай, и публикует её как канал"})
