// The narrow-band spectrum component with the host's spectrum service and its real unit, as the program routes
// them: the settings it tells, the results it hands on, and the spectra of signals with a known answer (a sine's line
// and its power, the mean square of noise), with bad input that must leave nothing stale.
#include "tests/components/channels/published_fixture.h"

#include "base/contract.h"
#include "host/services/meter_services.h"
#include "suite/clients/unit.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include "platform/window/questions.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <numeric>

namespace analysis_test {
namespace {

using tv::services::Meter;
using tv::services::MeterUnitServices;

constexpr const char* kProgId = "JOV.SpectrMultiUz.1";
constexpr std::int32_t kSwitchPin = 2, kRecordPin = 3, kSpectrumPin = 4, kSeriesPin = 5, kMaxPin = 6, kMeanPin = 7;
constexpr double kRate = 1024;

class UzSpectrumTest : public channels_test::PublishedChannelsTest {
protected:
    // The service and its unit live as long as the program, as in the main frame: each component library counts its
    // instances from the first, and a registration's position is that count.
    struct Host final : tv::ControlSite {
        Host() {
            services = std::make_unique<MeterUnitServices>(MeterUnitServices::Units{dc, ac, watt, vib, sync, unit},
                                                           [this] { return running; });
            unit.Create(nullptr, this, 33991, {}, false);
        }
        void OnControlEvent(tv::Control&, tv::DispId id, std::span<tv::Variant>) override {
            if (id == tv::CDUnit::kResultReady) services->OnUnitResult(Meter::Spectrum);
            if (id == tv::CDUnit::kProgramLost) services->OnUnitLost(Meter::Spectrum);
        }
        tv::CDUnit unit, vib;
        tv::CDUnitCln dc, ac, watt, sync;
        std::unique_ptr<MeterUnitServices> services;
        bool running = false;
    };
    static Host& TheHost() {
        static Host* host = new Host;  // never destroyed, like the loaded component libraries
        return *host;
    }

    void SetUp() override {
        tv::units::LoadSuitePrograms();
        PublishedChannelsTest::SetUp();
        ASSERT_TRUE(TheHost().unit.HasWindow());
    }
    void TearDown() override {
        TheHost().services->StopMeterUnits();
        TheHost().running = false;
        PublishedChannelsTest::TearDown();
    }

    std::int32_t AddChannel(const QString& name, std::shared_ptr<const tv::server::Source> source) {
        tv::server::ChannelSpec spec;
        spec.name = name;
        spec.rate = kRate;
        return tv::server::Server::Instance().AddTestChannel(spec, std::move(source));
    }

    rig::Instance& Spectrum() {
        rig::Instance& c = Make(kProgId);
        routed_[&c] = 0;
        Route();
        PushChannels(c);
        return c;
    }

    // The service events fired so far go to the service, in order.
    void Route() {
        for (auto& [c, done] : routed_) {
            const std::vector<rig::Event>& events = c->Events();
            for (; done < events.size(); ++done) {
                const rig::Event& e = events[done];
                if (e.id < jov::event::kFirstUnitServiceEvent || e.id > jov::event::kLastUnitServiceEvent) continue;
                std::vector<tv::Variant> args = e.args;
                TheHost().services->OnComponentEvent(e.id, args);
            }
        }
    }

    void Run() {
        rig_.Run(true);
        TheHost().running = true;
        Route();
        TheHost().services->StartMeterUnits();
    }

    void Step(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 100) {
            rig_.Wait(std::min<std::int64_t>(100, ms - t));
            Route();
        }
        rig_.Wait(0);
        Route();
    }

    static std::vector<float> Sent(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* s = c.Last(pin);
        if (s == nullptr) return {};
        const auto values = s->array.Floats();
        return {values.begin(), values.begin() + std::min<std::ptrdiff_t>(s->count, std::ssize(values))};
    }

    // The service's record of a component: at the position it registered with.
    static const MeterUnitServices::Record& RecordOf(rig::Instance& c) {
        const auto position = c.EventsOf(jov::meter_event::kNewSpectrUzk).front()->args[1].ToInt32().value_or(-1);
        return TheHost().services->Records(Meter::Spectrum)[static_cast<std::size_t>(position)];
    }

