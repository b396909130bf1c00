// The GPS synchronisation: registers with the host's synchronisation service, passes on the receiver's ports and
// baud rate, and puts each fix the service delivers on its pins: the time as text and as a date, the position, the
// number of satellites and the speed.
#include "base/component.h"
#include "components/detectors/common/sensor_server.h"
#include "platform/files/numbers.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>

namespace {

// The registrations of this library in the process, numbered from 0 and never reused.
std::int32_t nextRegistration = 0;

// The fix record: 80 bytes, little-endian.
struct GpsSyncRecord {
    double time = 0;  // seconds since 1970-01-01 UTC
    double latitude = 0, longitude = 0, altitude = 0;
    double speed = 0;  // km/h
    std::int32_t satellites = 0;

    static constexpr std::size_t kBytes = 80;
    static GpsSyncRecord Read(std::span<const std::uint8_t> bytes) {
        // The zeroed buffer makes the fixed offsets below readable for input of any length: a
        // record cut off at 64 bytes gives speed 0 and satellites 0, and bytes beyond the 80th are
        // ignored.
        std::array<std::uint8_t, kBytes> b{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
        GpsSyncRecord r;
        // The bytes before offset 32 are not read. The fields are decoded one by one rather than
        // by copying the struct, so neither the host's byte order nor the compiler's padding
        // matters.
        r.time = qFromLittleEndian<double>(b.data() + 32);
        r.latitude = qFromLittleEndian<double>(b.data() + 40);
        r.longitude = qFromLittleEndian<double>(b.data() + 48);
        r.altitude = qFromLittleEndian<double>(b.data() + 56);
        r.speed = qFromLittleEndian<double>(b.data() + 64);
        r.satellites = qFromLittleEndian<std::int32_t>(b.data() + 72);
        return r;
    }
};

}  // namespace

// Stands between the synchronisation service and the pins. OnCreate obtains a registration number
// and announces it, and the setters then send each changed setting as an event under that number.
// In the other direction the service calls MultiSynchronizationData, which decodes the record and
// has OnSynchronizationData send one value to each output pin. Nothing is polled here: the pins
// change only when a record arrives.
class CJovGPSCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovGPSCtrl>& m) {
        using C = CJovGPSCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "InputPort", "Входной порт приёмника", &C::GetInputPort, &C::SetInputPort);
        m.Property(2, "OutputPort", "Выходной порт", &C::GetOutputPort, &C::SetOutputPort);
        m.Property(3, "BaudRate", "Скорость обмена, бод", &C::GetBaudRate, &C::SetBaudRate);
        // Only the host's synchronisation service calls it, by id.
        m.Method(4, "MultiSynchronizationData", "Данные синхронизации", &C::MultiSynchronizationData).Unlisted();
    }

    CJovGPSCtrl() { EnableConnectToServer(); }

    QString GetInputPort() const { return inputPort_; }
    // Stores the port as given, without checking it, and announces it at once. The event carries
    // registration_, which is still -1 if the property is set before OnCreate has run.
    void SetInputPort(QString port) {
        inputPort_ = std::move(port);
        tv::Fire(*this, jov::meter_event::kSynchronizationString1, static_cast<std::int32_t>(Handle()), registration_,
                 inputPort_);
        SetModifiedFlag();
    }
    QString GetOutputPort() const { return outputPort_; }
    void SetOutputPort(QString port) {
        outputPort_ = std::move(port);
        tv::Fire(*this, jov::meter_event::kSynchronizationString2, static_cast<std::int32_t>(Handle()), registration_,
                 outputPort_);
        SetModifiedFlag();
    }
    QString GetBaudRate() const { return QString::number(baudRate_); }
    void SetBaudRate(QString text) {
        // Text from which no number can be scanned keeps the previous rate, and the event below
        // then repeats that rate. A property read afterwards shows the rate really in force, not
        // the rejected text.
        if (auto rate = tv::ScanInteger(text)) baudRate_ = rate->value;
        tv::Fire(*this, jov::meter_event::kSynchronizationValue, static_cast<std::int32_t>(Handle()), registration_,
                 baudRate_);
        SetModifiedFlag();
    }

    // The service's copy of a fix, valid during the call.
    std::int32_t MultiSynchronizationData(tv::Block record) {
        // Read copies the fields out of the block, so nothing refers to the service's memory once
        // this call has returned.
        OnSynchronizationData(GpsSyncRecord::Read(record.Bytes()));
        return 0;
    }

