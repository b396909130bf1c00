// Selective voltmeter: the RMS voltage of a server channel in a band around a chosen frequency, or around its
// strongest line, measured by the selective-voltmeter unit.
#include "components/meters/common/meter_control.h"

namespace mt = jov::meters;

// Publishes the selective voltmeter's settings as dispatch properties kept in one parameter block
// rather than in members of this class. The automatic-frequency, frequency and band getters read
// the block, and their setters share Store, which changes a field, writes the block and marks the
// control modified. Averaging and activation use helpers inherited from CMeterCtrl, which gets the
// row for this meter from the constructor.
class CJovVoltmeterSelCtrl final : public mt::CMeterCtrl {
public:
    // The first argument is the dispatch id by which automation clients call a member, so the ids
    // stay as they are and the gap at 5 is not closed by renumbering.
    static void Describe(tv::Members<CJovVoltmeterSelCtrl>& m) {
        using C = CJovVoltmeterSelCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 sec\", \"1 sec\" или \"10 sec\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "AutoFrequency", "Частота измерения по самой сильной составляющей сигнала", &C::GetAutoFrequency,
                   &C::SetAutoFrequency);
        m.Property(3, "Frequency", "Частота измерения, Гц", &C::GetFrequency, &C::SetFrequency);
        m.Property(4, "FrequencyBar", "Полоса измерения, Гц", &C::GetFrequencyBar, &C::SetFrequencyBar);
        m.Property(6, "Activate", "Выдача измеренных значений на выход", &C::GetActivate, &C::SetActivate);
    }

    CJovVoltmeterSelCtrl() : CMeterCtrl(mt::SelectiveVoltmeter()) {}

    QString GetAverageTime() const { return AverageText(); }
    void SetAverageTime(QString text) {
        // The averaging arrives as text, so it goes through StoreAverage instead of Store, and the
        // block is written only after it.
        StoreAverage(text);
        block_.Write();
    }
    // The field is numeric: the setter stores 1 or 0, and any nonzero value reads back as true.
    tv::VBool GetAutoFrequency() const { return tv::VBool(block_.Value(mt::kAutoFrequency) != 0); }
    void SetAutoFrequency(tv::VBool on) { Store(mt::kAutoFrequency, on ? 1 : 0); }
    float GetFrequency() const { return static_cast<float>(block_.Value(mt::kFrequency)); }
    void SetFrequency(float hz) { Store(mt::kFrequency, hz); }
    float GetFrequencyBar() const { return static_cast<float>(block_.Value(mt::kBand)); }
    void SetFrequencyBar(float hz) { Store(mt::kBand, hz); }
    tv::VBool GetActivate() const { return ActivateFlag(false); }
    void SetActivate(tv::VBool on) { StoreActivate(on); }

private:
    void Store(mt::Field field, double value) {
        // The field has to change before the write; in the reverse order the block would go out
        // with the previous value.
        block_.SetValue(field, value);
        block_.Write();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovVoltmeterSelCtrl, {.progId = "JOV.VoltmeterSel.1",
                                     .name = "Селективный вольтметр",
                                     .group = jov::Group::Analysis,
                                     .icon = "V≈",
                                     .help = "Измеряет среднеквадратичное напряжение канала сервера в полосе около "
                                             "заданной или самой сильной частоты"})