    std::map<rig::Instance*, std::size_t> routed_;
};

// Settings and their texts, each told to the service as the value it keeps for the unit.
TEST_F(UzSpectrumTest, SettingsAreToldToTheServiceAsTheyAreRead) {
    rig::Instance& c = Spectrum();
    const struct {
        const char16_t* property;
        tv::Variant set;
        const char* readBack;
        std::size_t field;  // in the service's record
        tv::Variant told;
    } cases[] = {
        {u"CalcTime", 5.0f, "10", 10, 10.0f},
        {u"CalcTime", 200000.0f, "100000", 10, 100000.0f},
        {u"FreqResolution", QStringLiteral("62.5"), "62.500000", 7, std::int32_t{62}},
        {u"FreqResolution", QStringLiteral("63"), "50.000000", 7, std::int32_t{0}},
        {u"Decimation", QStringLiteral("1000"), "1000", 6, std::int32_t{3}},
        {u"Decimation", QStringLiteral("30"), "10", 6, std::int32_t{1}},
        // No positive number, or more than an integer shows: the code stays.
        {u"Decimation", QStringLiteral("0"), "10", 6, std::int32_t{1}},
        {u"Decimation", QStringLiteral("не число"), "10", 6, std::int32_t{1}},
        {u"Decimation", QStringLiteral("1e12"), "10", 6, std::int32_t{1}},
        {u"FunctionType", QStringLiteral("Ханна"), "Ханна", 3, std::int32_t{1}},
        {u"FunctionType", QStringLiteral("нет такого"), "Ханна", 3, std::int32_t{1}},
        {u"CalcType", QStringLiteral("Спектральная мощность"), "Спектральная мощность", 1, std::int32_t{1}},
        {u"CalcType", QStringLiteral("что-то"), "Пиковое значение", 1, std::int32_t{3}},
        {u"IntDiff", QStringLiteral("Интегрирование"), "Интегрирование", 11, std::int32_t{3}},
        {u"ScaleType", QStringLiteral("Линейный"), "Линейный", 4, std::int32_t{0}},
        {u"AnalysisType", QStringLiteral("Быстрое ПФ"), "Быстрое ПФ", 2, std::int32_t{0}},
    };
    for (const auto& k : cases) {
        const std::string name = QString::fromUtf16(k.property).toStdString();
        c.Set(k.property, k.set);
        Route();
        EXPECT_EQ(c.Get(k.property)->ToText(), QString::fromUtf8(k.readBack)) << name;
        const auto& field = RecordOf(c).fields[k.field];
        if (const auto* f = std::get_if<float>(&field)) {
            EXPECT_EQ(*f, k.told.ToFloat().value_or(-1)) << name;
        } else {
            EXPECT_EQ(std::get<std::int32_t>(field), k.told.ToInt32().value_or(-1)) << name;
        }
    }
    c.Set(u"Activate", tv::VBool(false));
    Route();
    EXPECT_EQ(std::get<std::int32_t>(RecordOf(c).fields[5]), 0) << "told while stopped";
}

// What a loaded project holds reaches the service's record at creation, not only the service's own defaults.
TEST_F(UzSpectrumTest, OpenedSettingsReachTheService) {
    rig::Instance& c = Spectrum();
    c.Set(u"AverageTime", 2.5f);
    c.Set(u"FreqResolution", QStringLiteral("400"));
    c.Set(u"FunctionType", QStringLiteral("Наттала"));
    c.Set(u"Decimation", QStringLiteral("100"));
    c.Set(u"Activate", tv::VBool(false));

    rig::Instance* copy = &rig_.SaveAndOpen(c);
    routed_[copy] = 0;
    Route();
    PushChannels(*copy);
    for (const char16_t* name : {u"AverageTime", u"FreqResolution", u"FunctionType", u"Decimation", u"Activate"})
        EXPECT_EQ(copy->Get(name)->ToText(), c.Get(name)->ToText()) << QString::fromUtf16(name).toStdString();
    const MeterUnitServices::Record& record = RecordOf(*copy);
    EXPECT_EQ(std::get<float>(record.fields[0]), 2.5f);
    EXPECT_EQ(std::get<std::int32_t>(record.fields[7]), 400);
    EXPECT_EQ(std::get<std::int32_t>(record.fields[3]), 10);
    EXPECT_EQ(std::get<std::int32_t>(record.fields[6]), 2);
    EXPECT_EQ(std::get<std::int32_t>(record.fields[5]), 0);
}

// A stored code beyond what the factor's text shows, which no setter gives, keeps the default code 0.
TEST_F(UzSpectrumTest, AStoredCodeBeyondTheSettersBoundKeepsTheDefault) {
    rig::Instance& c = Spectrum();
    c.Set(u"Decimation", QStringLiteral("100"));
    tv::PropertyStream stream;
    c.Target().Save(stream);
    const auto code = std::ranges::find(stream.entries, u"Частотный диапазон"_qs, &tv::PropertyStream::Entry::name);
    ASSERT_NE(code, stream.entries.end());
    const struct {
        std::int32_t stored;
        const char* shown;
        std::int32_t told;
    } cases[] = {{9, "1000000000", 9}, {-9, "0", -9}, {10, "1", 0}, {-10, "1", 0}, {20, "1", 0}};
    for (const auto& k : cases) {
        code->value = tv::Variant(k.stored);
        rig::Instance& copy = rig_.MakeFromExchange(u"JOV.SpectrMultiUz.1", stream);
        routed_[&copy] = 0;
        Route();
        EXPECT_EQ(copy.Get(u"Decimation")->ToText(), QString::fromUtf8(k.shown)) << k.stored;
        EXPECT_EQ(std::get<std::int32_t>(RecordOf(copy).fields[6]), k.told) << k.stored;
    }
    // So does a resolution index outside the list, which would otherwise index past it.
    code->value = tv::Variant(std::int32_t{2});
    const auto resolution =
        std::ranges::find(stream.entries, u"Частотное разрешение"_qs, &tv::PropertyStream::Entry::name);
    ASSERT_NE(resolution, stream.entries.end());
    for (const std::int32_t stored : {25, -1}) {
        resolution->value = tv::Variant(stored);
        rig::Instance& copy = rig_.MakeFromExchange(u"JOV.SpectrMultiUz.1", stream);
        routed_[&copy] = 0;
        Route();
        EXPECT_EQ(copy.Get(u"FreqResolution")->ToText(), QStringLiteral("50.000000")) << stored;
    }
}

// A result as the service hands it: four arrays of equal length, labelled from the help string; one of a count
// that does not divide by four or of another kind is dropped, and one for an inactive component switches it off.
TEST_F(UzSpectrumTest, ResultsAreSplitIntoFourLabelledArraysOrDropped) {
    rig::Instance& c = Spectrum();
    c.Set(u"sHelpString", QStringLiteral("Текущий;Максимум"));
    const std::vector<float> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    const tv::ArrayView result = tv::ArrayView::FromFloats(eight);

    c.Call(u"MultiSpectrUzkData", {result, std::int32_t{8}, std::int32_t{0}});
    EXPECT_TRUE(c.SentOn(kSeriesPin).empty()) << "stopped";
    Run();
    for (const std::int32_t count : {10, 8}) {
        c.Call(u"MultiSpectrUzkData", {result, count, std::int32_t{0}});
        c.Call(u"MultiSpectrUzkData", {result, count, std::int32_t{5}});
    }
    ASSERT_EQ(c.SentOn(kSeriesPin).size(), 1u);
    EXPECT_EQ(Sent(c, kSeriesPin), (std::vector<float>{1, 2}));
    EXPECT_EQ(Sent(c, kSpectrumPin), (std::vector<float>{3, 4}));
    EXPECT_EQ(Sent(c, kMaxPin), (std::vector<float>{5, 6}));
    EXPECT_EQ(Sent(c, kMeanPin), (std::vector<float>{7, 8}));
    EXPECT_EQ(c.Last(kSpectrumPin)->label, QStringLiteral("Текущий"));
    EXPECT_EQ(c.Last(kMaxPin)->label, QStringLiteral("Максимум"));
    EXPECT_EQ(c.Last(kMeanPin)->label, QStringLiteral("Текущий;Максимум"));
    EXPECT_EQ(c.Last(kSeriesPin)->label, QStringLiteral("Текущий;Максимум"));

    c.SendInt(kSwitchPin, 0);
    const std::size_t told = c.EventsOf(jov::meter_event::kSpectrumActivate).size();
    c.Call(u"MultiSpectrUzkData", {result, std::int32_t{8}, std::int32_t{0}});
    EXPECT_EQ(c.SentOn(kSeriesPin).size(), 1u);
    ASSERT_EQ(c.EventsOf(jov::meter_event::kSpectrumActivate).size(), told + 1);
    EXPECT_EQ(c.EventsOf(jov::meter_event::kSpectrumActivate).back()->args[2].ToInt32(), 0);
}

// The host's buffers hold 500000 floats: longer arrays are cut there, and nothing past the result is read.
TEST_F(UzSpectrumTest, ArraysAreCutAtTheBuffersAndAtTheResult) {
    rig::Instance& c = Spectrum();
    Run();
    constexpr std::size_t m = 600000;
    std::vector<float> big(4 * m);
    std::iota(big.begin(), big.end(), 0.0f);
    c.Call(u"MultiSpectrUzkData", {tv::ArrayView::FromFloats(big), static_cast<std::int32_t>(4 * m), std::int32_t{0}});
    for (const auto& [pin, section] : {std::pair{kSeriesPin, 0}, {kSpectrumPin, 1}, {kMaxPin, 2}, {kMeanPin, 3}}) {
        ASSERT_EQ(c.Last(pin)->count, 500000) << pin;
        EXPECT_EQ(Sent(c, pin).front(), static_cast<float>(section * m)) << pin;
        EXPECT_EQ(Sent(c, pin).back(), static_cast<float>(section * m + 499999)) << pin;
    }

    // A count larger than what came: the last array holds only what is there.
    const std::vector<float> few(10, 1.0f);
    c.Call(u"MultiSpectrUzkData", {tv::ArrayView::FromFloats(few), std::int32_t{16}, std::int32_t{0}});
    EXPECT_EQ(c.Last(kSeriesPin)->count, 4);
    EXPECT_EQ(c.Last(kSpectrumPin)->count, 4);
    EXPECT_EQ(c.Last(kMaxPin)->count, 2);
    EXPECT_EQ(c.Last(kMeanPin)->count, 0);
}

// The record input, while running and for a nonzero value, makes the result file's folder ready, or asks for a
// name when there is none; it writes no file.
TEST_F(UzSpectrumTest, TheRecordInputPreparesTheResultFolder) {
    struct Answers final : tv::UnattendedQuestions {
        std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& question) override {
            asked.push_back(question.fileName);
            return std::nullopt;
        }
        std::vector<QString> asked;
    } answers;
    tv::Questions::Install(&answers);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rig::Instance& c = Spectrum();
    c.Set(u"FileName", dir.filePath(QStringLiteral("серия/спектр")));
    c.SendInt(kRecordPin, 1);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("серия"))).exists()) << "stopped";
    Run();
    c.SendInt(kRecordPin, 0);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("серия"))).exists()) << "zero";
    c.SendInt(kRecordPin, 1);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("серия"))).exists());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("серия"))).isEmpty());
    EXPECT_TRUE(answers.asked.empty());
    c.Set(u"FileName", QString());
    c.SendInt(kRecordPin, 1);
    EXPECT_EQ(answers.asked, (std::vector<QString>{QStringLiteral("spectr.dtu")}));
    tv::Questions::Install(nullptr);
}

