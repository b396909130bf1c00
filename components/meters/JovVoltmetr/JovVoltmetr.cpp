// AC voltmeter: the RMS, peak or amplitude of a server channel, linear or in decibels, measured by the host's
// AC-voltmeter service and passed on with its time stamp.
#include "components/meters/common/host_meter_control.h"

namespace mt = jov::meters;

// Keeps the AC voltmeter's settings as small integer codes and translates them to and from the
// property texts. Each setter stores its code, tells it to the host's service and marks the
// control modified. Readings come back through the dispatch method bound to the base's
// ForwardVoltage. The same codes are what DoPropExchange stores, so their numbering is part of the
// saved format.
class CJovVoltmetrCtrl final : public mt::CHostMeterCtrl {
public:
    static void Describe(tv::Members<CJovVoltmetrCtrl>& m) {
        using C = CJovVoltmetrCtrl;
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 sec\", \"1 sec\" или \"10 sec\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "MeasureType", "Измеряемая величина: \"RMS\", \"Peak\" или \"Amplitude\"", &C::GetMeasureType,
                   &C::SetMeasureType);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::VoltmeterActive, &C::StoreVoltmeterActive);
        m.Property(4, "Scale", "Шкала: \"Linear\" или \"Decibel\"", &C::GetScale, &C::SetScale);
        // The service's call lands directly in the base's ForwardVoltage; the DC voltmeter binds
        // the same function under another name and id.
        m.Method(10, "MultiVoltmeterACData", "Приём измеренного значения", &C::ForwardVoltage);
    }

    // -1 is the 16-bit automation value for true, so a new meter starts switched on and forwards
    // as soon as its channel has a name.
    CJovVoltmetrCtrl() : CHostMeterCtrl(mt::AcVoltmeter()) { active_ = -1; }

    QString GetAverageTime() const { return mt::AveragingText(averaging_); }
    void SetAverageTime(QString text) {
        averaging_ = mt::AveragingCode(text);
        Tell(mt::hostevent::kAcAverageTime, averaging_);
        SetModifiedFlag();
    }
    QString GetMeasureType() const {
        return measure_ == 0   ? QStringLiteral("RMS")
               : measure_ == 1 ? QStringLiteral("Peak")
                               : QStringLiteral("Amplitude");
    }
    void SetMeasureType(QString text) {
        // The comparison is exact, and a text that is neither "RMS" nor "Peak" gives 2: "peak" in
        // lower case is stored as 2 and reads back as "Amplitude".
        measure_ = text == u"RMS" ? 0 : text == u"Peak" ? 1 : 2;
        Tell(mt::hostevent::kAcMeasureType, measure_);
        SetModifiedFlag();
    }
    QString GetScale() const { return scale_ != 0 ? QStringLiteral("Decibel") : QStringLiteral("Linear"); }
    void SetScale(QString text) {
        // Only the exact text "Linear" gives 0, so an unknown text selects decibels, just as the
        // getter shows any nonzero code as "Decibel".
        scale_ = text == u"Linear" ? 0 : 1;
        Tell(mt::hostevent::kAcScale, scale_);
        SetModifiedFlag();
    }

private:
    void DoPropExchange(tv::PropExchange& px) override {
        // This comes first because the version tests below depend on the version it exchanges.
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Усреднение"), averaging_, 0);
            // The channel's position and name are exchanged by two calls because the measured
            // quantity and the on/off state lie between them in the stored order.
            ExchangeChannel(px, 0, "Канал", nullptr);
            px.Exchange(QStringLiteral("RMS - Peak - Amplitude"), measure_, 0);
            ExchangeVoltmeterActive(px);
            ExchangeChannel(px, 0, nullptr, "Имя канала");
        }
        // Settings stored as version 0x10000 have no scale; loading them leaves scale_ as it was,
        // which is 0, linear, in a new control.
        if (LoadedVersion() >= 0x10001) px.Exchange(QStringLiteral("Масштаб"), scale_, 0);
        FinishExchange();
    }

    std::int32_t measure_ = 0;
    std::int32_t scale_ = 0;
};

JOV_COMPONENT(CJovVoltmetrCtrl, {.progId = "JOV.VoltmetrAC.1",
                                 .name = "Вольтметр переменного тока",
                                 .group = jov::Group::Analysis,
                                 .icon = "V~",
                                 .help = "Передаёт среднеквадратичное, пиковое или амплитудное значение переменного "
                                         "напряжения канала сервера, измеренное службой программы"})
