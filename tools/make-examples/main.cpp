// Makes the example projects again: each is put together through the program's main window and saved by its file
// commands into the folder given as the argument (examples/ of the source tree by default). The second form makes
// only the test bench's empty database, and only where there is none yet: the build makes it so beside the test
// bench, where the rows of its runs go, without ever emptying it.
//
//   talvane-make-examples [folder]
//   talvane-make-examples --bench-database file
#include "tools/make-examples/leak_line.h"
#include "tools/make-examples/seismic_post.h"
#include "tools/make-examples/sketch.h"
#include "tools/make-examples/test_bench.h"

#include "host/project/catalogue.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "suite/server/server.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string_view>

namespace tv::examples {
namespace {

// A set point on a slider drives a PID regulator that fills a tank; the level goes back to the regulator each
// tenth of a second, to a flask, a trend and an overflow alarm.
bool MakeTank(const QString& path) {
    Sketch s;
    s.Page(QStringLiteral("Резервуар"));
    // The loop runs left to right along the middle row and comes back over the top to the level sensor, high
    // enough to clear the switch: a loop's way back must cross its own path once, and here that is only the
    // sensor's short link down to the subtraction. The set point and the level's readers meet nothing.
    const SchemeGrid at(6, 6.8, 148);
    const int sensor = s.Add(QStringLiteral("JOV.TimeAverage.1"), at(0, 0), QStringLiteral("Датчик уровня, 0,1 с"));
    const int enable = s.Add(QStringLiteral("JOV.CheckBox.1"), at(1, 2.8), QStringLiteral("Регулятор включён"));
    const int setPoint = s.Add(QStringLiteral("JOV.VertSliderCtrl.1"), at(0, 3.8), QStringLiteral("Задание уровня"));
    const int error = s.Add(QStringLiteral("JOV.Subtraction.1"), at(1, 3.8), QStringLiteral("Уровень минус задание"));
    const int pid = s.Add(QStringLiteral("JOV.PIDregulatorCtrl.1"), at(2, 3.8), QStringLiteral("ПИД-регулятор"));
    const int tank = s.Add(QStringLiteral("JOV.Integrator.1"), at(3, 3.8), QStringLiteral("Резервуар (уровень)"));
    const int flask = s.Add(QStringLiteral("JOV.ColbaCtrl.1"), at(4, 2.8), QStringLiteral("Уровень в резервуаре"));
    const int history = s.Add(QStringLiteral("JOV.ArrayMaker.1"), at(4, 3.8), QStringLiteral("История уровня"));
    const int trend = s.Add(QStringLiteral("JOV.ChartGrid.1"), at(5, 3.6), QStringLiteral("Тренд уровня"));
    // The trend's read-out follows the newest point: the history's length less one is the cursor's point.
    const int points =
        s.Add(QStringLiteral("JOV.ArrayAnalyzerCtrlSize.1"), at(5, 1.2), QStringLiteral("Точек в истории"));
    const int newest = s.Add(QStringLiteral("JOV.Subtraction.1"), at(5, 2.15), QStringLiteral("Номер новой точки"));
    const int high = s.Add(QStringLiteral("JOV.Comparison.1"), at(4, 4.8), QStringLiteral("Уровень не ниже 85"));
    const int alarm = s.Add(QStringLiteral("JOV.LampInd.1"), at(5, 5.1), QStringLiteral("Авария: переполнение"));
    const int level = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(4, 5.8), QStringLiteral("Уровень, %"));