// A sine at a bin's centre: its line stands at its frequency with its mean square (power), its RMS or its peak,
// whatever the window, since each window's gain is taken out.
TEST_F(UzSpectrumTest, ASineShowsItsLineAtItsFrequency) {
    constexpr double amplitude = 2, frequency = 128;
    const std::int32_t id =
        AddChannel(QStringLiteral("Синус"), tv::server::MakeTone({.frequency = frequency, .amplitude = amplitude}));
    rig::Instance& c = Spectrum();
    c.Set(u"FreqResolution", QStringLiteral("200"));  // 512-point transforms: 2 Hz bins
    c.Set(u"ScaleType", QStringLiteral("Линейный"));
    Choose(c, QStringLiteral("Синус"), id);
    Step(2000);
    Run();
    const double power = amplitude * amplitude / 2;
    const struct {
        const char* window;
        const char* calc;
        const char* scale;
        double expected;
    } cases[] = {
        {"Прямоугольная", "Спектральная мощность", "Линейный", power},
        {"Хэннинга", "Среднее квадратичное", "Линейный", std::sqrt(power)},
        {"Окно с плоской вершиной", "Пиковое значение", "Линейный", amplitude},
        {"Блэкмана-Харриса (4)", "Спектральная мощность", "Логарифмический, дБ", 10 * std::log10(power)},
        {"Кайзера", "Среднее квадратичное", "Логарифмический, дБ", 20 * std::log10(std::sqrt(power))},
    };
    for (const auto& k : cases) {
        c.Set(u"FunctionType", QString::fromUtf8(k.window));
        c.Set(u"CalcType", QString::fromUtf8(k.calc));
        c.Set(u"ScaleType", QString::fromUtf8(k.scale));
        c.ClearSent();
        Step(1000);
        const std::vector<float> spectrum = Sent(c, kSpectrumPin), series = Sent(c, kSeriesPin);
        ASSERT_EQ(spectrum.size(), 200u) << k.window;
        ASSERT_EQ(series.size(), 200u) << k.window;
        const auto peak = static_cast<std::size_t>(std::ranges::max_element(spectrum) - spectrum.begin());
        EXPECT_EQ(peak, 64u) << k.window;
        EXPECT_FLOAT_EQ(series[peak], frequency) << k.window;
        EXPECT_NEAR(spectrum[peak], k.expected, 1e-3 * std::max(1.0, std::abs(k.expected))) << k.window;
    }
}

