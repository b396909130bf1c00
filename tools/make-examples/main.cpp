// Makes the example projects again: each is put together through the program's main window and saved by its file
// commands into the folder given as the argument (examples/ of the source tree by default).
//
//   talvane-make-examples [folder]
#include "tools/make-examples/sketch.h"

#include "host/project/catalogue.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace tv::examples {
namespace {

constexpr std::int32_t kRed = 0x0000FF, kGreen = 0x00C000, kDarkGrey = 0x606060;

// Scheme places: blocks in columns by signal order, rows apart.
QPoint Cell(int column, int row) {
    return {40 + 200 * column, 40 + 100 * row};
}

// A caption over an operator window.
void Caption(Sketch& s, const QString& text, QRect over) {
    s.Text(text, QRect(over.left(), over.top() - 24, std::max(over.width(), 160), 22), 10, true);
}

void Title(Sketch& s, const QString& text) {
    s.Text(text, QRect(20, 8, 900, 30), 14, true);
}

// A set point on a slider drives a PID regulator that fills a tank; the level goes back to the regulator each
// tenth of a second, to a flask, a trend and an overflow alarm.
bool MakeTank(const QString& path) {
    Sketch s;
    s.Page(QStringLiteral("Резервуар"));
    const int setPoint = s.Add(QStringLiteral("JOV.VertSliderCtrl.1"), Cell(0, 1), QStringLiteral("Задание уровня"));
    const int enable = s.Add(QStringLiteral("JOV.CheckBox.1"), Cell(1, 0), QStringLiteral("Регулятор включён"));
    const int error = s.Add(QStringLiteral("JOV.Subtraction.1"), Cell(1, 1), QStringLiteral("Уровень минус задание"));
    const int pid = s.Add(QStringLiteral("JOV.PIDregulatorCtrl.1"), Cell(2, 1), QStringLiteral("ПИД-регулятор"));
    const int tank = s.Add(QStringLiteral("JOV.Integrator.1"), Cell(3, 1), QStringLiteral("Резервуар (уровень)"));
    const int cycle = s.Add(QStringLiteral("JOV.TimeAverage.1"), Cell(2, 3), QStringLiteral("Датчик уровня, 0,1 с"));
    const int flask = s.Add(QStringLiteral("JOV.ColbaCtrl.1"), Cell(4, 0), QStringLiteral("Уровень в резервуаре"));
    const int history = s.Add(QStringLiteral("JOV.ArrayMaker.1"), Cell(4, 1), QStringLiteral("История уровня"));
    const int trend = s.Add(QStringLiteral("JOV.ChartGrid.1"), Cell(5, 1), QStringLiteral("Тренд уровня"));
    const int high = s.Add(QStringLiteral("JOV.Comparison.1"), Cell(4, 2), QStringLiteral("Уровень не ниже 85"));
    const int level = s.Add(QStringLiteral("JOV.TableCtrl.1"), Cell(4, 3), QStringLiteral("Уровень, %"));
    const int alarm = s.Add(QStringLiteral("JOV.LampInd.1"), Cell(5, 2), QStringLiteral("Авария: переполнение"));

    s.Set(setPoint, u"DigitFrom", 0.0f);
    s.Set(setPoint, u"DigitTo", 100.0f);
    s.Set(setPoint, u"CurrentValue", 60.0f);
    // The operator switches the regulator on once the project runs: its first step then goes round a loop
    // whose every component already runs.
    s.Set(enable, u"Check", VBool(false));
    s.Set(enable, u"Name", QStringLiteral("Регулятор включён"));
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
    s.Set(cycle, u"AverageTime", 0.1f);
    s.Set(history, u"ArrayAutoSize", std::int32_t{1});
    s.Set(history, u"TopLimit", std::int32_t{600});
    s.Set(history, u"sHelpString", QStringLiteral("Уровень"));
    s.Set(trend, u"XString", QStringLiteral("Шаг регулирования (0,1 с)"));
    s.Set(trend, u"YString", QStringLiteral("Уровень, %"));
    s.Set(flask, u"DigitFrom", 0.0f);
    s.Set(flask, u"DigitTo", 100.0f);
    s.Set(high, u"Second", 85.0f);
    s.Set(alarm, u"onColor", kRed);
    s.Set(alarm, u"offColor", kGreen);
    s.Set(level, u"Digits", QStringLiteral("0.1"));

    bool linked = s.Link(enable, 1, pid, 1);
    linked &= s.Link(error, 3, pid, 2);
    linked &= s.Link(setPoint, 1, error, 2);
    linked &= s.Link(pid, 3, tank, 1);
    linked &= s.Link(tank, 3, cycle, 1);
    linked &= s.Link(cycle, 2, error, 1);
    linked &= s.Link(tank, 3, flask, 1);
    linked &= s.Link(tank, 3, history, 1);
    linked &= s.Link(history, 2, trend, 1);
    linked &= s.Link(tank, 3, high, 1);
    linked &= s.Link(tank, 3, level, 1);
    linked &= s.Link(high, 3, alarm, 1);

    Title(s, QStringLiteral("Регулирование уровня в резервуаре"));
    const QRect slider(30, 80, 90, 360), flaskRect(160, 80, 130, 360), trendRect(330, 80, 640, 360);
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
    const int generator =
        s.Add(QStringLiteral("JOV.GeneratorSinus.1"), Cell(0, 1), QStringLiteral("Генератор синуса 976,6 Гц"));
    const int scope = s.Add(QStringLiteral("JOV.MultiOsc.1"), Cell(1, 0), QStringLiteral("Осциллограф"));
    const int spectrum =
        s.Add(QStringLiteral("JOV.SpectrMultiUz.1"), Cell(1, 1), QStringLiteral("Узкополосный спектр"));
    const int chart = s.Add(QStringLiteral("JOV.ChartGrid.1"), Cell(2, 1), QStringLiteral("График спектра"));
    const int volts = s.Add(QStringLiteral("JOV.VoltmetrAC.1"), Cell(1, 3), QStringLiteral("Вольтметр СКЗ"));
    const int voltsShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), Cell(2, 3), QStringLiteral("СКЗ, В"));
    const int hertz = s.Add(QStringLiteral("JOV.Freqmetr.1"), Cell(1, 4), QStringLiteral("Частотомер"));
    const int hertzShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), Cell(2, 4), QStringLiteral("Частота, Гц"));

    // The device plays 25000 samples a second and 400 lines take segments of 1024 samples: lines lie 25000 / 1024 Hz
    // apart, and this tone sits on line 40.
    s.Set(generator, u"Frequency", 976.5625f);
    s.Set(generator, u"Level", 1.0f);
    s.Set(generator, u"Activate", VBool(true));
    s.Set(voltsShown, u"Digits", QStringLiteral("0.001"));
    s.Set(hertzShown, u"Digits", QStringLiteral("0.1"));
    s.Set(spectrum, u"FreqResolution", QStringLiteral("400"));
    s.Set(spectrum, u"ScaleType", QStringLiteral("Линейный"));
    s.Set(chart, u"XString", QStringLiteral("Линия спектра (через 24,4 Гц)"));
    s.Set(chart, u"YString", QStringLiteral("Уровень, В"));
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
    const QRect scopeRect(20, 80, 640, 380), chartRect(690, 80, 640, 380);
    Caption(s, QStringLiteral("Осциллограмма"), scopeRect);
    Caption(s, QStringLiteral("Спектр"), chartRect);
    s.Place(scope, scopeRect);
    s.Place(chart, chartRect);
    const QRect voltsRect(20, 510, 180, 48), hertzRect(230, 510, 180, 48);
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
    const int read = s.Add(QStringLiteral("JOV.CheckBox.1"), Cell(0, 0), QStringLiteral("Считать файл"));
    const int data = s.Add(QStringLiteral("JOV.DetArray.1"), Cell(1, 0), QStringLiteral("Данные из файла"));
    const int fit = s.Add(QStringLiteral("JOV.ArrayAnalyzerLSFit.1"), Cell(2, 0), QStringLiteral("Прямая по МНК"));
    const int done = s.Add(QStringLiteral("JOV.LogicalNot.1"), Cell(2, 2), QStringLiteral("Чтение окончено"));
    const int chart = s.Add(QStringLiteral("JOV.ChartGrid.1"), Cell(3, 0), QStringLiteral("Данные и прямая"));
    const int slope = s.Add(QStringLiteral("JOV.TableCtrl.1"), Cell(3, 1), QStringLiteral("Наклон K"));
    const int offset = s.Add(QStringLiteral("JOV.TableCtrl.1"), Cell(3, 2), QStringLiteral("Смещение B"));
    const int result = s.Add(QStringLiteral("JOV.ArrayRecorder.1"), Cell(3, 3), QStringLiteral("Файл результата"));

    s.Set(read, u"Check", VBool(true));
    s.Set(read, u"Name", QStringLiteral("Считать файл и вычислить"));
    s.Set(data, u"FormType", QStringLiteral("File"));
    s.Set(data, u"FileName", dataName);
    s.Set(data, u"ColNumber", std::int32_t{1});
    s.Set(data, u"sHelpString", QStringLiteral("Измерения"));
    s.Set(fit, u"Type", QStringLiteral("Linear"));
    s.Set(fit, u"sHelpString", QStringLiteral("Прямая МНК"));
    s.Set(chart, u"XString", QStringLiteral("Номер точки (через 0,1 кН)"));
    s.Set(chart, u"YString", QStringLiteral("Напряжение, мВ"));
    s.Set(slope, u"Digits", QStringLiteral("0.001"));
    s.Set(offset, u"Digits", QStringLiteral("0.001"));
    s.Set(result, u"FileName", resultName);

    bool linked = s.Link(read, 1, data, 1);
    linked &= s.Link(data, 2, fit, 1);
    linked &= s.Link(data, 3, fit, 2);
    linked &= s.Link(data, 2, chart, 1);
    linked &= s.Link(data, 3, chart, 2);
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