    s.Set(setPoint, u"DigitFrom", 0.0f);
    s.Set(setPoint, u"DigitTo", 100.0f);
    s.Set(setPoint, u"CurrentValue", 60.0f);
    // The operator switches the regulator on once the project runs: its first step then goes round a loop
    // whose every component already runs.
    s.Set(enable, u"Check", VBool(false));
    s.Set(enable, u"Name", QStringLiteral("Регулятор включён"));
    s.Set(enable, u"Transparent", VBool(true));
    // The level leads each step; a new set point waits for the next one. The slider speaks only when it is moved,
    // so the set point it starts at is kept here too.
    s.Set(error, u"FirstReaction", VBool(true));
    s.Set(error, u"SecondReaction", VBool(false));
    s.Set(error, u"Second", 60.0f);
    s.Set(pid, u"Value", 0.0f);
    s.Set(pid, u"PropKoef", 0.25f);
    s.Set(pid, u"IntegrKoef", 0.0f);
    s.Set(pid, u"DiffKoef", 0.0f);
    s.Set(pid, u"MaxCurrentValue", 5.0f);
    s.Set(pid, u"MinCurrentValue", -5.0f);
    // The level sensor averages over a tenth of a second: one step of the loop each period.
    s.Set(sensor, u"AverageTime", 0.1f);
    s.Set(history, u"ArrayAutoSize", std::int32_t{1});
    s.Set(history, u"TopLimit", std::int32_t{600});
    s.Set(history, u"sHelpString", QStringLiteral("Уровень"));
    s.Set(trend, u"XString", QStringLiteral("Шаг регулирования (0,1 с)"));
    s.Set(trend, u"YString", QStringLiteral("%"));
    s.Set(trend, u"TypeLine", QStringLiteral("Broken"));
    s.Set(newest, u"FirstReaction", VBool(true));
    s.Set(newest, u"SecondReaction", VBool(false));
    s.Set(newest, u"Second", 1.0f);
    s.Set(flask, u"DigitFrom", 0.0f);
    s.Set(flask, u"DigitTo", 100.0f);
    s.Set(high, u"Second", 85.0f);
    // A new lamp is lit; this one stays dark until the level first reaches the threshold.
    s.Set(alarm, u"currentStatus", VBool(false));
    s.Set(alarm, u"onColor", kRed);
    s.Set(alarm, u"offColor", kGreen);
    s.Set(level, u"Digits", QStringLiteral("0.1"));

    bool linked = s.Link(enable, 1, pid, 1);
    linked &= s.Link(error, 3, pid, 2);
    linked &= s.Link(setPoint, 1, error, 2);
    linked &= s.Link(pid, 3, tank, 1);
    linked &= s.Link(tank, 3, sensor, 1);
    linked &= s.Link(sensor, 2, error, 1);
    linked &= s.Link(tank, 3, flask, 1);
    linked &= s.Link(tank, 3, history, 1);
    linked &= s.Link(history, 2, trend, 1);
    linked &= s.Link(history, 2, points, 1);
    linked &= s.Link(points, 2, newest, 1);
    linked &= s.Link(newest, 3, trend, 7);
    linked &= s.Link(tank, 3, high, 1);
    linked &= s.Link(tank, 3, level, 1);
    linked &= s.Link(high, 3, alarm, 1);

