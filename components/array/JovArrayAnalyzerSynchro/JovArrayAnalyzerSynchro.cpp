// Array synchronisation: finds the crossings of a level with a hysteresis band in one array and sends the longest
// pulse, the length of every front, or the number of fronts, in samples.
#include "components/array/common/array_component.h"
#include "components/array/common/synchro_math.h"

using jov::array::Edge;
using jov::array::EdgeMeasure;

// Measures the edges in the last array received and sends the results as single numbers.
// RefreshData2 keeps the array and calls ComputeAndSend; because it is kept, a setter can measure
// the same array again through Changed while the component runs. The settings live together in
// settings_, which goes whole to MeasureEdges. Callers see the edge and the method as texts, while
// property storage sees them as numbers.
class CJovArrayAnalyzerSynchroCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerSynchroCtrl>& m) {
        using C = CJovArrayAnalyzerSynchroCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SynchroType", "Вид синхронизации: по переднему или по заднему фронту", &C::GetSynchroType,
                   &C::SetSynchroType);
        m.Property(2, "SynchroLevel", "Порог синхронизации", &C::GetSynchroLevel, &C::SetSynchroLevel);
        m.Property(3, "SynchroWidth", "Ширина порога синхронизации (гистерезис)", &C::GetSynchroWidth,
                   &C::SetSynchroWidth);
        m.Property(4, "SynchroMethod", "Метод обработки: ширина импульса, длина фронта или число фронтов",
                   &C::GetSynchroMethod, &C::SetSynchroMethod);
    }

    QString GetSynchroType() const { return settings_.edge == Edge::Rising ? kRising : kFalling; }
    void SetSynchroType(const QString& text) {
        // The comparison is exact, and any text other than kRising selects the falling edge.
        settings_.edge = text == kRising ? Edge::Rising : Edge::Falling;
        Changed();
    }
    float GetSynchroLevel() const { return settings_.level; }
    void SetSynchroLevel(float v) {
        settings_.level = v;
        Changed();
    }
    float GetSynchroWidth() const { return settings_.width; }
    void SetSynchroWidth(float v) {
        settings_.width = v;
        Changed();
    }
    // Only two measures return from the switch; the front count falls through to the last return,
    // so every path yields a text. With no default label, a compiler can warn about a measure
    // added later but not handled here.
    QString GetSynchroMethod() const {
        switch (settings_.measure) {
            case EdgeMeasure::PulseWidth:
                return kPulseWidth;
            case EdgeMeasure::FrontLength:
                return kFrontLength;
            case EdgeMeasure::FrontCount:
                break;
        }
        return kFrontCount;
    }
    void SetSynchroMethod(const QString& text) {
        // Two texts are recognised; any other, misspelt ones included, selects the front count.
        settings_.measure = text == kPulseWidth    ? EdgeMeasure::PulseWidth
                            : text == kFrontLength ? EdgeMeasure::FrontLength
                                                   : EdgeMeasure::FrontCount;
        Changed();
    }

private:
    enum Pin { kInput = 1, kOutput };
    // Getters and setters share these constants, so a text that was read can be written back
    // unchanged. Scripts compare and pass them literally, so rewording one changes what the
    // setters accept.
    static inline const QString kRising = QStringLiteral("On a rising edge");
    static inline const QString kFalling = QStringLiteral("On a falling edge");
    static inline const QString kPulseWidth = QStringLiteral("Pulse Width");
    static inline const QString kFrontLength = QStringLiteral("Length of the front");
    static inline const QString kFrontCount = QStringLiteral("Number of fronts");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронизация массива"));
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Входной массив").Kind(jov::kind::kFloatArray));
        AddPin(
            jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Число(Yn)", "Выходное значение").Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // Both versions must reach this value; otherwise the four settings are left as they are.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            // The enums travel as plain 32-bit numbers: copied out here, exchanged, then mapped
            // back below. The round trip holds only while Rising and PulseWidth are 0 and
            // FrontLength is 1, so reordering those enums would change the meaning of stored
            // numbers.
            auto edge = static_cast<std::int32_t>(settings_.edge);
            auto measure = static_cast<std::int32_t>(settings_.measure);
            px.Exchange(QStringLiteral("Вид синхронизации"), edge, 0);
            px.Exchange(QStringLiteral("Порог синхронизации"), settings_.level, 0.0f);
            px.Exchange(QStringLiteral("Ширина порога синхронизации"), settings_.width, 0.0f);
            px.Exchange(QStringLiteral("Метод обработки с помощью синхронизации"), measure, 0);
            // Stored numbers read back as the setters map texts: 0 is its own word, any other the last one.
            settings_.edge = edge == 0 ? Edge::Rising : Edge::Falling;
            // A stored 1 gives the front length; 2, 7 or -1 all give the front count, so measure
            // never holds a value outside the enum.
            settings_.measure = measure == 0   ? EdgeMeasure::PulseWidth
                                : measure == 1 ? EdgeMeasure::FrontLength
                                               : EdgeMeasure::FrontCount;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput) {
            // The array is stored first because ComputeAndSend reads only kept_.
            Keep(kept_, in, jov::array::CountRule::AsReceived);
            ComputeAndSend();
        }
        // Every arrival is finished, whichever pin it came in on, and with the count rule given to
        // Keep.
        FinishArrival(in, jov::array::CountRule::AsReceived);
    }

    void Changed() {
        // Outside a run the new setting is only stored and marked as modified; during a run the
        // results for the kept array are sent at once.
        if (RunFlag()) ComputeAndSend();
        SetModifiedFlag();
    }

    void ComputeAndSend() {
        // Before the first array there is nothing to measure, so a setter called early in a run
        // sends nothing.
        if (!kept_.Holds(1)) return;
        // One array can send several numbers on the same pin, one after another in the order
        // MeasureEdges gives them. An empty result sends nothing, not even a zero.
        for (float value :
             jov::array::MeasureEdges(jov::array::FloatsOf(kept_.array, kept_.count, scratch_), settings_))
            SendNumber(kOutput, value);
    }

    jov::array::KeptArray kept_;
    jov::array::EdgeSettings settings_;
    // A member, not a local, so its storage can be used again from one array to the next.
    std::vector<float> scratch_;
};

JOV_COMPONENT(CJovArrayAnalyzerSynchroCtrl, {.progId = "JOV.ArrayAnalyzerCtrlSynchro.1",
                                             .name = "Синхронизация массива",
                                             .group = jov::Group::Array,
                                             .icon = "_|‾",
                                             .help = "Находит фронты в массиве и посылает ширину импульса, длину "
                                                     "фронтов или их число"})
