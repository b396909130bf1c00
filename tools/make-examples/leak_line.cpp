// Leak detection on the simulated pipeline. Every site has a pressure sensor; the hydrophones at the two ends place a
// leak between them from the difference of their hearing, to a hundredth of the line. The sensors learn the line's
// rest for five minutes after the project starts, and the top level confirms a leak that has been heard for five
// minutes more: the leak valve, opened by the operator through the digital port, drains the line 3 km from its start.
#include "tools/make-examples/leak_line.h"

#include "tools/make-examples/sketch.h"

#include <QFile>

#include <array>
#include <utility>

namespace tv::examples {

namespace {

constexpr int kSites = 4;
// The sites whose hydrophones are on: the two ends.
constexpr std::array<int, 2> kHydrophoneSites = {1, 4};

}  // namespace

bool WriteLeakLineConfig(const QString& path) {
    QString text = QStringLiteral(
        "<Pipe><ID Value=\"1\"/><bOnOff Value=\"1\"/><ParamLine><ID Value=\"1\"/><bOnOff Value=\"1\"/>\n"
        "  <NumberSensorsSystem Value=\"4\"/>\n"
        "  <ConstLine><SoundSpeed Value_km_c=\"1.05\" Uncertainty_km_c=\"0.1\" bTable=\"1\"/>"
        "<MaxPressure Value_MPa=\"10\"/></ConstLine>\n");
    for (int k = 1; k <= kSites; ++k) {
        const bool hydrophone = k == kHydrophoneSites[0] || k == kHydrophoneSites[1];
        text += QStringLiteral(
                    "  <ParamSS_%1><ID Value=\"%2\"/><bOnOff Value=\"1\"/><Mileage Value_km=\"%3\"/>"
                    "<NameOstrel Value=\"SS%4\"/>%5</ParamSS_%1>\n")
                    .arg(k - 1)
                    .arg(k)
                    .arg(kLeakLineLengthKm * (k - 1) / (kSites - 1), 0, 'f', 4)
                    .arg(k, 2, 10, QLatin1Char('0'))
                    .arg(hydrophone ? QString() : QStringLiteral("<ParamHdr><bOnOff Value=\"0\"/></ParamHdr>"));
    }
    text += QStringLiteral("</ParamLine></Pipe>\n");
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool MakeLeakLine(const QString& path, const QString& configName) {
    Sketch s;
    s.Page(QStringLiteral("Утечка на трубопроводе"));
    // Signal order left to right: the valve's switch and the digital port that opens the valve, apart from the
    // detection; the sensors of the four sites, the top level, its read-outs and the chart.
    const SchemeGrid at(6.4, 7.1, 175, 100);
    bool linked = true;
    const int top = s.Add(QStringLiteral("JOV.LdsTopLevel.1"), at(3, 4.4), QStringLiteral("СОУ - верхний уровень"));
    s.Set(top, u"XmlFileName", configName);
    // The sensors' records go to the top level's inputs of events, faults, stationarity and start mode; its command
    // comes back to each sensor's restart.
    const auto sensor = [&](const char* progId, int site, double row,
                            std::initializer_list<std::pair<int, int>> records) {
        const QString number = QStringLiteral("SS%1").arg(site, 2, 10, QLatin1Char('0'));
        const bool pressure = QLatin1String(progId) == QLatin1String("JOV.LdsPressureOne.1");
        const int index = s.Add(QString::fromLatin1(progId), at(1.6, row),
                                (pressure ? QStringLiteral("Давление %1") : QStringLiteral("Гидрофон %1")).arg(number));
        s.Set(index, u"XmlFileName", configName);
        s.Set(index, u"SensorID", static_cast<std::int32_t>(site));
        for (const auto& [out, in] : records)
            linked &= s.Link(index, out, top, in);
        linked &= s.Link(top, 19, index, 2);
    };
    for (int k = 1; k <= kSites; ++k)
        sensor("JOV.LdsPressureOne.1", k, 1.4 * (k - 1), {{3, 1}, {4, 2}, {5, 3}, {6, 4}});
    for (std::size_t i = 0; i < kHydrophoneSites.size(); ++i)
        sensor("JOV.LdsHydrophoneOne.1", kHydrophoneSites[i], 5.6 + 1.4 * static_cast<double>(i),
               {{3, 1}, {4, 2}, {5, 4}});

    const int eventType = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(4.4, 0.8), QStringLiteral("Тип события"));
    const int coordinate = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(4.4, 2.1), QStringLiteral("Координата утечки"));
    const int intensity =
        s.Add(QStringLiteral("JOV.TableCtrl.1"), at(4.4, 3.4), QStringLiteral("Интенсивность утечки"));
    const int confirmed = s.Add(QStringLiteral("JOV.Equal.1"), at(4.4, 4.7), QStringLiteral("Утечка подтверждена"));
    const int alarm = s.Add(QStringLiteral("JOV.LampInd.1"), at(5.4, 4.7), QStringLiteral("Утечка"));
    const int places = s.Add(QStringLiteral("JOV.ArrayMaker.1"), at(4.4, 5.9), QStringLiteral("Найденные места"));
    const int rates = s.Add(QStringLiteral("JOV.ArrayMaker.1"), at(4.4, 7.0), QStringLiteral("Их интенсивность"));
    const int chart = s.Add(QStringLiteral("JOV.XYZPlot.1"), at(5.4, 6.6), QStringLiteral("Место утечки"));
    const int valve = s.Add(QStringLiteral("JOV.CheckBox.1"), at(0, 7), QStringLiteral("Задвижка утечки"));
    const int port = s.Add(QStringLiteral("JOV.DigitalIO.1"), at(0.7, 7), QStringLiteral("Порт трубопровода"));

