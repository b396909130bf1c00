// An arithmetic operation of each element of an array with a constant, which a pin can also set.
#include "components/array/common/array_to_array.h"
#include "components/array/common/shaping_math.h"

#include <array>

namespace {

using jov::array::ConstantOperation;

// Combines each element of an array with one constant by a selectable operation. The constant
// comes from the property or from pin 3, and both write the same member. ComputeFrom turns the
// stored operation number into an operation and has ApplyConstant fill the output buffer.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Операция с константой"};

// The words of the operations, by stored number.
constexpr std::array<const char16_t*, 7> kOperationWords{
    u"Addition",
    u"Subtraction",
    u"Multiplication",
    u"Division",
    u"Constant in degrees of the elements of the array",
    u"Array Elements in the degree of constants",
    u"Logarithm of the array elements on the basis of constant",
};

}  // namespace

class CJovArrayAnalyzerConstCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerConstCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerConstCtrl>& m) {
        using C = CJovArrayAnalyzerConstCtrl;
        DescribeAbout(m);
        m.Property(1, "Constant", "Константа операции", &C::GetConstant, &C::SetConstant);
        m.Property(2, "OperationType", "Действие над элементами и константой", &C::GetOperationType,
                   &C::SetOperationType);
    }

    float GetConstant() const { return constant_; }
    void SetConstant(float constant) {
        constant_ = constant;
        Changed(true);
    }
    QString GetOperationType() const {
        // The stored number goes through ConstantOperationOf before it indexes the table, as a
        // loaded number is not checked in this class. The index must lie within 0 to 6.
        return QString::fromUtf16(
            kOperationWords[static_cast<std::size_t>(jov::array::ConstantOperationOf(operation_))]);
    }
    // Any word not in the table is the logarithm.
    void SetOperationType(const QString& text) {
        // The fallback is stored first and stays unless a word matches exactly: "Division" is
        // entry 3 and stores 3, while "division" differs in case and leaves the logarithm.
        operation_ = static_cast<std::int32_t>(ConstantOperation::Logarithm);
        for (std::size_t i = 0; i < kOperationWords.size(); ++i)
            if (text == QStringView(kOperationWords[i])) operation_ = static_cast<std::int32_t>(i);
        Changed(true);
    }

private:
    // Must differ from the base class's kInput and kOutput, because RefreshData tells the constant
    // from the array by this number.
    enum { kConstantPin = 3 };

    void AddPins() override {
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Входной массив")
                   .Kind(jov::kind::kFloatArray)
                   .At(1.0f / 3));
        AddPin(
            jov::Output(kOutput, jov::PinType::OUT_PARRAY, "A{ Y }", "Выходной массив").Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kConstantPin, jov::PinType::IN_SIGNAL, "Константа", "Значение константы")
                   .Kind(jov::kind::kFloat)
                   .At(2.0f / 3));
    }

    // A constant on its pin computes at once, running or not.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kConstantPin) {
            // The pin overwrites the property's own member, so GetConstant and ExchangeOwn then
            // give the last value received, not the one set by hand.
            constant_ = in.AsFloat();
            Compute();
        }
        // Every arrival goes on to the base class, the constant's included, so the array pin needs
        // no case here.
        CArrayToArrayCtrl::RefreshData(in);
    }

    void ComputeFrom(std::span<const float> x) override {
        SendOut(jov::array::ApplyConstant(x, Out(), jov::array::ConstantOperationOf(operation_), constant_));
    }

    void ExchangeOwn(tv::PropExchange& px) override {
        // Below this version neither value is exchanged and both members keep what they hold.
        if (LoadedVersion() < 0x10000) return;
        px.Exchange(QStringLiteral("Константа для арифметических действий"), constant_, 0.0f);
        px.Exchange(QStringLiteral("Арифметическое действие"), operation_, 0);
    }

    float constant_ = 0.0f;
    // Held as a plain integer so that it can be exchanged directly; 0 is Addition, the same
    // default as in ExchangeOwn.
    std::int32_t operation_ = 0;
};

JOV_COMPONENT(CJovArrayAnalyzerConstCtrl, {.progId = "JOV.ArrayAnalyzerConst.1",
                                           .name = "Операция с константой",
                                           .group = jov::Group::Array,
                                           .icon = "y∘c",
                                           .help = "Арифметическое действие элементов массива с константой"})