// Every catalogued component that has an operator appearance, a page for each palette group, in a grid with the
// component's name under each.
bool MakeGallery(const QString& path) {
    Sketch s;
    std::map<int, std::vector<const PaletteEntry*>> groups;
    for (const PaletteEntry& entry : s.Model().catalogue.palette)
        if (entry.inOperate) groups[entry.group].push_back(&entry);
    constexpr int kColumns = 5, kRows = 3, kCellWidth = 265, kCellHeight = 250;
    constexpr std::size_t kPerPage = std::size_t{kColumns} * kRows;
    for (const auto& [group, entries] : groups) {
        for (std::size_t first = 0; first < entries.size(); first += kPerPage) {
            const QString name =
                entries.front()->groupName +
                (entries.size() > kPerPage ? QStringLiteral(" %1").arg(first / kPerPage + 1) : QString());
            s.Page(name);
            Title(s, name);
            for (std::size_t i = first; i < entries.size() && i < first + kPerPage; ++i) {
                const int n = static_cast<int>(i - first);
                const int column = n % kColumns, row = n / kColumns;
                const PaletteEntry& entry = *entries[i];
                const int index = s.Add(entry.progId, Cell(column, row), entry.name);
                if (index < 0) continue;
                const QRect cell(20 + column * kCellWidth, 50 + row * kCellHeight, kCellWidth - 25, kCellHeight - 50);
                s.Place(index, cell);
                s.Text(entry.name, QRect(cell.left(), cell.bottom() + 4, cell.width(), 22), 9);
            }
        }
    }
    return s.Save(path);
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
    QApplication app(argc, argv);
    using namespace tv::examples;
    ToldQuestions questions;
    tv::Questions::Install(&questions);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALVANE_EXAMPLES_DIR));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    const QString data = QStringLiteral("calibration.dtu");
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
