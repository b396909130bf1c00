// The pipe-strain unit program: the textbook estimate of the axial strain of a buried pipe under a passing wave.
#include "suite/units/programs/pipe_strain.h"

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/result_file.h"

#include <GeographicLib/Geocentric.hpp>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv::units {

namespace pipe_strain {

// Turns station readings and a hypocentre into pipe stress for sections along the pipeline, and
// posts the result. Parameters fill one reading at a time, and a finished reading joins the held
// ones. A calculate parameter copies the readings, hypocentre and options into a job under the
// mutex, and the worker takes the queued jobs from there. For each job it builds the profile,
// raises the running envelope, posts the blocks and, if asked, writes a text protocol. The free
// functions keep no state, so they can be called without the program.
double PeakVelocity(const StationReading& r, Combination c) {
    double largest = 0, squares = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = r.peakAccel[k], t = r.mainPeriod[k];
        // Written as a negated "good" test so that NaN fails it too. A skipped axis adds nothing,
        // and a reading with no usable axis gives 0, which SectionStress then leaves out.
        if (!(std::isfinite(a) && std::isfinite(t) && a > 0 && t > 0)) continue;
        // For a sinusoidal motion the peak velocity is the peak acceleration over 2π/T. With a =
        // 0.2 m/s² and T = 0.5 s this is 0.1 / 6.283, about 0.016 m/s.
        const double v = a * t / (2 * std::numbers::pi);
        largest = std::max(largest, v);
        squares += v * v;
    }
    // Axis velocities of 3, 4 and 0 give 5 as Vector and 4 as Amplitude.
    return c == Combination::Vector ? std::sqrt(squares) : largest;
}

// Both points become earth-centred Cartesian metres on the WGS84 ellipsoid, so the distance is the
// straight chord through the ground, not a length along the surface.
double HypocentralKm(double latitude, double longitude, double altitude, const Hypocentre& h) {
    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    double x1, y1, z1, x2, y2, z2;
    earth.Forward(latitude, longitude, altitude, x1, y1, z1);
    // Depth is km counted downwards while Forward takes a height in metres, hence the sign and the
    // factor: 10 km deep is a height of -10000.
    earth.Forward(h.latitude, h.longitude, -h.depth * 1000, x2, y2, z2);
    return std::hypot(x1 - x2, y1 - y2, z1 - z2) / 1000;
}

namespace {

// What a section takes from the stations: its place, the source term (velocity times distance) and the speed.
struct Anchor {
    // Mileage is in km, source in m/s times km, and speed in m/s, converted from the reading's
    // km/s.
    double mileage, latitude, longitude, altitude, source, speed;
};

}  // namespace

