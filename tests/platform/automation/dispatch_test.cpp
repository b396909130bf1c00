// Dispatch through one members table: calls by id, names, type information and their failures.
#include "platform/automation/control.h"
#include "platform/automation/members.h"

#include <gtest/gtest.h>

#include <array>

namespace tv {
namespace {

// Drives a small control through dispatch ids and names, then checks the results, the error codes
// and the type information. Gauge supplies the members, and its constructor binds the instance to
// a table that is built and sealed on first use. Variant arguments are converted to the C++
// parameter types on the way in, so an argument that cannot be converted fails the call. Another
// test builds a table of its own, so that it can look at the flags of single entries.
class Gauge : public Control {
public:
    float level = 0;
    QString Name() const { return QStringLiteral("base"); }
    QString OwnName() const { return QStringLiteral("own"); }
    // The float is cut towards zero before the sum, so Add(2, 2.5f) is 2 + 2 = 4.
    std::int32_t Add(std::int32_t a, float b) { return a + static_cast<std::int32_t>(b); }
    // whole must be set first, because rest is computed from it: 2.5 gives whole 2, then 2.5 - 2 =
    // 0.5 as text. The value has to fit in 32 bits for the cast to be defined.
    void Split(double value, std::int32_t& whole, QString& rest) {
        whole = static_cast<std::int32_t>(value);
        rest = QStringLiteral("%1").arg(value - whole);
    }
    // Nothing is ever returned. The throw shows that Call reports HResult::Exception to its caller
    // instead of letting the exception out.
    std::int32_t Fail() { throw DispatchError("refused"); }
    // The modulo keeps every index inside the four cells: 5 reads cell 1, and -1 becomes a huge
    // unsigned number whose remainder is 3.
    float Cell(std::int32_t i) const { return cells[static_cast<std::size_t>(i) % cells.size()]; }
    void SetCell(std::int32_t i, float v) { cells[static_cast<std::size_t>(i) % cells.size()] = v; }
    std::array<float, 4> cells{};