// Half a bin off the centre, a line loses what the window's response gives there: sinc(1/2)² for the rectangle,
// (sinc(1/2) / (1 - 1/4))² for Hann, next to nothing for the flat top.
TEST_F(UzSpectrumTest, AWindowsLossHalfABinOffIsItsResponse) {
    const std::int32_t id = AddChannel(QStringLiteral("Синус"), tv::server::MakeTone({.frequency = 129}));
    rig::Instance& c = Spectrum();
    c.Set(u"FreqResolution", QStringLiteral("200"));
    c.Set(u"CalcType", QStringLiteral("Спектральная мощность"));
    c.Set(u"ScaleType", QStringLiteral("Линейный"));
    Choose(c, QStringLiteral("Синус"), id);
    Step(2000);
    Run();
    const double sinc = 2 / std::numbers::pi;
    const struct {
        const char* window;
        double gain;  // on power
    } cases[] = {{"Прямоугольная", sinc * sinc}, {"Ханна", std::pow(sinc / 0.75, 2)}, {"Окно с плоской вершиной", 1}};
    for (const auto& k : cases) {
        c.Set(u"FunctionType", QString::fromUtf8(k.window));
        c.ClearSent();
        Step(1000);
        const std::vector<float> spectrum = Sent(c, kSpectrumPin);
        ASSERT_EQ(spectrum.size(), 200u) << k.window;
        EXPECT_NEAR(spectrum[64], 0.5 * k.gain, 0.5 * 0.005) << k.window;
        EXPECT_NEAR(spectrum[65], spectrum[64], 0.5 * 0.005) << k.window;
    }
}