    Title(s, QStringLiteral("Регулирование уровня в резервуаре"));
    const QRect slider(30, 80, 90, 360), flaskRect(160, 80, 130, 360), trendRect(330, 80, 900, 360);
    Caption(s, QStringLiteral("Задание, %"), slider);
    Caption(s, QStringLiteral("Уровень"), flaskRect);
    Caption(s, QStringLiteral("Тренд уровня"), trendRect);
    s.Place(setPoint, slider);
    s.Place(flask, flaskRect);
    s.Place(trend, trendRect);
    const QRect levelRect(160, 490, 130, 44), alarmRect(330, 490, 44, 44), enableRect(30, 560, 260, 28);
    Caption(s, QStringLiteral("Уровень, %"), levelRect);
    s.Place(level, levelRect);
    s.Place(alarm, alarmRect);
    s.Text(QStringLiteral("Переполнение (уровень 85 % и выше)"), QRect(384, 500, 420, 26));
    s.Place(enable, enableRect);
    return linked && s.Save(path);
}

// The sine generator's output channel of the simulated device, seen by an oscilloscope, a narrow-band spectrum, an
// AC voltmeter and a frequency meter.
bool MakeVibration(const QString& path) {
    Sketch s;
    s.Page(QStringLiteral("Вибростенд"));
    const SchemeGrid at(3, 5.3);
    const int generator =
        s.Add(QStringLiteral("JOV.GeneratorSinus.1"), at(0, 1.9), QStringLiteral("Генератор синуса 976,6 Гц"));
    const int scope = s.Add(QStringLiteral("JOV.MultiOsc.1"), at(1, 0), QStringLiteral("Осциллограф"));
    const int spectrum =
        s.Add(QStringLiteral("JOV.SpectrMultiUz.1"), at(1, 1.8), QStringLiteral("Узкополосный спектр"));
    const int chart = s.Add(QStringLiteral("JOV.ChartGrid.1"), at(2, 1.6), QStringLiteral("График спектра"));
    const int volts = s.Add(QStringLiteral("JOV.VoltmetrAC.1"), at(1, 3.2), QStringLiteral("Вольтметр СКЗ"));
    const int voltsShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(2, 3.2), QStringLiteral("СКЗ, В"));
    const int hertz = s.Add(QStringLiteral("JOV.Freqmetr.1"), at(1, 4.2), QStringLiteral("Частотомер"));
    const int hertzShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(2, 4.2), QStringLiteral("Частота, Гц"));

    // The device plays 25000 samples a second and 400 lines take segments of 1024 samples: lines lie 25000 / 1024 Hz
    // apart, and this tone sits on line 40.
    s.Set(generator, u"Frequency", 976.5625f);
    s.Set(generator, u"Level", 1.0f);
    s.Set(generator, u"Activate", VBool(true));
    s.Set(voltsShown, u"Digits", QStringLiteral("0.001"));
    s.Set(hertzShown, u"Digits", QStringLiteral("0.1"));
    s.Set(spectrum, u"FreqResolution", QStringLiteral("400"));
    s.Set(spectrum, u"ScaleType", QStringLiteral("Линейный"));
    // The spectrum's arrays are named in turn: current, maximum and mean spectrum, and the frequencies of the lines.
    s.Set(spectrum, u"sHelpString", QStringLiteral("Спектр;Максимум;Среднее;Частота"));
    // Drawn over the frequencies of the lines.
    s.Set(chart, u"XYState", QStringLiteral("y(x) - real"));
    s.Set(chart, u"TypeLine", QStringLiteral("Broken"));
    s.Set(chart, u"XString", QStringLiteral("Гц"));
    s.Set(chart, u"YString", QStringLiteral("В"));
    // Five periods of the tone, each drawn with about 25 samples, held still by a trigger on the rising zero.
    // The window's length first: a start is held within the interval less the length in use.
    s.Set(scope, u"Interval", 0.005f);
    s.Set(scope, u"XInterval", 0.005f);
    s.Set(scope, u"Xstart", 0.0f);
    s.Set(scope, u"Synchro", VBool(true));
    s.Set(scope, u"SynchroLevel", 0.0f);
    s.Set(scope, u"Autoscale", VBool(false));
    s.Set(scope, u"YStart", -1.25f);
    s.Set(scope, u"YInterval", 2.5f);

    bool linked = s.Link(generator, 1, scope, 1);
    linked &= s.Link(generator, 1, spectrum, 1);
    linked &= s.Link(generator, 1, volts, 1);
    linked &= s.Link(generator, 1, hertz, 1);
    linked &= s.Link(spectrum, 4, chart, 1);
    linked &= s.Link(spectrum, 5, chart, 2);
    linked &= s.Link(volts, 3, voltsShown, 1);
    linked &= s.Link(hertz, 3, hertzShown, 1);

    Title(s, QStringLiteral("Вибростенд: синус 976,6 Гц, амплитуда 1 В"));
    const QRect scopeRect(20, 80, 740, 400), chartRect(790, 80, 740, 400);
    Caption(s, QStringLiteral("Осциллограмма"), scopeRect);
    Caption(s, QStringLiteral("Спектр"), chartRect);
    s.Place(scope, scopeRect);
    s.Place(chart, chartRect);
    const QRect voltsRect(20, 530, 180, 48), hertzRect(230, 530, 180, 48);
    Caption(s, QStringLiteral("СКЗ, В"), voltsRect);
    Caption(s, QStringLiteral("Частота, Гц"), hertzRect);
    s.Place(voltsShown, voltsRect);
    s.Place(hertzShown, hertzRect);
    return linked && s.Save(path);
}