    static const DispatchTable& Table() {
        // A function-local static is initialised once and lives until the program ends, so the
        // address given to Bind stays valid for every Gauge.
        static const DispatchTable table = [] {
            DispatchTable t;
            {
                Members<Gauge> m(t);
                m.SetInherited(true);
                m.Property(1, "Level", "Уровень", &Gauge::level);
                // The null setter makes the property read-only, and a put to id 2 then answers
                // MemberNotFound.
                m.Property(2, "Name", "Имя", &Gauge::Name, nullptr);
                m.SetInherited(false);
                // Id 2 is registered a second time, now as the class's own. It wins over the
                // inherited entry, so reading id 2 gives "own" and not "base".
                m.Property(2, "Name", "Своё имя", &Gauge::OwnName, nullptr);
                // Both names resolve to id 3, while the type information lists the function under
                // the alias.
                m.Method(3, "Add", "Сумма", &Gauge::Add).Alias("Сложить значения");
                m.Method(4, "Split", "", &Gauge::Split);
                m.Method(5, "Fail", "", &Gauge::Fail);
                m.IndexedProperty(6, "Cell", "Ячейка", &Gauge::Cell, &Gauge::SetCell);
            }
            t.Seal();
            return t;
        }();
        return table;
    }
    Gauge() { Bind(&Table(), {QUuid::createUuidV5(QUuid(), QStringLiteral("Test.Gauge.1")), "Test.Gauge.1"}, this); }
};

TEST(Dispatch, CallsByIdWithConvertedArguments) {
    Gauge g;
    Variant result;
    // The text "2" becomes the integer 2 and 2.5 stays a float that Add cuts to 2, hence 4.
    ASSERT_EQ(g.Call(3, {Variant("2"), Variant(2.5)}, &result), HResult::Ok);
    EXPECT_EQ(result, Variant(4));
    ASSERT_EQ(g.PutProperty(1, Variant("1.25")), HResult::Ok);
    EXPECT_EQ(g.level, 1.25f);
    EXPECT_TRUE(g.IsModified());
    g.GetProperty(1, result);
    EXPECT_EQ(result, Variant(1.25f));
    EXPECT_EQ(g.ProgId(), QStringLiteral("Test.Gauge.1"));
    EXPECT_FALSE(g.ClassId().isNull());
}

TEST(Dispatch, WrongCallsFailHarmlessly) {
    Gauge g;
    // The 7 is a marker: it must still be there after the failed calls below, which shows that
    // they leave the result alone.
    Variant result(7);
    EXPECT_EQ(g.Call(3, {Variant(1)}, &result), HResult::BadParamCount);
    EXPECT_EQ(g.Call(3, {Variant(1), Variant(1), Variant(1)}, &result), HResult::BadParamCount);
    EXPECT_EQ(g.Call(3, {Variant("x"), Variant(1)}, &result), HResult::TypeMismatch);
    EXPECT_EQ(g.Call(3, {Variant(1), Variant(ArrayView::NewFloats(1))}, &result), HResult::TypeMismatch);
    EXPECT_EQ(g.Call(99, {}, &result), HResult::MemberNotFound);
    EXPECT_EQ(g.PutProperty(2, Variant("x")), HResult::MemberNotFound);  // read-only
    // 1e300 is beyond the range of a float, so the put fails before level is assigned.
    EXPECT_EQ(g.PutProperty(1, Variant(1e300)), HResult::TypeMismatch);
    EXPECT_EQ(result, Variant(7));
    EXPECT_EQ(g.level, 0.0f);
    EXPECT_EQ(g.Call(5, {}, &result), HResult::Exception);
    // An out parameter needs a by-reference argument.
    EXPECT_EQ(g.Call(4, {Variant(2.5), Variant(0), Variant(QString())}), HResult::TypeMismatch);
}

TEST(Dispatch, OutParametersAreWrittenBack) {
    Gauge g;
    Variant whole(0), rest{QString()};
    // The references write through to whole and rest, so both must outlive args.
    std::array<Variant, 3> args = {Variant(2.5), Variant::Ref(whole), Variant::Ref(rest)};
    ASSERT_EQ(g.Invoke(4, InvokeKind::Method, args, nullptr), HResult::Ok);
    EXPECT_EQ(whole, Variant(2));
    EXPECT_EQ(rest, Variant(QStringLiteral("0.5")));
}

TEST(Dispatch, NamesResolveCaseInsensitivelyIncludingSecondNames) {
    Gauge g;
    EXPECT_EQ(g.GetIdOfName(u"level"), 1);
    EXPECT_EQ(g.GetIdOfName(u"LEVEL"), 1);
    EXPECT_EQ(g.GetIdOfName(u"Add"), 3);
    EXPECT_EQ(g.GetIdOfName(u"СЛОЖИТЬ значения"), 3);
    // Only a whole name matches; a known name with a letter added finds nothing.
    EXPECT_EQ(g.GetIdOfName(u"Levels"), std::nullopt);
}

TEST(Dispatch, OwnIdHidesTheBaseAndComesFirst) {
    Gauge g;
    Variant name;
    g.GetProperty(2, name);
    EXPECT_EQ(name, Variant(QStringLiteral("own")));
    const TypeInfo& info = g.GetTypeInfo();
    // Two and not three: the hidden inherited Name is left out, and the indexed Cell appears among
    // the functions.
    ASSERT_EQ(info.Variables().size(), 2u);
    EXPECT_EQ(info.Variables()[0].name, QStringLiteral("Name"));
    EXPECT_TRUE(info.Variables()[0].readOnly);
    EXPECT_EQ(info.Variables()[1].name, QStringLiteral("Level"));
    EXPECT_EQ(info.Functions()[0].name, QStringLiteral("Сложить значения"));
    EXPECT_EQ(info.Functions()[0].params, (std::vector<VarType>{VarType::I4, VarType::R4}));
}

TEST(Dispatch, UnlistedAndAliasMarkTheSameMemberInEitherOrder) {
    DispatchTable t;
    {
        Members<Gauge> m(t);
        // Alias must hand the chain back on the member itself, or Unlisted after it would mark
        // something else. An unlisted member is still found by id and by name, and is missing only
        // from the type information.
        m.Property(1, "Level", "", &Gauge::level).Alias("Уровень").Unlisted();
        m.Method(3, "Add", "", &Gauge::Add).Unlisted().Alias("Сложить");
        m.Property(2, "Name", "", &Gauge::Name, nullptr);
    }
    t.Seal();
    for (DispId id : {1, 3}) {
        ASSERT_NE(t.Find(id), nullptr);
        EXPECT_TRUE(t.Find(id)->unlisted) << id;
    }
    EXPECT_FALSE(t.Find(2)->unlisted);
    EXPECT_EQ(t.IdOfName(u"уровень"), 1);
    EXPECT_EQ(t.IdOfName(u"сложить"), 3);
    const TypeInfo& info = t.GetTypeInfo();
    ASSERT_EQ(info.Variables().size(), 1u);
    EXPECT_EQ(info.Variables()[0].name, QStringLiteral("Name"));
    EXPECT_TRUE(info.Functions().empty());
}

TEST(Dispatch, IndexedProperties) {
    Gauge g;
    // The index comes first and the new value last, so this sets cell 2 to 0.5.
    std::array<Variant, 2> put = {Variant(2), Variant(0.5f)};
    ASSERT_EQ(g.Invoke(6, InvokeKind::PropertyPut, put, nullptr), HResult::Ok);
    Variant index(2), value;
    ASSERT_EQ(g.GetProperty(6, value, std::span<Variant>(&index, 1)), HResult::Ok);
    EXPECT_EQ(value, Variant(0.5f));
    EXPECT_EQ(g.GetProperty(6, value), HResult::BadParamCount);
    const auto functions = g.GetTypeInfo().Functions();
    const auto cell = std::count_if(functions.begin(), functions.end(), [](const FuncInfo& f) { return f.id == 6; });
    EXPECT_EQ(cell, 2);  // a getter and a setter
}

}  // namespace
}  // namespace tv
