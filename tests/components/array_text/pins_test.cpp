// The published pins and the own properties (dispatch id and default) of the pass, the text and date makers, the
// text converters and the synchronisation component.
#include "tests/components/array_text/text_fixture.h"

#include <optional>

using namespace array_test;

namespace {

// One expected pin. AsPublished compares each field with its published counterpart by plain
// equality. The rows in Cases() are brace-initialised by position, so reordering these fields
// means reordering every row; swapping two of the same type, such as x and y, would still compile.
struct PinRow {
    int number;
    jov::PinSide side;
    jov::PinType type;
    // Listed apart from type because neither fixes the other: IN_PARRAY_STRING occurs with 101 and
    // with 104, and IN_SIGNAL with 0 and with 1.
    int kind;
    // In the table x is 0 on the left side and 1 on the right, and y spaces the pins of one side
    // evenly: pin k of n sits at k / (n + 1). The four right pins of JOV.ArrayPass.1 are therefore
    // at 0.2, 0.4, 0.6 and 0.8, and a lone pin is at 0.5.
    float x, y;
    bool flagA, flagB;
    const char* shortName;
    const char* description;
};

// A member is looked up by name for its id; a row with a default also has its current value read
// from the freshly made component.
struct PropertyRow {
    const char* name;
    tv::DispId id;
    tv::Variant defaultValue;  // a null variant for a method
};

struct Case {
    const char* progId;
    std::vector<PinRow> pins;  // before the property-manager pin, which comes last
    std::vector<PropertyRow> properties;
};

// The positions are compared for exact equality, so these must round to the same float as the
// published ones; a shortened decimal such as 0.333f would fail.
constexpr float kThird = 1.0f / 3, kTwoThirds = 2.0f / 3;

// Builds the whole table anew on each call. To cover another component, add a Case here; the test
// loop needs no change. Pin rows go in published order, because row i is checked against pin i.
std::vector<Case> Cases() {
    using enum jov::PinSide;
    using enum jov::PinType;
    return {
        {"JOV.ArrayPass.1",
         {{1, Left, IN_BOOL, 0, 0, kThird, false, false, "Старт/Стоп", "Начать проход"},
          {2, Left, IN_PARRAY, 101, 0, kTwoThirds, false, false, "Массив", "Входной массив"},
          {3, Right, OUT_SIGNAL, 1, 1, 0.2f, true, true, "Номер", "Текущий номер"},
          {4, Right, OUT_SIGNAL, 1, 1, 0.4f, true, true, "Значение", "Текущее значение"},
          {5, Right, OUT_BOOL, 0, 1, 0.6f, true, true, "Сигнал", "Сигнал задержки"},
          {6, Right, OUT_BOOL, 0, 1, 0.8f, true, true, "Окончание", "Окончание"}},
         {{"PassDelay", 2, tv::Variant(1.0f)}, {"SignalDelay", 3, tv::Variant(0.5f)}}},
        {"JOV.ArrayMakerStr.1",
         {{1, Left, IN_STRING, 4, 0, 0.25f, false, false, "Y n", "Новое значения для массива"},
          {2, Right, OUT_PARRAY_STRING, 104, 1, 0.5f, true, true, "{ Y }", "Сформированный массив"},
          {3, Left, IN_BOOL, 0, 0, 0.5f, true, false, "Сброс", "Сброс массива"},
          {4, Left, IN_SIGNAL, 1, 0, 0.75f, false, false, "Размер", "Размер массива"}},
         {{"ArrayAutoSize", 1, tv::Variant(1)}, {"ArraySize", 2, tv::Variant(0)}, {"ClearArray", 3, {}}}},
        {"JOV.ArrayMakerDate.1",
         {{1, Left, IN_BOOL, 0, 0, 0.25f, true, false, "Импульс",
           "Импульс для записи текущего значения времени-даты в массив"},
          {2, Right, OUT_PARRAY, 101, 1, 0.5f, true, true, "{ Y }", "Сформированный массив времени-даты"},
          {3, Left, IN_BOOL, 0, 0, 0.5f, true, false, "Сброс", "Сброс массива"},
          {4, Left, IN_SIGNAL, 1, 0, 0.75f, false, false, "Размер", "Размер массива"}},
         {{"ArrayAutoSize", 1, tv::Variant(1)}, {"ArraySize", 2, tv::Variant(0)}, {"ClearArray", 3, {}}}},
        {"JOV.TextSplitter.1",
         {{1, Left, IN_STRING, 4, 0, 0.5f, false, false, "Вход", "Входная строка"},
          {2, Right, OUT_PARRAY_STRING, 104, 1, 0.5f, true, true, "Массив", "Выходной массив"}},
         {{"Delimiter", 1, tv::Variant(QStringLiteral(";"))},
          {"UseSpecDelimiter", 2, tv::Variant(tv::VBool::FromRaw(0))},
          {"SpecDelimiter", 3, tv::Variant(QString())}}},
        {"JOV.StrArrToStr.1",
         {{1, Left, IN_PARRAY_STRING, 101, 0, 0.5f, false, false, "{ Y }", "Строковый массив"},
          {2, Right, OUT_STRING, 4, 1, 0.5f, true, true, "Текст", "Конвертированная строка"}},
         {{"Separator", 1, tv::Variant(QString())},
          {"UseSpecSeparator", 2, tv::Variant(tv::VBool::FromRaw(0))},
          {"SpecSeparator", 3, tv::Variant(QString())}}},
        {"JOV.FloatArrToStrArr.1",
         {{1, Left, IN_PARRAY, 101, 0, 0.5f, true, false, "{ Y }", "Численная информация"},
          {2, Right, OUT_PARRAY_STRING, 104, 1, 0.5f, true, true, "{ Y }", "Строковый массив"}},
         {{"Precision", 1, tv::Variant(0)}, {"Type", 2, tv::Variant(QStringLiteral("Text"))}}},
        {"JOV.StrArrToFloatArr.1",
         {{1, Left, IN_PARRAY_STRING, 104, 0, 0.5f, true, false, "{ Y }", "Текстовая информация"},
          {2, Right, OUT_PARRAY, 101, 1, 0.5f, true, true, "{ Y }", "Число"}},
         {}},
        {"JOV.ArrayAnalyzerStrValue.1",
         {{1, Left, IN_PARRAY_STRING, 104, 0, kThird, true, false, "{ Y }", "Входнй массив"},
          {2, Left, IN_SIGNAL, 0, 0, kTwoThirds, true, false, "Индекс", "Индекс требуемого элемента"},
          {3, Right, OUT_STRING, 4, 1, 0.5f, true, true, "Число(Yn)", "Выходное значение"}},
         {{"IndexOfValue", 1, tv::Variant(0.0f)}}},
        {"JOV.ArrayAnalyzerStrSize.1",
         {{1, Left, IN_PARRAY_STRING, 104, 0, 0.5f, true, false, "{ Y }", "Входной массив"},
          {2, Right, OUT_SIGNAL, 1, 1, 0.5f, true, true, "Число(Yn)", "Выходное значение"}},
         {}},
        {"JOV.ArrayAnalyzerCtrlSynchro.1",
         {{1, Left, IN_PARRAY, 101, 0, 0.5f, true, false, "{ Y }", "Входной массив"},
          {2, Right, OUT_SIGNAL, 1, 1, 0.5f, true, true, "Число(Yn)", "Выходное значение"}},
         {{"SynchroType", 1, tv::Variant(QStringLiteral("On a rising edge"))},
          {"SynchroLevel", 2, tv::Variant(0.0f)},
          {"SynchroWidth", 3, tv::Variant(0.0f)},
          {"SynchroMethod", 4, tv::Variant(QStringLiteral("Pulse Width"))}}},
    };
}

// Adds nothing to ArrayTest, from which it takes Make; it only gives the test its own suite name.
class PinsAndPropertiesTest : public ArrayTest {};

// Creates the components one after another within a single test. An EXPECT failure lets the loop
// go on, while an ASSERT failure ends the test and leaves the remaining components unchecked.
TEST_F(PinsAndPropertiesTest, AsPublished) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        const std::vector<rig::PublishedPin>& pins = component.Pins();
        // The extra one is the property-manager pin: six rows for JOV.ArrayPass.1 mean seven pins.
        // This has to be fatal, since the loop below indexes pins by the row count and would run
        // past a shorter list.
        ASSERT_EQ(pins.size(), c.pins.size() + 1);
        for (std::size_t i = 0; i < c.pins.size(); ++i) {
            const PinRow& row = c.pins[i];
            const rig::PublishedPin& pin = pins[i];
            // Adds the pin number to the component's trace, so a failure in any of the comparisons
            // below tells which pin of which component differs.
            SCOPED_TRACE(row.number);
            EXPECT_EQ(pin.number, row.number);
            EXPECT_EQ(pin.side, row.side);
            EXPECT_EQ(pin.type, row.type);
            EXPECT_EQ(pin.kind, row.kind);
            EXPECT_EQ(pin.x, row.x);
            EXPECT_EQ(pin.y, row.y);
            EXPECT_EQ(pin.flagA, row.flagA);
            EXPECT_EQ(pin.flagB, row.flagB);
            EXPECT_EQ(pin.shortName, QString::fromUtf8(row.shortName));
            EXPECT_EQ(pin.description, QString::fromUtf8(row.description));
        }
        const rig::PublishedPin& manager = pins.back();
        // Pins are numbered from 1, so the last number equals the count, for example 7 for
        // JOV.ArrayPass.1.
        EXPECT_EQ(manager.number, static_cast<int>(pins.size()));
        EXPECT_EQ(manager.side, jov::PinSide::Bottom);
        EXPECT_EQ(manager.type, jov::PinType::IN_MANAGE);

        // Only listed properties are checked, so one that is missing from the table goes
        // unnoticed. An empty list, as for JOV.StrArrToFloatArr.1, skips the loop.
        for (const PropertyRow& property : c.properties) {
            const QString name = QString::fromUtf8(property.name);
            SCOPED_TRACE(property.name);
            EXPECT_EQ(component.Scheme().GetIdOfName(name), std::optional<tv::DispId>(property.id));
            // A method such as ClearArray has its id checked but is never read through Get.
            if (property.defaultValue.IsEmpty()) continue;
            const std::optional<tv::Variant> value = component.Get(name);
            // Fatal, because the next line dereferences the optional.
            ASSERT_TRUE(value.has_value());
            EXPECT_TRUE(*value == property.defaultValue);
        }
    }
}

}  // namespace