// A straight line with noise, as a measurement would give it: y = 2.5 x + 1.2 over x = 0 .. 9.9.
bool WriteLineData(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out << "Градуировка датчика: напряжение от нагрузки\r\n";
    out << "X\tY\r\n";
    std::mt19937 random(14);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (int i = 0; i < 100; ++i) {
        const double x = i * 0.1;
        out << QString::number(x, 'f', 1) << '\t' << QString::number(2.5 * x + 1.2 + noise(random), 'f', 4) << "\r\n";
    }
    return true;
}

// A measured array from a result file, fitted with a straight line by least squares; the data and the line on a
// chart, the coefficients on indicators and the fitted line written to a result file.
bool MakeFit(const QString& path, const QString& dataName, const QString& resultName) {
    Sketch s;
    s.Page(QStringLiteral("Аппроксимация"));
    // The measured array goes straight to the chart along the top row and down to the fit, which hands its line to
    // the chart, the result file and the two coefficients below it.
    const SchemeGrid at(4, 5);
    const int read = s.Add(QStringLiteral("JOV.CheckBox.1"), at(0, 0), QStringLiteral("Считать файл"));
    const int data = s.Add(QStringLiteral("JOV.DetArray.1"), at(1, 0), QStringLiteral("Данные из файла"));
    const int chart = s.Add(QStringLiteral("JOV.ChartGrid.1"), at(3, -0.1), QStringLiteral("Данные и прямая"));
    const int fit = s.Add(QStringLiteral("JOV.ArrayAnalyzerLSFit.1"), at(2, 1.6), QStringLiteral("Прямая по МНК"));
    const int result = s.Add(QStringLiteral("JOV.ArrayRecorder.1"), at(3, 1.9), QStringLiteral("Файл результата"));
    const int slope = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(3, 3.1), QStringLiteral("Наклон K"));
    const int offset = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(3, 4.1), QStringLiteral("Смещение B"));
    const int done = s.Add(QStringLiteral("JOV.LogicalNot.1"), at(2, 3.6), QStringLiteral("Чтение окончено"));

    s.Set(read, u"Check", VBool(true));
    s.Set(read, u"Name", QStringLiteral("Считать файл и вычислить"));
    s.Set(read, u"Transparent", VBool(true));
    s.Set(data, u"FormType", QStringLiteral("File"));
    s.Set(data, u"FileName", dataName);
    s.Set(data, u"ColNumber", std::int32_t{1});
    s.Set(data, u"sHelpString", QStringLiteral("Измерения"));
    s.Set(fit, u"Type", QStringLiteral("Linear"));
    s.Set(fit, u"sHelpString", QStringLiteral("Прямая МНК"));
    s.Set(chart, u"XString", QStringLiteral("Номер точки (через 0,1 кН)"));
    s.Set(chart, u"YString", QStringLiteral("Напряжение, мВ"));
    s.Set(chart, u"TypeLine", QStringLiteral("Broken"));
    s.Set(slope, u"Digits", QStringLiteral("0.001"));
    s.Set(offset, u"Digits", QStringLiteral("0.001"));
    s.Set(result, u"FileName", resultName);

    bool linked = s.Link(read, 1, data, 1);
    linked &= s.Link(data, 2, fit, 1);
    linked &= s.Link(data, 3, fit, 2);
    linked &= s.Link(data, 2, chart, 1);
    linked &= s.Link(fit, 3, chart, 1);
    linked &= s.Link(fit, 5, slope, 1);
    linked &= s.Link(fit, 6, offset, 1);
    linked &= s.Link(fit, 3, result, 1);
    linked &= s.Link(fit, 4, result, 2);
    linked &= s.Link(data, 4, done, 1);
    linked &= s.Link(done, 2, result, 3);

    Title(s, QStringLiteral("Градуировка: прямая по методу наименьших квадратов"));
    const QRect chartRect(20, 80, 760, 440);
    Caption(s, QStringLiteral("Измерения и прямая МНК"), chartRect);
    s.Place(chart, chartRect);
    const QRect slopeRect(820, 80, 200, 48), offsetRect(820, 170, 200, 48);
    Caption(s, QStringLiteral("Наклон K, мВ/кН"), slopeRect);
    Caption(s, QStringLiteral("Смещение B, мВ"), offsetRect);
    s.Place(slope, slopeRect);
    s.Place(offset, offsetRect);
    s.Place(read, QRect(820, 250, 260, 28));
    s.Text(QStringLiteral("Прямая записывается в ") + resultName, QRect(820, 290, 400, 26));
    return linked && s.Save(path);
}

