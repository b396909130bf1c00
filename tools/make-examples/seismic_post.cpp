// The seismic monitoring post. The simulated ground is one three-axis sensor, and a quake reaches it from 100 km
// away. The three stations all read that sensor and stand 90 km from the post's centre, at 0, 120 and 240 degrees:
// a focus 43.6 km under the centre is 100 km from each, so each hears the quake as a station standing there would,
// all at the same moment, and the region finds the focus under the centre. The depth follows from the stations'
// own distance estimates, which their S - P times give a few kilometres off: the search accepts a depth of 1 to
// 50 km, so 90 km leaves room for estimates of 90 to 103 km.
#include "tools/make-examples/seismic_post.h"

#include "components/detectors/common/seismo/network_structures.h"
#include "tools/make-examples/sketch.h"

#include <GeographicLib/Geodesic.hpp>

#include <QFile>

#include <array>
#include <string_view>

namespace tv::examples {
namespace {

// A point `km` from the post's centre along an azimuth, on the WGS-84 ellipsoid's geodesic.
QPointF AroundCentre(double azimuthDegrees, double km) {
    double latitude = 0, longitude = 0;
    GeographicLib::Geodesic::WGS84().Direct(kPostLatitude, kPostLongitude, azimuthDegrees, km * 1000, latitude,
                                            longitude);
    return {latitude, longitude};
}

}  // namespace

bool WriteRegionResultSchema(const QString& path) {
    const std::string_view text = jov::detectors::seismo::RegionSchemaText();
    const auto begin = text.find("struct Ssm_res_Region");
    const auto end = text.find("\n}\n", begin);
    if (begin == std::string_view::npos || end == std::string_view::npos) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string_view schema = text.substr(begin, end + 3 - begin);
    return file.write(schema.data(), static_cast<qint64>(schema.size())) == static_cast<qint64>(schema.size());
}

bool MakeSeismicPost(const QString& path, const QString& schemaName) {
    Sketch s;
    s.Page(QStringLiteral("Сейсмический пост"));
    // Signal order left to right: each station's three channels, its detector, the station; the three stations meet
    // at the region, whose result the parser splits for the indicators and the alarm. A station's blocks keep to
    // its own band of rows, so that no link crosses another.
    const SchemeGrid at(8, 11, 150, 66);
    bool linked = true;
    const std::array<const char*, 3> axes = {"X", "Y", "Z"};
    std::array<int, 3> stations{}, peaks{};
    std::array<std::array<int, 3>, 3> channelsOf{};
    for (int k = 0; k < 3; ++k) {
        const double band = 4.2 * k;
        const QString number = QString::number(k + 1);
        std::array<int, 3>& channels = channelsOf[k];
        for (int a = 0; a < 3; ++a) {
            channels[a] = s.Add(QStringLiteral("JOV.JovChanList.1"), at(0, band + a),
                                QStringLiteral("Станция %1, ось %2").arg(number, QLatin1String(axes[a])));
            s.Set(channels[a], u"Channel", QStringLiteral("GS01-%1").arg(QLatin1String(axes[a])));
        }
        const int detector = s.Add(QStringLiteral("JOV.SeismoDetector.1"), at(1.2, band + 1.6),
                                   QStringLiteral("Детектор станции %1").arg(number));
        stations[k] = s.Add(QStringLiteral("JOV.SeismoStation.1"), at(2.4, band + 1.2),
                            QStringLiteral("Сейсмостанция %1").arg(number));
        peaks[k] = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(2.4, band + 2.4),
                         QStringLiteral("Станция %1: ускорение Z, м/с²").arg(number));

        s.Set(detector, u"Sens_ID", static_cast<std::int32_t>(k + 1));
        // A long window of 20 s: the detector is ready 20 s after the project starts, where the usual 190 s
        // would keep a user waiting three minutes for the first quake.
        s.Set(detector, u"Dtct_TimeLTA", 20.0f);
        s.Set(detector, u"Dtct_size", std::int32_t{20000});
        s.Set(detector, u"MinDurationEvent", 1.0f);
        // The S burst swings at 2.5 Hz: a main period is sought over smoothing far shorter than its 0.4 s.
        s.Set(detector, u"Calc_TimeAver_Txyz", 0.1f);
        const QPointF place = AroundCentre(120.0 * k, kPostStationDistanceKm);
        s.Set(stations[k], u"Name", QStringLiteral("Станция %1").arg(number));
        s.Set(stations[k], u"Latitude", place.x());
        s.Set(stations[k], u"Longitude", place.y());
        s.Set(stations[k], u"Altitude", 150.0);
        s.Set(peaks[k], u"Digits", QStringLiteral("0.0001"));

        for (int a = 0; a < 3; ++a)
            linked &= s.Link(channels[a], 1, detector, 1 + a);
        // The events and the faults go to the station's event input, the peaks of each second to its regular one.
        linked &= s.Link(detector, 9, stations[k], 1);
        linked &= s.Link(detector, 10, stations[k], 1);
        linked &= s.Link(detector, 9, stations[k], 2);
        linked &= s.Link(detector, 8, peaks[k], 1);
    }
    const int region = s.Add(QStringLiteral("JOV.SeismoRegion.1"), at(3.7, 5.2), QStringLiteral("Регион"));
    const int parser = s.Add(QStringLiteral("JOV.StructureParser.1"), at(4.9, 5.2), QStringLiteral("Очаг"));
    s.Set(parser, u"FileName", schemaName);
    const int origin =
        s.Add(QStringLiteral("JOV.ConverterDATEtoStr.1"), at(6.1, 2.4), QStringLiteral("Время в очаге (текст)"));
    const int originShown = s.Add(QStringLiteral("JOV.LabelText.1"), at(7.2, 2.4), QStringLiteral("Время в очаге"));
    const int latitude = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(6.1, 3.6), QStringLiteral("Широта очага"));
    const int longitude = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(6.1, 4.8), QStringLiteral("Долгота очага"));
    const int depth = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(6.1, 6.0), QStringLiteral("Глубина очага"));
    const int magnitude = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(6.1, 7.2), QStringLiteral("Магнитуда"));
    const int located =
        s.Add(QStringLiteral("JOV.Comparison.1"), at(6.1, 8.4), QStringLiteral("Магнитуда не ниже 0,1"));
    const int alarm = s.Add(QStringLiteral("JOV.LampInd.1"), at(7.2, 8.4), QStringLiteral("Землетрясение"));
    s.Set(origin, u"Precision", 0.1f);
    s.Set(originShown, u"Frame", VBool(true));
    s.Set(originShown, u"String", QStringLiteral("очаг не определён"));
    s.Set(originShown, u"TextSize", std::int16_t{12});
    s.Set(latitude, u"Digits", QStringLiteral("0.01"));
    s.Set(longitude, u"Digits", QStringLiteral("0.01"));
    s.Set(depth, u"Digits", QStringLiteral("0.1"));
    s.Set(magnitude, u"Digits", QStringLiteral("0.1"));
    // The zero result of the first stations to answer has a magnitude of 0; a located quake has one above it.
    s.Set(located, u"Second", 0.1f);
    s.Set(alarm, u"currentStatus", VBool(false));
    s.Set(alarm, u"onColor", kRed);
    // Grey while quiet: a green lamp beside "an earthquake" would read as one that went well.
    s.Set(alarm, u"offColor", std::int32_t{0xA0A0A0});

    for (int k = 0; k < 3; ++k)
        linked &= s.Link(stations[k], 4, region, 1);
    linked &= s.Link(region, 3, parser, 1);
    // The parser's pins: the time stamp, the region's name, latitude, longitude, depth and magnitude.
    linked &= s.Link(parser, 2, origin, 1);
    linked &= s.Link(origin, 2, originShown, 1);
    linked &= s.Link(parser, 4, latitude, 3);
    linked &= s.Link(parser, 5, longitude, 3);
    linked &= s.Link(parser, 6, depth, 3);
    linked &= s.Link(parser, 7, magnitude, 1);
    linked &= s.Link(parser, 7, located, 1);
    linked &= s.Link(located, 3, alarm, 1);

    Title(s, QStringLiteral("Сейсмический пост: три станции и определение очага землетрясения"));
    // Left, the stations, a row each: the channels of its sensor, coloured by whether the server has them, and the
    // peak acceleration of each second. Right, the located quake and the alarm. Below, how to shake the ground.
    constexpr int kRowTop = 96, kRowStep = 64, kChannel = 130, kChannelsLeft = 140, kPeaksLeft = 580;
    Caption(s, QStringLiteral("Каналы датчика станции: X, Y, Z"), QRect(kChannelsLeft, kRowTop, 3 * kChannel, 0));
    Caption(s, QStringLiteral("Ускорение Z за секунду, м/с²"), QRect(kPeaksLeft, kRowTop, 230, 0));
    for (int k = 0; k < 3; ++k) {
        const int y = kRowTop + k * kRowStep;
        s.Text(QStringLiteral("Станция %1").arg(k + 1), QRect(20, y + 10, 110, 24), 11, true);
        for (int a = 0; a < 3; ++a)
            s.Place(channelsOf[k][a], QRect(kChannelsLeft + a * (kChannel + 10), y + 6, kChannel, 32));
        s.Place(peaks[k], QRect(kPeaksLeft, y, 230, 44));
    }
    constexpr int kQuakeLeft = 900, kValue = 200;
    Caption(s, QStringLiteral("Очаг землетрясения"), QRect(kQuakeLeft, kRowTop, 480, 0));
    const struct {
        int index;
        const char* label;
    } values[] = {{latitude, "Широта, °"}, {longitude, "Долгота, °"}, {depth, "Глубина, км"}, {magnitude, "Магнитуда"}};
    for (int i = 0; i < 4; ++i) {
        const int y = kRowTop + i * 56;
        s.Text(QString::fromUtf8(values[i].label), QRect(kQuakeLeft, y + 10, 140, 24), 11);
        s.Place(values[i].index, QRect(kQuakeLeft + 150, y, kValue, 44));
    }
    const int timeTop = kRowTop + 4 * 56;
    s.Text(QStringLiteral("Время в очаге"), QRect(kQuakeLeft, timeTop + 8, 140, 24), 11);
    s.Place(originShown, QRect(kQuakeLeft + 150, timeTop, 330, 36));
    const int alarmTop = timeTop + 60;
    s.Place(alarm, QRect(kQuakeLeft, alarmTop, 44, 44));
    s.Text(QStringLiteral("Землетрясение: очаг определён"), QRect(kQuakeLeft + 56, alarmTop + 10, 400, 26), 11, true);
    const QString help = QStringLiteral(
        "Датчик — моделируемый сейсмический грунт сервера (каналы GS01-X, GS01-Y, GS01-Z), его слушают все три "
        "станции. Чтобы включить грунт и землетрясение, допишите в $XDG_CONFIG_HOME/JOV/Talvane.conf (обычно "
        "~/.config/JOV/Talvane.conf) раздел\n[Server]\nSimulated%20ground\\On=1\nSimulated%20ground\\QuakeTime_s=120\n"
        "и запустите программу заново: через 120 с после её запуска волны уходят из очага в 100 км от датчика, "
        "P-волна приходит через 14,7 с, S-волна через 25,6 с. Запустите проект (F5) не позже чем через минуту "
        "после запуска программы: детекторам нужно 20 с, чтобы оценить фон. Каждая станция стоит в 90 км от "
        "центра поста (55,5° с. ш., 37,6° в. д.), поэтому регион находит очаг под центром, на глубине около 44 км. Все "
        "структуры станций, "
        "детекторов и региона пишутся в журнал структур программы в папке сигналов.");
    s.Text(help, QRect(20, 330, 840, 200), 10);
    return linked && s.Save(path);
}

}  // namespace tv::examples
