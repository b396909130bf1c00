// DC voltmeter: the mean of a server channel, measured by the host's DC-voltmeter service and passed on with its
// time stamp.
#include "components/meters/common/host_meter_control.h"

namespace mt = jov::meters;

// Adds only the averaging property and the stored layout to the host-served meter; the on/off
// state, the channel and the forwarding of readings come from the base. A new averaging time is
// kept as a code and told to the service by an event, and the readings return through
// ForwardVoltage.
class CJovVoltmetrDCCtrl final : public mt::CHostMeterCtrl {
public:
    static void Describe(tv::Members<CJovVoltmetrDCCtrl>& m) {
        using C = CJovVoltmetrDCCtrl;
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 sec\", \"1 sec\" или \"10 sec\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::VoltmeterActive, &C::StoreVoltmeterActive);
        // Bound to the same function as the AC voltmeter's reading method, so a DC reading must
        // have the same layout of time stamp, flags and value.
        m.Method(4, "MultiVDCData", "Приём измеренного значения", &C::ForwardVoltage);
    }

    // Starts switched on, with -1 as the 16-bit true; readings still wait for a channel name.
    CJovVoltmetrDCCtrl() : CHostMeterCtrl(mt::DcVoltmeter()) { active_ = -1; }

    QString GetAverageTime() const { return mt::AveragingText(averaging_); }
    // Unlike the AC voltmeter's, this setter leaves the control unmodified.
    void SetAverageTime(QString text) {
        averaging_ = mt::AveragingCode(text);
        Tell(mt::hostevent::kDcAverageTime, averaging_);
    }

private:
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            // The order differs from the AC voltmeter's: state first, then averaging, then the
            // channel's position and name together. Each meter has its own stored layout, so the
            // two sequences can't be merged into one.
            ExchangeVoltmeterActive(px);
            px.Exchange(QStringLiteral("Усреднение"), averaging_, 0);
            ExchangeChannel(px, 0, "Канал", "Имя канала");
        }
        FinishExchange();
    }
};

JOV_COMPONENT(CJovVoltmetrDCCtrl, {.progId = "JOV.VoltmetrDC.1",
                                   .name = "Вольтметр постоянного тока",
                                   .group = jov::Group::Analysis,
                                   .icon = "V=",
                                   .help = "Передаёт среднее значение напряжения канала сервера, измеренное службой "
                                           "программы"})