// Works in two passes: usable readings become anchors sorted by mileage, then the sections are
// walked upwards between neighbouring anchors. The vectors of the profile grow together, so index
// i means the same section in each of them.
Profile SectionStress(std::span<const StationReading> readings, const Hypocentre& h, Combination c, double stepKm,
                      const Steel& steel) {
    std::vector<Anchor> anchors;
    for (const StationReading& r : readings) {
        const double v = PeakVelocity(r, c), speed = r.velocityP * 1000.0;
        const double d = HypocentralKm(r.latitude, r.longitude, r.altitude, h);
        // Everything divided by or interpolated later is checked here. A NaN in latitude,
        // longitude or altitude shows up as a distance that is not finite.
        if (!(v > 0 && std::isfinite(speed) && speed > 0 && std::isfinite(d) && d > 0 && std::isfinite(r.mileage)))
            continue;
        anchors.push_back({r.mileage, r.latitude, r.longitude, r.altitude, v * d, speed});
    }
    Profile p;
    if (anchors.empty() || !(stepKm > 0)) return p;
    // The first and last mileage, and the forward walk with j, rely on this order; stations may
    // report in any order.
    std::sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.mileage < b.mileage; });
    const double first = anchors.front().mileage, last = anchors.back().mileage;
    // Stations at 10 and 12.5 km with a step of 1 give floor(2.5) + 1 = 3 sections, at 10, 11 and
    // 12, so the last station need not have a section of its own. The cap bounds the profile and
    // keeps the cast in range for a tiny step.
    const auto sections = static_cast<std::size_t>(std::min(std::floor((last - first) / stepKm), 1e6)) + 1;
    std::size_t j = 0;
    for (std::size_t i = 0; i < sections; ++i) {
        const double m = first + static_cast<double>(i) * stepKm;
        // The mileage m only grows, so j never has to go back. The comparison is strict: a section
        // exactly at the next station keeps the earlier pair and gets f = 1, which is that
        // station's own values.
        while (j + 1 < anchors.size() && anchors[j + 1].mileage < m)
            ++j;
        const Anchor& a = anchors[j];
        const Anchor& b = j + 1 < anchors.size() ? anchors[j + 1] : a;
        // Two stations at one mileage, or a single or last anchor paired with itself, would divide
        // by zero; f = 0 then takes the values of a.
        const double f = b.mileage > a.mileage ? std::clamp((m - a.mileage) / (b.mileage - a.mileage), 0.0, 1.0) : 0;
        const auto mix = [f](double x, double y) { return x + (y - x) * f; };
        const double d =
            HypocentralKm(mix(a.latitude, b.latitude), mix(a.longitude, b.longitude), mix(a.altitude, b.altitude), h);
        // Dividing the source by the section's own distance lets velocity fall off as 1/distance.
        // The floor of 0.001 km, one metre, keeps the quotient finite when a section meets the
        // hypocentre.
        const double velocity = mix(a.source, b.source) / std::max(d, 1e-3);
        const double strain = velocity / mix(a.speed, b.speed);
        p.mileage.push_back(static_cast<float>(m));
        // Velocity and speed are both in m/s, so strain has no unit and stress comes out in MPa:
        // 0.01 / 2000 = 5e-6, times 206000 is 1.03 MPa.
        p.stress.push_back(static_cast<float>(steel.young * strain));
        p.limit1.push_back(static_cast<float>(steel.proportional));
        p.limit2.push_back(static_cast<float>(steel.yield));
        p.limit3.push_back(static_cast<float>(steel.ultimate));
    }
    return p;
}

// All four figures must be exactly 0, so a real event at latitude 0 and longitude 0 still counts
// once it has a depth or a magnitude.
bool IsNoHypocentre(const Hypocentre& h) {
    return h.latitude == 0 && h.longitude == 0 && h.depth == 0 && h.magnitude == 0;
}

QString ProtocolText(const QDateTime& when, Combination c, const Hypocentre& h,
                     std::span<const StationReading> readings, const Profile& p, std::span<const float> envelope) {
    // QString::number ignores the user's locale, so the decimal separator stays a point.
    const auto n = [](double v, int digits) { return QString::number(v, 'f', digits); };
    QString t;
    const auto line = [&t](const QString& text) { t += text + QStringLiteral("\r\n"); };
    line(QStringLiteral("Протокол расчёта НДС трубных секций"));
    line(QStringLiteral("Время расчёта\t") + when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    line(QStringLiteral("Алгоритм расчёта\t") +
         (c == Combination::Vector ? QStringLiteral("Векторный") : QStringLiteral("Амплитудный")));
    line(QStringLiteral("Гипоцентр\tширота %1\tдолгота %2\tглубина, км %3\tмагнитуда %4")
             .arg(n(h.latitude, 6), n(h.longitude, 6), n(h.depth, 3), n(h.magnitude, 2)));
    line(QString());
    line(
        QStringLiteral("Сейсмостанция\tШирота\tДолгота\tВысота, м\tКилометраж, км\tУскорение X Y Z, м/с²\t"
                       "Период X Y Z, с\tСкорость P, км/с"));
    // The three axes share one tab-separated column, parted by spaces, to match the single X Y Z
    // heading.
    const auto three = [&n](const std::array<float, 3>& v) {
        return n(v[0], 4) + QLatin1Char(' ') + n(v[1], 4) + QLatin1Char(' ') + n(v[2], 4);
    };
    for (const StationReading& r : readings)
        line(QStringList{r.name, n(r.latitude, 6), n(r.longitude, 6), n(r.altitude, 1), n(r.mileage, 3),
                         three(r.peakAccel), three(r.mainPeriod), n(r.velocityP, 3)}
                 .join(QLatin1Char('\t')));
    line(QString());
    line(
        QStringLiteral("Километраж, км\tНапряжение, МПа\tПредел 1, МПа\tПредел 2, МПа\tПредел 3, МПа\t"
                       "Огибающая, МПа"));
    // The mileage sets the number of rows, so the stress and limit vectors must be at least as
    // long. The envelope may be shorter; its absent entries print as 0.
    for (std::size_t i = 0; i < p.mileage.size(); ++i)
        line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                 .arg(n(p.mileage[i], 3), n(p.stress[i], 4), n(p.limit1[i], 1), n(p.limit2[i], 1), n(p.limit3[i], 1),
                      n(i < envelope.size() ? envelope[i] : 0.0f, 4)));
    return t;
}

}  // namespace pipe_strain

