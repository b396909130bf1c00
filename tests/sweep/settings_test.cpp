// Every catalogued component keeps its settings through saving and opening: each writable property the project
// file holds is put to a valid value other than its default, the project is saved and opened by the program's own
// code in a fresh model, and every property of the saved instance and of both opened ones reads as it was put. A
// writable property of a type that the file keeps no attribute for fails, so a later library cannot lose one unseen.
#include "tests/host/file/file_fixture.h"

#include "host/project/property_set.h"
#include "platform/files/numbers.h"
#include "platform/window/post.h"
#include "suite/server/server.h"
#include "tests/support/catalogue.h"

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace tv {
namespace {

using Entry = rig::CatalogueEntry;

// The texts a description names in words ("Шкала: Линейный или Логарифмический", "Чётность: "Нет", "Нечет" ..."):
// each quoted text, else the items after the colon, parted by commas and "или". A range ("1 ... 5") names none.
QStringList NamedChoices(const QString& description) {
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList named;
    for (const QRegularExpressionMatch& m : quoted.globalMatch(description))
        named.append(m.captured(1));
    if (!named.isEmpty()) return named;
    const qsizetype colon = description.indexOf(u':');
    if (colon < 0) return {};
    static const QRegularExpression parts(QStringLiteral(",| или "));
    for (const QString& part : description.mid(colon + 1).split(parts)) {
        const QString item = part.trimmed();
        if (!item.isEmpty() && !item.contains(QStringLiteral(".."))) named.append(item);
    }
    return named;
}

// Valid values that no description spells out (texts of a property's own list, a table row, a script step), tried
// before anything else: two of each, so that one differs from the default whichever it is. A mode comes before the
// property it governs, so the makers' automatic size is turned off first and the static size then reads back what was
// put.
struct Known {
    const char* progId;
    const char* property;
    std::array<const char*, 2> values;
};

constexpr Known kKnownValues[] = {
    {"JOV.Round.1", "Method", {"в большую сторону", "округление"}},
    {"JOV.ArrayDetector.1", "ThresholdType", {"Средний", "Максимальный"}},
    {"JOV.DetArray.1", "ReadChannel", {"Channel 2", "Channel 3"}},
    {"JOV.ArrayMaker.1", "ArrayAutoSize", {"0", "1"}},
    {"JOV.ArrayMakerDate.1", "ArrayAutoSize", {"0", "1"}},
    {"JOV.ArrayMakerStr.1", "ArrayAutoSize", {"0", "1"}},
    {"JOV.VertProcessInCtrl.1", "Style", {"Виста", "Косые линии"}},
    {"JOV.ProcessIndCtrl.1", "Style", {"Vista", "Oblique line"}},
    {"JOV.JovGaugeCtrl.1", "FontStyle", {"FontStyleBold", "FontStyleItalic"}},
    {"JOV.JovGaugeCtrl.1", "DigitsPos", {"Числа над рисками", "Числа под рисками"}},
    {"JOV.JovGaugeCtrl.1", "ZoneDialType", {"На рисках", "Отсутствует"}},
    {"JOV.JovGaugeCtrl.1", "NeedleStyle", {"Стиль_3", "Стиль_2"}},
    {"JOV.XYZOsc.1", "CoordinateGrid", {"Сетка по X", "Нет сетки"}},
    {"JOV.XYZPlot.1", "CoordinateGrid", {"Сетка по X", "Нет сетки"}},
    {"JOV.Scope.1", "Measure1", {"Размах (В)", "Период (с)"}},
    {"JOV.Scope.1", "Measure2", {"Размах (В)", "Период (с)"}},
    {"JOV.Scope.1", "Measure3", {"Размах (В)", "Период (с)"}},
    {"JOV.Scope.1", "Measure4", {"Размах (В)", "Период (с)"}},
    {"JOV.Scope.1", "Measure5", {"Размах (В)", "Период (с)"}},
    {"JOV.VSpectr.1", "AnalysisType", {"Быстрое ПФ", "Дискретное ПФ"}},
    {"JOV.SpectrMultiOct.1", "SpectrView", {"Линейное", "Логарифмическое (дБ)"}},
    {"JOV.SpectrMultiOct.1", "Correction", {"Коррекция A", "Без коррекции"}},
    {"JOV.TenzoMeter.1", "MeasureType", {"Абсолютные", "Относительные"}},
    {"JOV.TenzoMeter.1", "PowerType", {"Постоянный ток", "Переменный ток"}},
    {"JOV.SpectrMultiUz.1", "AnalysisType", {"Быстрое ПФ", "Дискретное ПФ"}},
    {"JOV.SpectrMultiUz.1", "FunctionType", {"Хэмминга", "Ханна"}},
    {"JOV.SpectrMultiUz.1", "ScaleType", {"Линейный", "Логарифмический, дБ"}},
    {"JOV.SpectrMultiUz.1", "FreqResolution", {"400", "100"}},
    {"JOV.SeismoDetector.1", "Calc_TypeFDWT", {"db4", "sym3"}},
    {"JOV.GeneratorAM.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorFile.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorInput.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorImp.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorLinCHM.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorLogCHM.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorSaw.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorRadioImp.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorSinus.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorAll.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorCHM.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.GeneratorNoise.1", "DeviceType", {"JOV 220", "JOV 210"}},
    {"JOV.MSK64.1", "PrincipleDecision", {"По всем", "Мажоритарный без одного"}},
    {"JOV.PelingCtrl.1",
     "SensorPairs",
     {"Взаимная пара №1:\tДатчик 1\tДатчик 2\t\n", "Взаимная пара №2:\tДатчик 3\tДатчик 4\t\n"}},
    {"JOV.SynchroGenerator.1", "GenList", {"3\t1\n", "4\t2\n"}},
    // Widths that the operator instance, which reads them back from its columns, holds for both titles.
    {"JOV.TextLogCtrl.1", "CollumnHeaders", {"Событие;Время;", "#;Событие;"}},
    {"JOV.TextLogCtrl.1", "CollumnWidth", {"120\t90\t", "80\t60\t"}},
    {"JOV.Assistant.1",
     "ScriptText",
     {"This\tThis\tWait\tmethod\tlong\t100\tПауза\n", "This\tThis\tBreak\tmethod\tvoid\t\t\n"}},
};

// The frequency ranges that the analysis and chart components offer, with three decimals: the rate of the server's
// first channel divided by 10 to 10,000, or its half divided by 1 to 10,000 where a component offers halves.
std::vector<Variant> FrequencyRanges() {
    std::vector<Variant> values;
    const auto first = server::Server::Instance().ChannelAt(0);
    if (first == nullptr) return values;
    for (double divisor : {10.0, 100.0, 1000.0, 10000.0, 20.0, 200.0, 2000.0, 20000.0})
        values.push_back(FormatFixed(first->Spec().rate / divisor, 3));
    return values;
}

// The values tried for a property, in order, until one reads back other than the default.
std::vector<Variant> Candidates(const QString& progId, const PropertyDescriptor& p, const Variant& current) {
    std::vector<Variant> values;
    for (const Known& k : kKnownValues)
        if (progId == QLatin1String(k.progId) && p.name == QLatin1String(k.property))
            for (const char* text : k.values)
                values.push_back(QString::fromUtf8(text));
    if (p.name == u"FreqRange")
        for (Variant& range : FrequencyRanges())
            values.push_back(std::move(range));
    const auto numbers = [&](double d) {
        for (double n : {d + 1, d - 1, 1.0, 2.0, d + 10, 0.0})
            values.push_back(n);
    };
    switch (p.varType) {
        case VarType::Bool:
            values.push_back(!current.ToBool().value_or(false));
            break;
        case VarType::R4:
        case VarType::R8: {
            const double d = current.ToDouble().value_or(0);
            for (double n : {d + 1.5, d - 1.5, 0.5, 2.5, d * 2, 0.0})
                values.push_back(n);
            break;
        }
        case VarType::BStr:
            // First what the property offers in its description, as the property pane lists it.
            if (p.description.contains(u';'))
                for (const QString& choice : ComponentPropertySet::ChoicesOf(p.description))
                    if (choice != current.ToText().value_or(QString())) values.push_back(choice);
            // Then what it names in words, as written and with a capital, as lists often show their texts.
            for (const QString& choice : NamedChoices(p.description))
                for (const QString& text : {choice, choice.left(1).toUpper() + choice.mid(1)})
                    if (text != current.ToText().value_or(QString())) values.push_back(text);
            // A list of numbers, each ended by a semicolon.
            if (p.description.contains(QStringLiteral("через \";\""))) values.push_back(QStringLiteral("50;80;"));
            for (const char* text : {"Проверка 1", "1", "0.5", "A"})
                values.push_back(QString::fromUtf8(text));
            break;
        case VarType::I4:
            if (p.typeName == u"OLE_COLOR") values.push_back(current.ToInt32().value_or(0) ^ 0x00203040);
            // A line speed is one of the standard rates.
            if (p.description.contains(QStringLiteral("бод")))
                for (double rate : {19200.0, 4800.0})
                    values.push_back(rate);
            numbers(current.ToDouble().value_or(0));
            break;
        default:
            numbers(current.ToDouble().value_or(0));
            break;
    }
    // Each as the property's own type, as the property pane and the loader put it.
    std::vector<Variant> typed;
    for (const Variant& v : values)
        if (auto converted = v.ChangeType(p.varType)) typed.push_back(*converted);
    return typed;
}

bool ReadOnly(const Control& control, DispId id) {
    for (const VarInfo& v : control.GetTypeInfo().Variables())
        if (v.id == id) return v.readOnly;
    return true;
}

// Floats are stored with 7 significant digits and doubles with 15, as the files in use have them, so the last digit
// may differ; everything else comes back exactly.
bool SameValue(const PropertyDescriptor& a, const PropertyDescriptor& b) {
    const auto close = [](double x, double y, double digits) {
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y || std::abs(x - y) <= digits * std::max(std::abs(x), std::abs(y));
    };
    switch (a.varType) {
        case VarType::R4:
            return close(a.floatValue, b.floatValue, 1e-6);
        case VarType::R8:
            return close(a.doubleValue, b.doubleValue, 1e-14);
        default:
            return ComponentPropertySet::ValueText(a) == ComponentPropertySet::ValueText(b);
    }
}

// The properties that keep their defaults in a new instance whatever the sweep puts, each with the reason; any other
// that keeps its default is a fault, and so is an entry here whose property takes a value after all. An entry marked
// `opens` takes the value, and the component's own rule has an instance opened from a file start at the default.
struct Kept {
    const char* progId;
    const char* property;
    const char* reason;
    bool opens = false;
};

constexpr const char* kUnused = "not used: reads a fixed value and ignores a put";
constexpr const char* kState = "a state of the instance, not a setting: it reads what the instance is doing";
constexpr const char* kNoDevice = "takes only what a device or the measurement server offers, and the sweep has none";
constexpr const char* kNoConfiguration = "held by the loaded line configuration file; without one it reads its default";
constexpr const char* kFixedPrecision = "the search's parameter table gives it a range of one value";
constexpr const char* kWhileRunning = "acts only while running; a new instance keeps its default";
constexpr const char* kInstanceOnly = "lasts as long as the instance: an opened one starts at the default";

constexpr Kept kKeptDefaults[] = {
    {"JOV.HashCalc.1", "HashType", "MD5 is the only hash function"},
    {"JOV.IconicPush.1", "Статус", "read-only: whether the button is pressed"},
    {"JOV.JovChanList.1", "IsActive", "whether the channel is in the server's list: there is no server"},
    {"JOV.JovComboBox.1", "GetElement", "read only: the text of the selected row, and a new list has no rows"},
    {"JOV.MessageCtrl.1", "SoundFreq", kUnused},
    {"JOV.MessageCtrl.1", "SoundDelay", kUnused},
    {"JOV.MessageCtrl.1", "SoundCycles", kUnused},
    {"JOV.MessageCtrl.1", "textFont", kUnused},
    {"JOV.JovTooltipTextCtrl.1", "TextStyle", kUnused},
    {"JOV.MultiOsc.1", "FreqRange", kUnused},
    {"JOV.DigitalIO.1", "Device", kNoDevice},
    {"JOV.GeneratorAll.1", "Number", kNoDevice},
    {"JOV.Corr.1", "FreqRange", kUnused},
    {"JOV.SpectrMultiUz.1", "FreqRange", kUnused},
    {"JOV.SeismoDetector.1", "Sens_Activate", kWhileRunning},
    {"JOV.LdsHydrophoneOne.1", "SensorOk", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FDWT_OnOff", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FDWT_type", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FDWT_level", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FDWT_alfa", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FDWT_minNumBand_Percent", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FFT_Onoff", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FFT_type", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FFT_order", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FFT_alfa", kNoConfiguration},
    {"JOV.LdsHydrophoneOne.1", "FFT_minNumBand_Percent", kNoConfiguration},
    {"JOV.LdsPressureOne.1", "SensorsOk", kNoConfiguration},
    {"JOV.LdsPressureOne.1", "FreqFiltrLowPass", kNoConfiguration},
    {"JOV.LdsPressureOne.1", "DeltaPress", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "MaxPauseInLeak", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "TimeForPreliminarySolution", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "TimeForDecisionSolution", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "LifeTime", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "TimeSRMC_before", kNoConfiguration},
    {"JOV.LdsTopLevel.1", "TimeSRMC_after", kNoConfiguration},
    {"JOV.SeismoRegion.1", "PrecisionLatitude", kFixedPrecision},
    {"JOV.SeismoRegion.1", "PrecisionLongitude", kFixedPrecision},
    {"JOV.SeismoRegion.1", "PrecisionDepth", kFixedPrecision},
    {"JOV.SeismoRegion.1", "PrecisionT0", kFixedPrecision},
    {"JOV.Synchro4ch.1", "RequestTime", kUnused},
    {"JOV.GrammaCtrl.1", "FillType", kInstanceOnly, true},
};

// The entries of a component: those whose put does not take, or (`opens`) those that open at their defaults.
QStringList KeptDefaultsOf(const QString& progId, bool opens) {
    QStringList names;
    for (const Kept& k : kKeptDefaults)
        if (progId == QLatin1String(k.progId) && k.opens == opens) names.append(QString::fromUtf8(k.property));
    return names;
}

class EverySetting : public FileTest, public testing::WithParamInterface<Entry> {
protected:
    // Components with an appearance need the widget application, which the file tests alone do not make.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "talvane-settings";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
        FileTest::SetUpTestSuite();
    }
    // Components write files that their settings name, a bare name meaning the current folder: the test's own.
    void SetUp() override {
        FileTest::SetUp();
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override {
        FileTest::TearDown();
        QDir::setCurrent(previous_);
    }

    std::vector<PropertyDescriptor> Properties(CCommon& of, int index) {
        ComponentPropertySet set(of);
        set.ReadFromComponent(index, of.Component(index).Instance().window, of.Component(index).progId);
        return set.Properties();
    }

    // Puts each writable property that the file keeps to the first candidate that the component takes and reads
    // back as other than its default. Answers the names of those that took none, and of the writable properties
    // in the type information that the file keeps no attribute for, which would open at their defaults.
    QStringList ChangeEveryProperty(int index, const QString& progId) {
        QStringList unchanged;
        const std::vector<PropertyDescriptor> listed = Properties(model, index);
        for (const PropertyDescriptor& p : listed) {
            Control* control = model.GetWindow(index);
            if (control == nullptr) break;
            if (!PropertyAttributeValue(p) || ReadOnly(*control, p.dispId)) continue;
            Variant before;
            control->GetProperty(p.dispId, before);
            bool changed = false;
            for (const Variant& candidate : Candidates(progId, p, before)) {
                if ((control = model.GetWindow(index)) == nullptr) break;
                if (!Succeeded(control->PutProperty(p.dispId, candidate))) continue;
                Variant after;
                control->GetProperty(p.dispId, after);
                if ((changed = !(after == before))) break;
            }
            if (!changed) unchanged.append(p.name);
            DeliverPostedMessages();
        }
        if (const Control* control = model.GetWindow(index))
            for (const VarInfo& v : control->GetTypeInfo().Variables()) {
                if (v.readOnly || v.id >= ComponentPropertySet::kFirstBaseId) continue;
                const auto kept = std::find_if(listed.begin(), listed.end(), [&](const PropertyDescriptor& p) {
                    return p.dispId == v.id && PropertyAttributeValue(p).has_value();
                });
                if (kept != listed.end()) continue;
                const QString type = TypeNameOfVarType(v.type);
                if (!KeptDefaultsOf(progId, false).contains(v.name))
                    ADD_FAILURE() << v.name.toStdString() << ": the project file keeps no attribute for its type "
                                  << (type.isEmpty() ? QString::number(static_cast<int>(v.type)) : type).toStdString()
                                  << ", so it would open at its default";
                unchanged.append(v.name);
            }
        return unchanged;
    }

    QString previous_;
};

TEST_P(EverySetting, SurvivesSavingAndOpening) {
    const Entry& entry = GetParam();
    const std::string progId = entry.progId.toStdString();
    pages->CreatePageFrame(QStringLiteral("Страница 1"));
    const Dropped dropped = Drop(progId.c_str(), 0, entry.inOperate, 20, 20);
    ASSERT_GE(dropped.scheme, 0);
    DeliverPostedMessages();
    const std::vector<PropertyDescriptor> defaults = Properties(model, dropped.scheme);
    // The design view is the page's current one: saving hands the scheme instance's state to its twin.
    const QStringList unchanged = ChangeEveryProperty(dropped.scheme, entry.progId),
                      listed = KeptDefaultsOf(entry.progId, false), opens = KeptDefaultsOf(entry.progId, true);
    for (const QString& name : unchanged)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " kept its default and is not listed";
    for (const QString& name : listed)
        EXPECT_TRUE(unchanged.contains(name)) << name.toStdString() << " is listed as keeping its default, yet changed";

    // What the instances hold before the save: the values as they were put, which both instances hold once the save
    // has handed them over, and which the save itself must not change; an opened instance holds the defaults of the
    // properties that open at them.
    DeliverPostedMessages();
    const std::vector<PropertyDescriptor> put = Properties(model, dropped.scheme);
    ASSERT_EQ(defaults.size(), put.size());
    const auto compare = [&](const std::vector<PropertyDescriptor>& now, const char* what, bool opened) {
        ASSERT_EQ(put.size(), now.size()) << what;
        for (std::size_t i = 0; i < put.size(); ++i) {
            ASSERT_EQ(put[i].name, now[i].name) << what;
            const bool atDefault = opened && opens.contains(put[i].name);
            const PropertyDescriptor& expected = atDefault ? defaults[i] : put[i];
            EXPECT_TRUE(SameValue(expected, now[i]))
                << what << " " << put[i].name.toStdString() << (atDefault ? ": default " : ": put ")
                << ComponentPropertySet::ValueText(expected).toStdString() << ", now "
                << ComponentPropertySet::ValueText(now[i]).toStdString();
        }
    };
    for (const QString& name : opens)
        EXPECT_FALSE(unchanged.contains(name)) << name.toStdString() << " is listed as opening at its default, yet "
                                               << "keeps its default when put";

    const QString path = PathOf(QStringLiteral("settings.tpx"));
    ASSERT_TRUE(Save(path));
    EXPECT_TRUE(saveMessages.empty()) << saveMessages.front().text.toStdString();
    DeliverPostedMessages();
    compare(Properties(model, dropped.scheme), "saved scheme instance", false);
    const LoadOutcome outcome = Open(path);
    ASSERT_TRUE(outcome.loaded);
    for (const ProjectMessage& m : outcome.messages)
        ADD_FAILURE() << "opening: " << m.text.toStdString();

    const QUuid guid = model.Component(dropped.scheme).Guid();
    for (const auto& [saved, op] : {std::pair{dropped.scheme, false}, std::pair{dropped.op, true}}) {
        if (saved < 0) continue;
        const int opened = Loaded(guid, op);
        ASSERT_GE(opened, 0) << (op ? "operator instance" : "scheme instance");
        compare(Properties(loaded, opened), op ? "opened operator instance" : "opened scheme instance", true);
    }
}

// Without a catalogue there would be nothing to test, and the suite would pass.
TEST(EverySettingCatalogue, ListsTheBuiltComponents) {
    EXPECT_FALSE(rig::Catalogue().empty()) << "no catalogue in the build tree: build the target catalogue";
}

INSTANTIATE_TEST_SUITE_P(Every, EverySetting, testing::ValuesIn(rig::Catalogue()),
                         [](const testing::TestParamInfo<Entry>& info) { return rig::TestNameOf(info.param.progId); });

}  // namespace
}  // namespace tv
