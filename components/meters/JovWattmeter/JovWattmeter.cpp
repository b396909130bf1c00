// Power meter: the active, apparent and reactive power of a voltage channel and a current channel, measured by the
// host's power-meter service.
#include "components/meters/common/host_meter_control.h"

namespace mt = jov::meters;

class CJovWattmeterCtrl final : public mt::CHostMeterCtrl {
public:
    static void Describe(tv::Members<CJovWattmeterCtrl>& m) {
        using C = CJovWattmeterCtrl;
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 сек\" или \"1 сек\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "TypeView", "Вид: \"Вид 1\" или \"Вид 2\"", &C::GetTypeView, &C::SetTypeView);
        m.Property(3, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
        m.Method(10, "MultiVoltmeterACData", "Приём измеренных значений мощности", &C::MultiVoltmeterACData);
    }

    // The whole object starts zeroed: off, no channel; nothing of its own is stored.
    CJovWattmeterCtrl() : CHostMeterCtrl(mt::PowerMeter()) {}

    QString GetAverageTime() const {
        return averaging_ == 0 ? QStringLiteral("0.1 сек") : averaging_ == 1 ? QStringLiteral("1 сек") : QString();
    }
    void SetAverageTime(QString text) {
        averaging_ = text == u"0.1 сек" ? 0 : 1;
        Tell(mt::hostevent::kPowerAverageTime, averaging_);
    }
    QString GetTypeView() const {
        return view_ == 0 ? QStringLiteral("Вид 1") : view_ == 1 ? QStringLiteral("Вид 2") : QString();
    }
    void SetTypeView(QString text) {
        view_ = text == u"Вид 1" ? 0 : 1;
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(active_ != 0 ? 1 : 0); }
    void SetActivate(tv::VBool on) {
        active_ = on.raw;
        SetModifiedFlag();
    }
    // Bytes 4, 8 and 12 hold S, P and Q.
    std::int32_t MultiVoltmeterACData(tv::Block reading) {
        if (!Forwarding()) return 0;
        SendValue(kActive, HelpString(), reading.ReadFloat(8));
        SendValue(kApparent, HelpString(), reading.ReadFloat(4));
        SendValue(kReactive, HelpString(), reading.ReadFloat(12));
        return 0;
    }

private:
    enum Pin { kActive = 4, kApparent, kReactive };

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        FinishExchange();
    }

    // The service learns the averaging again at every run start and stop.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        Tell(mt::hostevent::kPowerAverageTime, averaging_);
    }

    std::int32_t view_ = 0;
};

JOV_COMPONENT(CJovWattmeterCtrl, {.progId = "JOV.WattmeterCtrl.1",
                                  .name = "Измеритель мощности",
                                  .group = jov::Group::Analysis,
                                  .icon = "W",
                                  .help = "Передаёт активную, полную и реактивную мощность по каналам напряжения и "
                                          "тока, измеренные службой программы"})