    s.Set(eventType, u"Digits", QStringLiteral("1"));
    s.Set(coordinate, u"Digits", QStringLiteral("0.01"));
    s.Set(intensity, u"Digits", QStringLiteral("0.1"));
    // The lamp shows the line's event as the field does: lit while the top level reports a confirmed leak. At its
    // next decision the top level, having cleared its events and sent the sensors new thresholds, reports 0 again;
    // the place found stays in the field and on the chart.
    s.Set(confirmed, u"Second", 4.0f);
    s.Set(alarm, u"currentStatus", VBool(false));
    s.Set(alarm, u"onColor", kRed);
    s.Set(alarm, u"offColor", std::int32_t{0xA0A0A0});
    for (const auto& [maker, name] : {std::pair{places, "Место, км"}, std::pair{rates, "Интенсивность, м³/ч"}}) {
        s.Set(maker, u"ArrayAutoSize", std::int32_t{1});
        s.Set(maker, u"TopLimit", std::int32_t{100});
        s.Set(maker, u"sHelpString", QString::fromUtf8(name));
    }
    // Each leak found is a point at its place along the whole line, as high as its intensity.
    s.Set(chart, u"CoordinateSystem", QStringLiteral("XY"));
    s.Set(chart, u"Autoscale", VBool(false));
    s.Set(chart, u"Xstart", 0.0f);
    s.Set(chart, u"Xend", static_cast<float>(kLeakLineLengthKm));
    s.Set(chart, u"Ystart", 0.0f);
    s.Set(chart, u"Yend", 10.0f);
    // Shut when the project starts: the operator opens the valve once the sensors have learnt the line.
    s.Set(valve, u"Check", VBool(false));
    s.Set(valve, u"Name", QStringLiteral("Задвижка утечки открыта"));
    s.Set(valve, u"Transparent", VBool(true));
    s.Set(port, u"Device", std::int32_t{kLeakLineDevice});

    linked &= s.Link(top, 8, eventType, 1);
    linked &= s.Link(top, 11, coordinate, 1);
    linked &= s.Link(top, 13, intensity, 1);
    linked &= s.Link(top, 8, confirmed, 1);
    linked &= s.Link(confirmed, 3, alarm, 1);
    linked &= s.Link(top, 11, places, 1);
    linked &= s.Link(top, 13, rates, 1);
    linked &= s.Link(places, 2, chart, 1);
    linked &= s.Link(rates, 2, chart, 2);
    linked &= s.Link(valve, 1, port, 1);

    Title(s, QStringLiteral("Обнаружение утечки на трубопроводе длиной 10 км"));
    // Left, the valve and what the top level has decided; right, the chart of the places found along the line.
    // Below, how to switch the pipeline on.
    constexpr int kTop = 96, kLabel = 250, kValue = 170;
    s.Place(valve, QRect(20, kTop - 20, 420, 28));
    const struct {
        int index;
        const char* label;
    } values[] = {{eventType, "Событие: 7 — подозрение, 4 — утечка, 0 — нет"},
                  {coordinate, "Место утечки, км"},
                  {intensity, "Интенсивность, м³/ч"}};
    for (int i = 0; i < 3; ++i) {
        const int y = kTop + 30 + i * 56;
        s.Text(QString::fromUtf8(values[i].label), QRect(20, y + 2, kLabel, 40), 10);
        s.Place(values[i].index, QRect(20 + kLabel + 10, y, kValue, 44));
    }
    const int alarmTop = kTop + 30 + 3 * 56;
    s.Place(alarm, QRect(20, alarmTop, 44, 44));
    s.Text(QStringLiteral("Утечка подтверждена (событие 4)"), QRect(76, alarmTop + 10, 380, 26), 11, true);
    const QRect chartRect(480, kTop + 24, 880, 300);
    Caption(s, QStringLiteral("Найденные утечки: место на линии, км от начала, и интенсивность, м³/ч"), chartRect);
    s.Place(chart, chartRect);
    const QString help = QStringLiteral(
        "Линия — моделируемый трубопровод сервера: 10 км, пункты SS01–SS04 в начале, на трети, двух третях и в "
        "конце линии, на каждом датчик давления (канал SSxx-1S), гидрофоны (SSxx-1D) слушают оба конца. Чтобы "
        "включить трубопровод, допишите в $XDG_CONFIG_HOME/JOV/Talvane.conf (обычно ~/.config/JOV/Talvane.conf) "
        "раздел\n[Server]\nSimulated%20pipeline\\On=1\nSimulated%20pipeline\\HydrophoneRate_Hz=1024\n"
        "Simulated%20pipeline\\LeakPosition_m=3000\nи запустите программу заново. Запустите проект (F5) и подождите "
        "5 минут: датчики изучают фон линии. Затем поставьте флажок «Задвижка утечки открыта»: задвижка на 3-м "
        "километре (линия 0 цифрового порта трубопровода, устройство 1) открывает утечку. Примерно через две минуты "
        "верхний уровень подозревает утечку, ещё примерно через три с половиной подтверждает её и находит место, "
        "которое ложится на график; лампа горит, пока верхний уровень сообщает о подтверждённой утечке. Затем датчики "
        "получают новые "
        "пороги, событие снова 0, а место и интенсивность остаются в полях и на графике. Параметры линии и "
        "датчиков — в lds.xml рядом с проектом.");
    s.Text(help, QRect(20, 450, 1340, 190), 10);
    return linked && s.Save(path);
}

}  // namespace tv::examples
