/*
 * Builds the lists of extreme and mismatched values that a sweep feeds to components. Pin inputs
 * are closures that carry their own copy of what they send, so building a list sends nothing and
 * an entry can be sent later, or more than once. Property values are plain variants that the
 * caller sets itself. Random parts come from the caller's generator, so the same seed and the same
 * order of calls give the same values; a new draw placed early shifts those after it.
 */
#include "tests/sweep/hostile.h"

#include "base/contract.h"

#include <bit>
#include <limits>

namespace sweep {

namespace {

namespace kind = jov::kind;
using F = std::numeric_limits<float>;
using D = std::numeric_limits<double>;
using I = std::numeric_limits<std::int32_t>;

// F::min() is the smallest positive normal number, not the most negative one, which is -F::max().
// Both signs of NaN and of zero are listed because they differ in their bits.
const std::vector<float> kFloats = {
    F::quiet_NaN(), -F::quiet_NaN(), F::infinity(), -F::infinity(), F::max(), -F::max(), F::min(), F::denorm_min(),
    0.0f,           -0.0f,           -1.0f,         1e9f,           -1e9f,    0.5f};
// D::max() and 1e300 are finite here but beyond the range of a float, about 3.4e38, and
// D::denorm_min() is far below the smallest float.
const std::vector<double> kDoubles = {D::quiet_NaN(),  D::infinity(), -D::infinity(), D::max(), -D::max(), D::min(),
                                      D::denorm_min(), 0.0,           -1.0,           1e300};
// I::min() has no positive counterpart, so negating it overflows. 1 << 24 is 16777216, the point
// past which a float no longer holds every whole number.
const std::vector<std::int32_t> kInts = {I::min(), I::max(), 0, -1, 1, 1 << 24, -(1 << 24)};
// Kinds that no pin expects as a plain value: the manager, texts, dispatch, doubles, records, arrays, nonsense.
const std::vector<std::int32_t> kWrongKinds = {kind::kManager,
                                               kind::kText,
                                               kind::kLabelledText,
                                               kind::kDispatch,
                                               kind::kDouble,
                                               kind::kElementRecord,
                                               kind::kAlignedSet,
                                               kind::kStructure,
                                               kind::kFloatArray,
                                               kind::kStringArray,
                                               -1,
                                               I::max()};

QString Repeated(QChar c, int n) {
    return QString(n, c);
}

}  // namespace

// The list is built on the first call and lives to the end of the program, so references and
// indices into it stay good. PropertyValues takes entry 1 for its long text, so new texts belong
// at the end.
const std::vector<QString>& OddTexts() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        // A default QString is null as well as empty.
        t.push_back(QString());
        t.push_back(Repeated(u'Ж', 100000));
        t.push_back(Repeated(u';', 100000));
        // The length of 10 counts the bytes of the literal. The zero character is added
        // separately, so the text has 10 + 1 + 9 = 20 units, and a reader that stops at the zero
        // sees only the first 10.
        t.push_back(QString::fromUtf8("\x01\x02\t\r\n\x1b[2J\x7f", 10) + QChar(0) + QStringLiteral("after nul"));
        // Neither surrogate has its partner beside it, so the text is not valid UTF-16 and does
        // not survive a trip through UTF-8.
        t.push_back(QString(QChar(0xD800)) + QStringLiteral("lone high") + QChar(0xDFFF));
        t.push_back(QString(QChar(0xDC00)));
        t.push_back(QStringLiteral("%s%n%d%x%%{0}"));
        t.push_back(QStringLiteral("1e999"));
        t.push_back(QStringLiteral("-nan"));
        t.push_back(QStringLiteral("  12,5  "));
        t.push_back(QStringLiteral(";;;;"));
        t.push_back(QStringLiteral("a;b;c;\\d/e"));
        t.push_back(QStringLiteral("<x a=\"&amp;\"/>]]>"));
        // The first character, U+202E, is invisible and turns the display of what follows from
        // right to left.
        t.push_back(QStringLiteral("\u202Eобратно"));
        return t;
    }();
    return texts;
}