namespace {

using namespace pipe_strain;

const ProgramRegistration<PipeStrainProgram> registration(QString::fromLatin1(PipeStrainProgram::kName));

// Builds an ordinary one-float value and then replaces its type, so progress can travel in its own
// block type.
UnitResult FloatBlock(BlockType type, std::int32_t kind, float value) {
    UnitResult r = UnitResult::Value(kind, value);
    r.type = type;
    return r;
}

// Writes the integer as four bytes, lowest first: 1 becomes 1, 0, 0, 0. The unsigned cast gives a
// negative value its two's complement bytes.
UnitResult IntBlock(std::int32_t kind, std::int32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return UnitResult::Raw(BlockType::Value, kind, bytes);
}

// Where the protocol of a calculation asked for at `when` goes.
QString ProtocolPath(const QDateTime& when) {
    // Milliseconds in the name keep apart calculations asked for within the same second.
    return JoinPath(JoinPath(UserDataFolder(), QStringLiteral("PipeStrain")),
                    when.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) + QStringLiteral(".txt"));
}

}  // namespace

// The wait time is in seconds and the clock in milliseconds: with a wait of 30, a reading held for
// 30000 ms still counts and one of 30001 ms does not. Late readings are only passed over here, not
// removed from the held ones.
std::vector<StationReading> PipeStrainProgram::Waiting() const {
    const double wait = Parameters().Value(kWaitTime);
    std::vector<StationReading> waiting;
    for (const Held& h : readings_)
        if (!(wait > 0) || static_cast<double>(Clock::Now() - h.at) <= wait * 1000) waiting.push_back(h.reading);
    return waiting;
}

// A station's parameters must arrive with the short name first and the mileage last, because the
// name empties current_ and the mileage stores it. The hypocentre is kept separately and stays
// until its parameters change.
void PipeStrainProgram::OnParameter(std::int32_t index) {
    const UnitParameters& p = Parameters();
    const auto f = [&](std::int32_t i) { return static_cast<float>(p.Value(i)); };
    switch (index) {
        case kShortName:  // the first of a station's reading
            current_ = {};
            current_.name = p.Text(kShortName);
            break;
        case kLatitude:
            current_.latitude = p.Value(index);
            break;
        case kLongitude:
            current_.longitude = p.Value(index);
            break;
        case kAltitude:
            current_.altitude = p.Value(index);
            break;
        // Three consecutive indexes map to X, Y and Z: index 5 is kPeakAccel + 1 and fills element
        // 1.
        case kPeakAccel:
        case kPeakAccel + 1:
        case kPeakAccel + 2:
            current_.peakAccel[static_cast<std::size_t>(index - kPeakAccel)] = f(index);
            break;
        case kMainPeriod:
        case kMainPeriod + 1:
        case kMainPeriod + 2:
            current_.mainPeriod[static_cast<std::size_t>(index - kMainPeriod)] = f(index);
            break;
        case kVelocityP:
            current_.velocityP = f(index);
            break;
        case kMileage: {  // the last: the reading replaces an older one of the same station
            current_.mileage = p.Value(index);
            // The name is a station's identity. Replacing its entry also renews the arrival time,
            // so its wait starts again.
            const auto same = std::find_if(readings_.begin(), readings_.end(),
                                           [&](const Held& h) { return h.reading.name == current_.name; });
            if (same != readings_.end())
                *same = {current_, Clock::Now()};
            else
                readings_.push_back({current_, Clock::Now()});
            break;
        }
        case kHypoLatitude:
            hypocentre_.latitude = p.Value(index);
            break;
        case kHypoLongitude:
            hypocentre_.longitude = p.Value(index);
            break;
        case kHypoDepth:
            hypocentre_.depth = p.Value(index);
            break;
        case kHypoMagnitude:
            hypocentre_.magnitude = f(index);
            break;
        case kCalculate: {
            const std::lock_guard lock(mutex_);
            // The job owns copies, so a clear or a new reading that follows cannot change it. The
            // algorithm and protocol options are read at this moment and must be set before the
            // calculate parameter.
            jobs_.push_back({Waiting(), hypocentre_,
                             p.Value(kAlgorithm) == 1 ? Combination::Vector : Combination::Amplitude, Clock::WallNow(),
                             p.Value(kSaveProtocol) == 1, p.Value(kShowProtocol) == 1});
            RequestCompute();
            break;
        }
        case kClear:  // the pipeline control clears after every calculation; the envelope stays
            readings_.clear();
            break;
        default:
            break;
    }
}