private:
    // The numbers identify the pins and follow the order in which OnCreate adds them.
    enum Pin { kTimeText = 1, kTimeDate, kLatitude, kLongitude, kAltitude, kSatellites, kSpeed };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Синхронизация устройств"));
        using jov::PinType;
        const auto out = [this](std::int32_t number, PinType type, const char* name, const char* text, float y,
                                std::int32_t kind) {
            AddPin(jov::Output(number, type, name, text).At(1, y).Kind(kind));
        };
        out(kTimeText, PinType::OUT_STRING, "Время", "Время по GPS", 0.125f, 4);
        out(kTimeDate, PinType::OUT_DOUBLE, "Время", "Время по GPS", 0.25f, 14);
        out(kLatitude, PinType::OUT_SIGNAL, "Широта", "Широта расположения устройства, град.", 0.375f, 1);
        out(kLongitude, PinType::OUT_SIGNAL, "Долгота", "Долгота расположения устройства, град.", 0.5f, 1);
        out(kAltitude, PinType::OUT_SIGNAL, "Высота", "Высота расположения устройства, м", 0.625f, 1);
        out(kSatellites, PinType::OUT_SIGNAL, "Спутники", "Количество спутников, по которым осуществляется работа",
            0.75f, 1);
        out(kSpeed, PinType::OUT_SIGNAL, "Скорость", "Скорость устройства, км/ч", 0.875f, 1);
        AddPropertyManagerPin();
        // The number must be taken before the event below, which tells it to the service. The
        // counter is shared by the instances in the process: the first gets 0, the next 1.
        registration_ = nextRegistration++;
        tv::Fire(*this, jov::meter_event::kNewSynchronization, static_cast<std::int32_t>(Handle()), registration_);
    }

    void OnSynchronizationData(const GpsSyncRecord& r) {
        // Drops the fraction, so that the text and the date pin show the same whole second. NaN
        // and infinity become 0 first, because converting them to an integer is undefined.
        const double whole = std::isfinite(r.time) ? std::trunc(r.time) : 0;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(whole), Qt::LocalTime);
        // These values remain when the time cannot be shown, and the text then reads "00.00.0000
        // -1:-1:-1". The -1 parts keep it distinct from a real midnight.
        int day = 0, month = 0, year = 0, hour = -1, minute = -1, second = -1;
        if (std::isfinite(r.time) && local.isValid()) {
            day = local.date().day();
            month = local.date().month();
            year = local.date().year();
            hour = local.time().hour();
            minute = local.time().minute();
            second = local.time().second();
        }
        // The date pin has its own fallback: a non-finite time sends 0 here while the text pin
        // gets the placeholder text.
        const double date = std::isfinite(r.time) ? jov::detectors::LocalOleDate(whole) : 0;
        // Kept in a member because its address is passed on below; it stays in place until the
        // next fix replaces it.
        timeValue_ = tv::TypedValue::FromText(
            QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour, minute, second));
        SendTypedValue(kTimeText, HelpString(), &timeValue_);
        SendDouble(kTimeDate, HelpString(), 14, date);
        // The position narrows from double to float here. Between 32 and 64 degrees neighbouring
        // floats are 2^-18 degree apart, which is about 0.4 m of latitude.
        SendValue(kLatitude, HelpString(), static_cast<float>(r.latitude));
        SendValue(kLongitude, HelpString(), static_cast<float>(r.longitude));
        SendValue(kAltitude, HelpString(), static_cast<float>(r.altitude));
        SendValue(kSatellites, HelpString(), static_cast<float>(r.satellites));
        SendValue(kSpeed, HelpString(), static_cast<float>(r.speed));
    }

    // Stays -1 until OnCreate assigns the number, and no registered instance has that value
    // because numbering starts at 0.
    std::int32_t registration_ = -1;
    QString inputPort_;
    QString outputPort_ = QStringLiteral("Нет");
    std::int32_t baudRate_ = 9600;
    tv::TypedValue timeValue_ = tv::TypedValue::FromText({});
};

JOV_COMPONENT(CJovGPSCtrl, {.progId = "JOV.GPS.1",
                            .name = "Синхронизация по GPS",
                            .group = jov::Group::Network,
                            .icon = "⌖",
                            .help = "Время и положение приёмника GPS, которые передаёт служба синхронизации",
                            .classId = "{C1D7AC1C-856E-4E0E-8EA3-D25DAAC7DE5C}"})