std::vector<PinInput> PinInputs(std::mt19937& random, bool fullArray) {
    std::vector<PinInput> inputs;
    const auto add = [&](std::string what, std::function<void(rig::Instance&, std::int32_t)> send) {
        inputs.push_back({std::move(what), std::move(send)});
    };
    for (float f : kFloats)
        add("float " + std::to_string(f), [f](rig::Instance& c, std::int32_t pin) { c.Send(pin, f); });
    for (std::int32_t i : kInts)
        add("int " + std::to_string(i), [i](rig::Instance& c, std::int32_t pin) { c.SendInt(pin, i); });
    for (std::int32_t k : kWrongKinds) {
        // The bits are drawn while the list is built, not inside the closure, so sending the entry
        // again repeats the same value.
        const std::uint32_t bits = random();
        add("bits of kind " + std::to_string(k),
            [bits, k](rig::Instance& c, std::int32_t pin) { c.SendBits(pin, bits, k); });
    }
    for (double d : kDoubles)
        add("double " + std::to_string(d), [d](rig::Instance& c, std::int32_t pin) { c.SendDouble(pin, d); });
    // Here and in the next entry the value takes the route for doubles while its kind claims a
    // float or an integer.
    add("double of kind 1",
        [](rig::Instance& c, std::int32_t pin) { c.SendDouble(pin, D::quiet_NaN(), kind::kFloat); });
    add("double of kind 0", [](rig::Instance& c, std::int32_t pin) { c.SendDouble(pin, D::max(), kind::kInteger); });

    // The closures keep the index and look the text up when they send, which spares a copy of the
    // long texts in each entry.
    for (std::size_t t = 0; t < OddTexts().size(); ++t) {
        add("text #" + std::to_string(t), [t](rig::Instance& c, std::int32_t pin) { c.SendText(pin, OddTexts()[t]); });
        add("label #" + std::to_string(t),
            [t](rig::Instance& c, std::int32_t pin) { c.SendInt(pin, 1, kind::kLabelledText, OddTexts()[t]); });
        add("float with label #" + std::to_string(t),
            [t](rig::Instance& c, std::int32_t pin) { c.Send(pin, F::quiet_NaN(), OddTexts()[t]); });
    }
    add("typed null", [](rig::Instance& c, std::int32_t pin) { c.SendTyped(pin, nullptr); });
    const auto typed = [&](std::string what, tv::TypedValue value) {
        // The value is captured by copy because v is reused below. The pointer passed on refers to
        // the closure's own copy, so it is good only while the entry exists.
        add("typed " + what, [value](rig::Instance& c, std::int32_t pin) { c.SendTyped(pin, &value); });
    };
    tv::TypedValue v;
    v.kind = kind::kText;  // a text kind without a text
    typed("text kind without text", v);
    // The reset clears the kind, value, payload and aux of the previous case; where it is left out
    // below, the kind is meant to carry over.
    v = {};
    v.kind = kind::kElementRecord;
    v.payload = F::quiet_NaN();
    v.aux = I::min();
    typed("element record", v);
    v = {};
    v.kind = kind::kAlignedSet;
    v.payload = std::vector<float>{};
    typed("empty aligned set", v);
    // The kind is still that of an aligned set, so only the payload and aux change.
    v.payload = std::vector<float>(100000, F::infinity());
    v.aux = I::max();
    typed("large aligned set", v);
    v = {};
    v.kind = kind::kStructure;
    v.payload = tv::Block();
    typed("null structure", v);
    v.payload = tv::Block(3);
    v.aux = -1;
    typed("short structure", v);
    v = {};
    v.kind = kind::kDouble;
    v.SetDouble(D::quiet_NaN());
    v.payload = QStringLiteral("text beside a double");
    typed("double with a text", v);
    v = {};
    v.kind = I::max();
    // This is the thirteenth draw, after one for each of the twelve wrong kinds.
    v.value = random();
    typed("unknown kind", v);

    // Arrays: null views, empty ones, counts that lie, element kinds that differ from the kind sent.
    const auto array = [&](std::string what, tv::ArrayView view, std::int32_t count, std::int32_t k) {
        add("array " + what,
            [view, count, k](rig::Instance& c, std::int32_t pin) { c.SendArray(pin, view, count, k); });
    };
    array("null, count 0", {}, 0, kind::kFloatArray);
    array("null, count 100", {}, 100, kind::kFloatArray);
    array("null strings, count 100", {}, 100, kind::kStringArray);
    array("empty", tv::ArrayView::NewFloats(0), 0, kind::kFloatArray);
    // Ten floats are there and 1000 are claimed; a receiver has to go by the view's own size.
    array("count beyond its end", tv::ArrayView::NewFloats(10), 1000, kind::kFloatArray);
    array("negative count", tv::ArrayView::NewFloats(10), -1, kind::kFloatArray);
    array("largest count", tv::ArrayView::NewFloats(10), I::max(), kind::kFloatArray);
    array("smallest count", tv::ArrayView::NewFloats(10), I::min(), kind::kFloatArray);
    array("doubles sent as floats", tv::ArrayView::NewDoubles(64), 64, kind::kFloatArray);
    array("strings sent as floats", tv::ArrayView::NewStrings(64), 64, kind::kFloatArray);
    array("floats sent as strings", tv::ArrayView::NewFloats(64), 64, kind::kStringArray);
    array("floats of kind 1", tv::ArrayView::NewFloats(64), 64, kind::kFloat);
    // Only one float lies from index 99 on in a buffer of 100, yet ten are asked for and ten are
    // claimed.
    array("the tail of a buffer", tv::ArrayView::NewFloats(100).Sub(99, 10), 10, kind::kFloatArray);
    {
        std::vector<float> odd(4096);
        // The index wraps round the fourteen extremes, so all of them recur through the 4096
        // elements.
        for (std::size_t i = 0; i < odd.size(); ++i)
            odd[i] = kFloats[i % kFloats.size()];
        array("of extremes", tv::ArrayView::FromFloats(odd), static_cast<std::int32_t>(odd.size()), kind::kFloatArray);
        array("one NaN", tv::ArrayView::FromFloats(std::vector<float>{F::quiet_NaN()}), 1, kind::kFloatArray);
    }
    {
        const tv::ArrayView texts = tv::ArrayView::NewStrings(OddTexts().size());
        for (std::size_t i = 0; i < OddTexts().size(); ++i)
            texts.SetString(i, OddTexts()[i]);
        array("of odd texts", texts, static_cast<std::int32_t>(OddTexts().size()), kind::kStringArray);
        // The view holds one element for each odd text, fourteen in all, against a count of 1000.
        array("of odd texts beyond its end", texts, 1000, kind::kStringArray);
    }
    if (fullArray) {
        const tv::ArrayView full = tv::ArrayView::NewFloats(jov::kArrayCapacity);
        std::uniform_real_distribution<float> spread(-1e6f, 1e6f);
        for (float& f : full.WritableFloats())
            f = spread(random);
        // The remainder keeps the index within the array. One NaN lands at a random place among
        // finite numbers, so it can upset a sum or a search for the largest value.
        full.WritableFloats()[static_cast<std::size_t>(random() % jov::kArrayCapacity)] = F::quiet_NaN();
        array("full", full, jov::kArrayCapacity, kind::kFloatArray);
        // The count is one more than the capacity, the smallest step past the end.
        array("full, counted beyond", full, jov::kArrayCapacity + 1, kind::kFloatArray);
        const tv::ArrayView fullTexts = tv::ArrayView::NewStrings(jov::kArrayCapacity);
        array("full of empty texts", fullTexts, jov::kArrayCapacity, kind::kStringArray);
    }
    return inputs;
}

