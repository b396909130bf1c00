// Frequency meter: the frequency of a server channel, measured by the frequency-meter unit. A channel-list change
// binds the channel again by its name.
#include "components/meters/common/meter_control.h"

namespace mt = jov::meters;

// Adapts the shared meter base to frequency measurement by passing it the frequency meter's
// description, with the averaging time and the activation flag as its properties. ApplyChannels
// hands a changed channel list to the base's RebindChannel.
class CJovFreqmetrCtrl final : public mt::CMeterCtrl {
public:
    static void Describe(tv::Members<CJovFreqmetrCtrl>& m) {
        using C = CJovFreqmetrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 sec\", \"1 sec\" или \"10 sec\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
    }

    CJovFreqmetrCtrl() : CMeterCtrl(mt::FrequencyMeter()) {}

    void ApplyChannels() { RebindChannel(); }
    QString GetAverageTime() const { return AverageText(); }
    void SetAverageTime(QString text) {
        StoreAverage(text);
        // In run mode the averaging parameter goes out alone and the other parameters are not
        // rewritten. Outside run mode nothing is sent from here, and the time just stays stored.
        if (RunFlag()) block_.WriteOne(mt::kAveraging);
    }
    tv::VBool GetActivate() const { return ActivateFlag(false); }
    void SetActivate(tv::VBool on) { StoreActivate(on); }
};

JOV_COMPONENT(CJovFreqmetrCtrl, {.progId = "JOV.Freqmetr.1",
                                 .name = "Частотомер",
                                 .group = jov::Group::Analysis,
                                 .icon = "Hz",
                                 .help = "Измеряет частоту сигнала канала сервера"})