// Lowering the rate ten times narrows the bins tenfold and keeps the line's power.
TEST_F(UzSpectrumTest, DecimationNarrowsTheBinsAndKeepsTheLine) {
    const std::int32_t id =
        AddChannel(QStringLiteral("Синус"), tv::server::MakeTone({.frequency = 20, .amplitude = 1}));
    rig::Instance& c = Spectrum();
    c.Set(u"FreqResolution", QStringLiteral("200"));
    c.Set(u"Decimation", QStringLiteral("10"));
    c.Set(u"CalcType", QStringLiteral("Спектральная мощность"));
    c.Set(u"ScaleType", QStringLiteral("Линейный"));
    Choose(c, QStringLiteral("Синус"), id);
    Step(6000);
    Run();
    Step(6000);
    const std::vector<float> spectrum = Sent(c, kSpectrumPin), series = Sent(c, kSeriesPin);
    ASSERT_EQ(spectrum.size(), 200u);
    EXPECT_NEAR(series[1], kRate / 10 / 512, 1e-6);
    const auto peak = static_cast<std::size_t>(std::ranges::max_element(spectrum) - spectrum.begin());
    EXPECT_NEAR(series[peak], 20, series[1] / 2);
    EXPECT_NEAR(spectrum[peak], 0.5, 0.5 * 0.005);
}