std::vector<PinInput> ChannelInputs(std::int32_t channelId, const QString& channelName) {
    std::vector<PinInput> inputs;
    // The label is taken by value and copied into the closure, so the entry does not depend on the
    // caller's channelName.
    const auto channel = [&](std::string what, std::int32_t id, QString label) {
        inputs.push_back({"channel " + what, [id, label](rig::Instance& c, std::int32_t pin) {
                              c.SendInt(pin, id, kind::kLabelledText, label);
                          }});
    };
    channel("of the server", channelId, channelName + u';');
    // One id comes with two names: for a channel named A the label is "A;A;".
    channel("of the server, twice", channelId, channelName + u';' + channelName + u';');
    // The case holds only while the server has no channel with this id.
    channel("unknown", 987654, QStringLiteral("Нет такого;"));
    channel("without a name", channelId, QString());
    channel("with a negative id", -1, channelName + u';');
    // Each semicolon ends a name, so the label stands for 1000 empty names.
    channel("of many empty names", 0, QString(1000, u';'));
    return inputs;
}

// Values of the property's own type come first, then a tail that is the same for every type. Types
// without a case of their own get the integers.
std::vector<tv::Variant> PropertyValues(tv::VarType type, std::mt19937& random) {
    std::vector<tv::Variant> values;
    switch (type) {
        case tv::VarType::I2:
            values = {std::int16_t{-32768}, std::int16_t{32767}, std::int16_t{0}, std::int16_t{-1}};
            break;
        case tv::VarType::Bool:
            // Raw 0 and -1 are the automation forms of false and true; 1 and 0x1234 are non-zero
            // without being -1, so a test against -1 and a test against zero disagree on them.
            values = {tv::VBool::FromRaw(0), tv::VBool::FromRaw(-1), tv::VBool::FromRaw(1), tv::VBool::FromRaw(0x1234)};
            break;
        case tv::VarType::R4:
            for (float f : kFloats)
                values.emplace_back(f);
            break;
        case tv::VarType::R8:
            for (double d : kDoubles)
                values.emplace_back(d);
            break;
        case tv::VarType::BStr:
            for (const QString& t : OddTexts())
                values.emplace_back(t);
            break;
        default:
            for (std::int32_t i : kInts)
                values.emplace_back(i);
            // Only this branch draws from the generator; for the other types its state stays as it
            // was.
            values.emplace_back(static_cast<std::int32_t>(random()));
            // The bits equal those of -1, but the unsigned type makes it 4294967295, above the
            // largest signed integer.
            values.emplace_back(std::uint32_t{0xFFFFFFFF});
            break;
    }
    // Every other kind, as a script may pass.
    values.emplace_back();
    values.emplace_back(QStringLiteral("не число"));
    values.emplace_back(D::quiet_NaN());
    values.emplace_back(D::max());
    values.emplace_back(std::int64_t{std::numeric_limits<std::int64_t>::min()});
    values.emplace_back(tv::ArrayView());
    values.emplace_back(tv::ArrayView::NewFloats(3));
    // Entry 1 is the text of 100000 letters, here wrapped in a typed value.
    values.emplace_back(tv::TypedValue::FromText(OddTexts()[1]));
    values.emplace_back(tv::Block());
    values.emplace_back(tv::DispatchRef{});
    return values;
}

std::string Describe(const tv::Variant& value) {
    const std::string type = std::to_string(static_cast<int>(value.Type()));
    const auto text = value.ToText();
    // A value that does not convert to text is described by its type number alone.
    if (!text) return "a value of type " + type;
    // Only the first 40 characters are shown, so a text of 100000 stays readable in a message;
    // dots before the closing quote mark the cut, and a text of exactly 40 has none.
    return "type " + type + " \"" + text->left(40).toStdString() + (text->size() > 40 ? "...\"" : "\"");
}

}  // namespace sweep