// The operator screen's room for a gallery page, under its title: what a 1600 x 1000 screen shows while running.
constexpr int kScreenWidth = 1560, kScreenBottom = 880;

// A component of the gallery, with the size its operator window takes by itself.
struct Exhibit {
    QString progId, name, groupName;
    int group = 0;
    QSize size;
};

// Components whose own size is too small to read in the gallery, or too narrow for the lines it gives them.
QSize GallerySize(const QString& progId, QSize own) {
    static const std::map<QString, QSize> sizes = {
        {QStringLiteral("JOV.JovComboBox.1"), QSize(180, 26)},
        {QStringLiteral("JOV.LineSelector.1"), QSize(160, 200)},
        {QStringLiteral("JOV.Knob.1"), QSize(150, 150)},
        {QStringLiteral("JOV.DataBase.1"), QSize(660, 220)},
    };
    const auto size = sizes.find(progId);
    return size == sizes.end() ? own : own.expandedTo(size->second);
}

// Every catalogued component that has an operator appearance, in the palette's order, with its size measured on an
// instance made in a window of its own, before the gallery is laid out.
std::vector<Exhibit> Exhibits() {
    std::vector<Exhibit> exhibits;
    Sketch s;
    s.Page(QStringLiteral("Размеры"));
    for (const PaletteEntry& entry : s.Model().catalogue.palette) {
        if (!entry.inOperate) continue;
        const int index = s.Add(entry.progId, {}, entry.name);
        if (index >= 0)
            exhibits.push_back({entry.progId, entry.name, entry.groupName, entry.group,
                                GallerySize(entry.progId, s.Size(index).expandedTo({1, 1}))});
    }
    return exhibits;
}

// What a few components are given in the gallery so that they show themselves: lists with lines, texts.
struct Showing {
    const char* progId;
    const char16_t* property;
    Variant value;
};
std::vector<Showing> GalleryShowings() {
    const QString lines = QStringLiteral("Первая строка;Вторая строка;Третья строка");
    return {
        {"JOV.ListBox.1", u"Данные списка", lines},
        {"JOV.JovComboBox.1", u"Data", lines},
        {"JOV.TextField.1", u"Text", QStringLiteral("Текст поля")},
        {"JOV.BlockCtrl.1", u"Text", QStringLiteral("Надпись группы")},
        {"JOV.DataBase.1", u"PanelVisible", Variant(VBool(true))},
        // Its columns are made at the run's start, from these titles.
        {"JOV.TextLogEx.1", u"Delimiter", QStringLiteral(";")},
        {"JOV.TextLogEx.1", u"Columns", QStringLiteral("Время;Источник;Сообщение")},
        // The journal is kept beside the project, in the folder it is started from.
        {"JOV.TextLogCtrl.1", u"m_sFileName", QStringLiteral("TextLog.txt")},
    };
}