// White noise spreads its mean square evenly over the n/2 bins above 0 Hz of an n-point transform, so the density
// over L lines, times the bin width, holds (L - 1) / (n / 2) of it: within 0.2 dB whatever the window, for the current
// and the mean spectrum.
TEST_F(UzSpectrumTest, NoiseDensitySumsToItsMeanSquare) {
    constexpr double sigma = 0.5, lines = 200, n = 512;
    const std::int32_t id = AddChannel(QStringLiteral("Шум"), tv::server::MakeNoise(7, sigma));
    rig::Instance& c = Spectrum();
    c.Set(u"FreqResolution", QStringLiteral("200"));
    c.Set(u"AverageTime", 10.0f);
    c.Set(u"CalcType", QStringLiteral("Спектральная плотность"));
    c.Set(u"ScaleType", QStringLiteral("Линейный"));
    c.Set(u"CalcSred", tv::VBool(true));
    Choose(c, QStringLiteral("Шум"), id);
    Step(11000);
    Run();
    const double expected = sigma * sigma * (lines - 1) / (n / 2);
    for (const char* window : {"Прямоугольная", "Хэннинга", "Блэкмана-Наттала"}) {
        c.Set(u"FunctionType", QString::fromUtf8(window));
        c.ClearSent();
        Step(3000);
        for (const std::int32_t pin : {kSpectrumPin, kMeanPin}) {
            const std::vector<float> density = Sent(c, pin);
            ASSERT_EQ(density.size(), 200u) << window << pin;
            const double sum = std::accumulate(density.begin(), density.end(), 0.0) * kRate / n;
            EXPECT_NEAR(10 * std::log10(sum / expected), 0.0, 0.2) << window << " " << pin;
        }
    }
}

// Silence and a constant show no line, also right after a sine; a vanished channel sends nothing more; a switched
// off spectrum sends nothing.
TEST_F(UzSpectrumTest, BadInputLeavesNothingStale) {
    const std::int32_t sine = AddChannel(QStringLiteral("Синус"), tv::server::MakeTone({.frequency = 128}));
    const std::int32_t silence = AddChannel(QStringLiteral("Тишина"), tv::server::MakeSilence());
    const std::int32_t constant =
        AddChannel(QStringLiteral("Постоянный"), tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = 3}));
    rig::Instance& c = Spectrum();
    c.Set(u"ScaleType", QStringLiteral("Линейный"));
    c.Set(u"CalcType", QStringLiteral("Спектральная мощность"));
    Step(2000);
    Run();
    for (const auto& [name, id] :
         {std::pair{QStringLiteral("Тишина"), silence}, {QStringLiteral("Постоянный"), constant}}) {
        Choose(c, QStringLiteral("Синус"), sine);
        Step(1000);
        ASSERT_GT(std::ranges::max(Sent(c, kSpectrumPin)), 0.1f);
        Choose(c, name, id);
        c.ClearSent();
        Step(500);
        ASSERT_FALSE(c.SentOn(kSpectrumPin).empty()) << name.toStdString();
        EXPECT_LT(std::ranges::max(Sent(c, kSpectrumPin)), 1e-9f) << name.toStdString();
    }

    Choose(c, QStringLiteral("Синус"), sine);
    Step(500);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(sine));
    Step(200);
    c.ClearSent();
    Step(1000);
    EXPECT_TRUE(c.SentOn(kSpectrumPin).empty()) << "vanished";

    Choose(c, QStringLiteral("Тишина"), silence);
    Step(500);
    ASSERT_FALSE(c.SentOn(kSpectrumPin).empty());
    c.SendInt(kSwitchPin, 0);
    Step(200);
    c.ClearSent();
    Step(1000);
    EXPECT_TRUE(c.SentOn(kSpectrumPin).empty()) << "switched off";
}

}  // namespace
}  // namespace analysis_test
