// Calculator: one of ten operations, chosen by name, applied to two inputs, with a fourth input that clears it.
#include "components/scalar/common/two_operand.h"
#include "platform/files/numbers.h"

#include <array>

namespace {

// Pairs an operation's published name with its function; the position in the table is what the
// project stores. An arrival on either operand pin replaces that operand, recomputes the result
// from both and sends it if that operand's reaction is on. The reset pin zeroes operands and
// result without sending. Property setters only store, so a new operation or operand takes effect
// at the next operand arrival.
struct Operation {
    const char* name;
    float (*compute)(float a, float b);
};

// Indices are persisted: the order is fixed.
constexpr std::array<Operation, 10> kOperations{{
    {"Addition", [](float a, float b) { return b + a; }},
    {"Subtraction", [](float a, float b) { return a - b; }},
    {"Multiplication", [](float a, float b) { return b * a; }},
    {"Division", [](float a, float b) { return b == 0.0f || std::isnan(b) ? 0.0f : a / b; }},
    {"Degree", [](float a, float b) { return static_cast<float>(std::pow(double{a}, double{b})); }},
    // Here the first input is the argument and the second the base.
    {"Logarithm",
     [](float a, float b) {
         // Written as a negated test so that NaN operands also end in 0. Base 1 is excluded
         // because its logarithm is 0 and would be the divisor below.
         if (!(b > 0.0f && a > 0.0f) || tv::WithinTolerance(b, 1.0f)) return 0.0f;
         // With first input 8 and second input 2 this is 0.903 / 0.301, which is 3.
         return static_cast<float>(std::log10(double{a})) / static_cast<float>(std::log10(double{b}));
     }},
    {"Root",
     [](float a, float b) {
         // A zero, negative or NaN operand gives 0, so odd roots of negative numbers are not
         // computed.
         if (!(a > 0.0f && b > 0.0f)) return 0.0f;
         // The second input is the degree: 27 and 3 give 27 to the power 1/3, about 3. The
         // reciprocal is rounded to float before it is widened, which affects the last digits.
         return static_cast<float>(std::pow(double{a}, double{1.0f / b}));
     }},
    {"Maximum", [](float a, float b) { return a >= b ? a : b; }},
    {"Minimum", [](float a, float b) { return a >= b ? b : a; }},
    {"Module",
     [](float a, float b) {
         // Each square is rounded to float before the sum. Working in double throughout could
         // change the last digits of results.
         const auto sq = [](float x) { return static_cast<float>(double{x} * double{x}); };
         // The length of the vector (a, b): 3 and 4 give the root of 25, which is 5.
         return static_cast<float>(std::pow(double{sq(b) + sq(a)}, 0.5));
     }},
}};
// Index of the last table entry. It is the fallback for unknown names and the upper bound for a
// usable index, so it must follow the table if entries are added.
constexpr std::int32_t kModule = 9;

}  // namespace

class CJovCalcCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovCalcCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Operation", "Действие над числами", &CJovCalcCtrl::GetOperation, &CJovCalcCtrl::SetOperation);
        m.Property(2, "FirstReaction", "Реакция на изменение первого операнда", &CJovCalcCtrl::GetFirstReaction,
                   &CJovCalcCtrl::SetFirstReaction);
        m.Property(3, "SecondRaction", "Реакция на изменение второго операнда", &CJovCalcCtrl::GetSecondReaction,
                   &CJovCalcCtrl::SetSecondReaction);
        m.Property(4, "First", "Первый операнд", &CJovCalcCtrl::GetFirst, &CJovCalcCtrl::SetFirst);
        m.Property(5, "Second", "Второй операнд", &CJovCalcCtrl::GetSecond, &CJovCalcCtrl::SetSecond);
    }

    // Any index outside the table reads as the last operation.
    QString GetOperation() const {
        // The index loaded from a project is not range-checked, so it is checked here before it
        // indexes the table.
        const bool known = operation_ >= 0 && operation_ < kModule;
        return QString::fromLatin1(kOperations[static_cast<std::size_t>(known ? operation_ : kModule)].name);
    }
    // Names match case-sensitively; any other text selects the last operation.
    void SetOperation(const QString& name) {
        // The loop stops short of the last entry, whose name is covered by this preset. The new
        // operation does not recompute result_.
        operation_ = kModule;
        for (std::int32_t i = 0; i < kModule; ++i)
            if (name == QLatin1String(kOperations[static_cast<std::size_t>(i)].name)) operation_ = i;
        SetModifiedFlag();
    }
    // Any nonzero setting reads as 1, so a raw -1 that was stored comes back as 1.
    tv::VBool GetFirstReaction() const { return tv::VBool::FromRaw(firstReaction_ != 0 ? 1 : 0); }
    void SetFirstReaction(tv::VBool v) { Store(firstReaction_, v.raw); }
    tv::VBool GetSecondReaction() const { return tv::VBool::FromRaw(secondReaction_ != 0 ? 1 : 0); }
    void SetSecondReaction(tv::VBool v) { Store(secondReaction_, v.raw); }
    float GetFirst() const { return first_; }
    // Stores the operand without computing or sending; the next arrival on the other pin uses it.
    void SetFirst(float v) { Store(first_, v); }
    float GetSecond() const { return second_; }
    void SetSecond(float v) { Store(second_, v); }

private:
    // The reset pin came last, after the output; stored links know it as pin 4.
    enum Pin { kFirst = 1, kSecond, kOutput, kReset };

    template <class T, class V>
    void Store(T& field, V value) {
        field = value;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Арифметика"));
        AddPin(jov::Input(kFirst, jov::PinType::IN_SIGNAL, "Вход 1", "На вход подается первое число").At(0.25f));
        AddPin(jov::Input(kSecond, jov::PinType::IN_SIGNAL, "Вход 2", "На вход подается второе число"));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "На выходе результат действия над числами"));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "Сброс в ноль").At(0.75f).Flags(true, true));
        AddPropertyManagerPin();
    }

    // Projects saved under 0x10000 hold no operands; theirs stay 0.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Действие"), operation_, 0);
            px.Exchange(QStringLiteral("Реакция на изменение первого операнда"), firstReaction_, 1);
            px.Exchange(QStringLiteral("Реакция на изменение второго операнда"), secondReaction_, 1);
        }
        if (LoadedVersion() > 0x10000) {
            px.Exchange(QStringLiteral("Первый операнд"), first_, 1.0f);
            px.Exchange(QStringLiteral("Второй операнд"), second_, 1.0f);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only the operand that arrived changes and the other keeps its last value. Under
        // Subtraction, 5 on the first pin and then 3 on the second give 2.
        if (in.pin == kFirst || in.pin == kSecond) {
            (in.pin == kFirst ? first_ : second_) = in.AsFloat();
            if (operation_ >= 0 && operation_ <= kModule)
                result_ = kOperations[static_cast<std::size_t>(operation_)].compute(first_, second_);
            // The result is computed even with the reaction off; the reaction only decides whether
            // it is sent. Turning one off lets an operand be loaded silently until the other
            // triggers the output.
            if ((in.pin == kFirst ? firstReaction_ : secondReaction_) != 0) SendValue(kOutput, HelpString(), result_);
        } else if (in.pin == kReset) {
            // Any arrival on the reset pin clears, whatever its value. Nothing is sent, so
            // receivers keep the last result until an operand arrives.
            first_ = second_ = result_ = 0;
        }
        CJovBasicOle::RefreshData(in);
    }

    std::int32_t operation_ = 0;
    // Not saved with the project; it starts at 0 and is rebuilt by the first operand arrival.
    float result_ = 0;
    float first_ = 0;
    float second_ = 0;
    std::int32_t firstReaction_ = 0;
    std::int32_t secondReaction_ = 0;
};

JOV_COMPONENT(CJovCalcCtrl, {.progId = "JOV.Calc.1",
                             .name = "Арифметика",
                             .group = jov::Group::Scalar,
                             .icon = "f(a,b)",
                             .help = "Выполняет над двумя числами выбранное действие"})