// Components that show nothing until they are given something to show: their caption says what.
QString GalleryCaption(const QString& progId, const QString& name) {
    static const std::map<QString, const char*> notes = {
        {QStringLiteral("JOV.MessageCtrl.1"), "появляется по сообщению"},
        {QStringLiteral("JOV.JovTooltipTextCtrl.1"), "появляется по сообщению"},
        {QStringLiteral("JOV.Picture.1"), "файл рисунка не задан"},
        {QStringLiteral("JOV.GIS.1"), "слои карты не заданы"},
        {QStringLiteral("JOV.Map.1"), "рисунок карты не задан"},
        {QStringLiteral("JOV.PIDRegulatorFromTable.1"), "таблица задания не показана"},
        {QStringLiteral("JOV.ProcessIndicator.1"), "появляется, пока идёт процесс"},
    };
    const auto note = notes.find(progId);
    return note == notes.end() ? name : name + QStringLiteral(" (") + QString::fromUtf8(note->second) + u')';
}

// The gallery: a page for each palette group, every component at its own size in a grid of columns with its name
// under it. A component wider than a column takes as many as it needs, a row is as tall as its tallest component,
// and a group that fills the screen goes on over further pages.
bool MakeGallery(const QString& path) {
    std::map<int, std::vector<Exhibit>> groups;
    for (Exhibit& exhibit : Exhibits())
        groups[exhibit.group].push_back(std::move(exhibit));
    // The tallest first, so that each row holds components of much the same height.
    for (auto& [group, exhibits] : groups)
        std::stable_sort(exhibits.begin(), exhibits.end(),
                         [](const Exhibit& a, const Exhibit& b) { return a.size.height() > b.size.height(); });
    const std::vector<Showing> showings = GalleryShowings();
    constexpr int kColumn = 260, kGap = 20, kCaption = 26, kTop = 60;
    const QFontMetrics captionMetrics(QFont(QApplication::font().family(), 9));
    // The scheme has a block for some of them: four columns wide enough for their names.
    constexpr int kSchemeColumns = 4;
    const SchemeGrid at(kSchemeColumns, 4, 210, 180);
    Sketch s;
    for (const auto& group : groups) {
        const std::vector<Exhibit>& exhibits = group.second;
        int pageNumber = 0, column = 0, rowTop = 0, rowHeight = 0, placed = 0;
        const auto newPage = [&] {
            ++pageNumber;
            const QString name =
                exhibits.front().groupName + (pageNumber > 1 ? QStringLiteral(" %1").arg(pageNumber) : QString());
            s.Page(name);
            Title(s, name);
            column = 0, rowTop = kTop, rowHeight = 0, placed = 0;
        };
        newPage();
        for (const Exhibit& exhibit : exhibits) {
            const QString caption = GalleryCaption(exhibit.progId, exhibit.name);
            const int wide = std::max(exhibit.size.width(), captionMetrics.horizontalAdvance(caption) + 8);
            const int span = std::max(1, (wide + kGap + kColumn - 1) / kColumn);
            if (column > 0 && (column + span) * kColumn > kScreenWidth)
                column = 0, rowTop += rowHeight + kGap, rowHeight = 0;
            if (placed > 0 && rowTop + exhibit.size.height() + kCaption > kScreenBottom) newPage();
            const int index = s.Add(exhibit.progId, at(placed % kSchemeColumns, placed / kSchemeColumns), exhibit.name);
            if (index < 0) continue;
            for (const Showing& showing : showings)
                if (exhibit.progId == QLatin1String(showing.progId)) s.Set(index, showing.property, showing.value);
            const QPoint corner(20 + column * kColumn, rowTop);
            s.Place(index, QRect(corner, exhibit.size));
            s.Text(caption, QRect(corner.x(), corner.y() + exhibit.size.height() + 4, span * kColumn - kGap, 20), 9);
            column += span;
            rowHeight = std::max(rowHeight, exhibit.size.height() + kCaption);
            ++placed;
        }
    }
    return s.Save(path);
}