void PipeStrainProgram::Compute(const UnitParameters&, UnitOutput& out, std::stop_token stop) {
    std::vector<Job> jobs;
    {
        const std::lock_guard lock(mutex_);
        // Taking the whole queue in one swap keeps the lock short, so the GUI thread does not wait
        // for a calculation.
        jobs.swap(jobs_);
    }
    for (const Job& job : jobs) {
        // Stop is looked at only between jobs, so a job once begun runs on to its end block.
        if (stop.stop_requested()) return;
        out.Post(UnitResult::Text(kStatusKind, QStringLiteral("Расчёт НДС трубных секций")));
        out.Post(FloatBlock(kProgressBlock, kProgressKind, 0));
        // This has to come before SectionStress, which would accept all zeros as a real point on
        // the equator.
        if (IsNoHypocentre(job.hypocentre)) {
            out.Post(UnitResult::Text(kStatusKind, QStringLiteral("Нет данных об эпицентре для расчёта")));
            // The end block carries 0 for a job without a result and 1 for a finished one.
            out.Post(IntBlock(kEndKind, 0));
            continue;
        }
        const Profile p = SectionStress(job.readings, job.hypocentre, job.combination);
        if (p.mileage.empty()) {
            out.Post(UnitResult::Text(kStatusKind, QStringLiteral("Нет данных сейсмостанций для расчёта")));
            out.Post(IntBlock(kEndKind, 0));
            continue;
        }
        // The envelope holds only for identical sections. When a station moves or extends the
        // range, the mileages differ and it restarts from 0, which also keeps its length equal to
        // that of the stress. On unchanged sections, stresses of 12 and then 9 leave 12.
        if (envelopeMileage_ != p.mileage) {
            envelopeMileage_ = p.mileage;
            envelope_.assign(p.stress.size(), 0.0f);
        }
        for (std::size_t i = 0; i < p.stress.size(); ++i)
            envelope_[i] = std::max(envelope_[i], p.stress[i]);
        out.Post(FloatBlock(kProgressBlock, kProgressKind, 50));
        out.Post(UnitResult::Floats(kMileageKind, p.mileage));
        out.Post(UnitResult::Floats(kStressKind, p.stress));
        out.Post(UnitResult::Floats(kLimit1Kind, p.limit1));
        out.Post(UnitResult::Floats(kLimit2Kind, p.limit2));
        out.Post(UnitResult::Floats(kLimit3Kind, p.limit3));
        out.Post(UnitResult::Floats(kEnvelopeKind, envelope_));
        if (job.save) {
            const QString path = ProtocolPath(job.asked);
            // This must name the same folder that ProtocolPath builds, and it has to exist before
            // the file is written.
            CreateFolderTree(JoinPath(UserDataFolder(), QStringLiteral("PipeStrain")));
            WriteProgramResult(Name(), path,
                               ProtocolText(job.asked, job.combination, job.hypocentre, job.readings, p, envelope_));
            // The show option matters only together with save, since it announces the path of the
            // protocol file.
            if (job.show) out.Post(UnitResult::Text(kStatusKind, QStringLiteral("Протокол расчёта: ") + path));
        }
        out.Post(FloatBlock(kProgressBlock, kProgressKind, 100));
        out.Post(UnitResult::Text(kStatusKind, QStringLiteral("Расчёт НДС завершён")));
        out.Post(IntBlock(kEndKind, 1));
    }
}

}  // namespace tv::units