// The leak line is made with the simulated pipeline on the server, where the digital port finds its valve.
bool MakeLeakLineOnPipeline(const QString& path, const QString& configName) {
    server::Server& server = server::Server::Instance();
    const bool added = server.SimulatedPipeline() == nullptr;
    if (added && server.AddSimulatedPipeline(server::simulated::Pipeline::DefaultSpec()) < 0) return false;
    const bool made = server.DevicePosition(server::simulated::kPipelineSerial,
                                            server::simulated::kPipelineDeviceType) == kLeakLineDevice &&
                      MakeLeakLine(path, configName);
    if (added) server.RemoveSimulatedPipeline();
    return made;
}

// Says aloud what the program would have asked, and gives the safe answer.
class ToldQuestions final : public UnattendedQuestions {
public:
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return UnattendedQuestions::Message(owner, text, caption, buttons, icon);
    }
};

}  // namespace
}  // namespace tv::examples

int main(int argc, char** argv) {
    using namespace tv::examples;
    if (argc == 3 && std::string_view(argv[1]) == "--bench-database") {
        const QCoreApplication app(argc, argv);
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        if (QFileInfo::exists(path)) return 0;
        if (WriteBenchDatabase(path)) return 0;
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        return 1;
    }
    QApplication app(argc, argv);
    ToldQuestions questions;
    tv::Questions::Install(&questions);
    const QDir folder(
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALVANE_EXAMPLES_DIR)).absolutePath());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    // File names in the examples are bare, as a user types them: they name files of the examples' own folder, where
    // a component that reads one at once (the structure parser's schema) finds it while the example is made.
    QDir::setCurrent(folder.path());
    const QString data = QStringLiteral("calibration.dtu");
    const QString regionSchema = QStringLiteral("seismic_region.schema");
    const QString leakConfig = QStringLiteral("lds.xml");
    const QString benchDatabase = QStringLiteral("test_bench.sqlite");
    const QString benchTemplate = QStringLiteral("test_bench_template.xlsx");
    const struct {
        const char* file;
        std::function<bool(const QString&)> make;
    } made[] = {
        {"tank_level.tpx", MakeTank},
        {"vibration_bench.tpx", MakeVibration},
        {"calibration.dtu", WriteLineData},
        {"calibration_fit.tpx",
         [&](const QString& path) { return MakeFit(path, data, QStringLiteral("calibration_fit.dtu")); }},
        {"gallery.tpx", MakeGallery},
        {"seismic_region.schema", WriteRegionResultSchema},
        {"seismic_post.tpx", [&](const QString& path) { return MakeSeismicPost(path, regionSchema); }},
        {"lds.xml", WriteLeakLineConfig},
        {"leak_line.tpx", [&](const QString& path) { return MakeLeakLineOnPipeline(path, leakConfig); }},
        {"test_bench.sqlite", WriteBenchDatabase},
        {"test_bench_template.xlsx", WriteBenchTemplate},
        {"test_bench.tpx", [&](const QString& path) { return MakeTestBench(path, benchDatabase, benchTemplate); }},
    };
    int failures = 0;
    for (const auto& [file, make] : made) {
        const QString path = folder.filePath(QString::fromLatin1(file));
        const bool ok = make(path);
        std::printf("%s %s\n", ok ? "made" : "FAILED", qPrintable(path));
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
