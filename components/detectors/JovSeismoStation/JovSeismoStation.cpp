// The seismic station: the structures of its sensors' detectors come in on two pins; it decides per event by
// unanimity or majority of its healthy sensors and sends a station event result, combines the sensors' peaks of each
// second into the station's peak record, and tells a change of its operating mode while the project runs. Everything
// it sends is written into the structure log first.
#include "base/component.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/seismo/component_log.h"
#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/station_decision.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/debug_output.h"

#include <array>
#include <memory>
#include <optional>

namespace {

namespace det = jov::detectors;
namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

// The position of a text is the criterion's number, held in criterion_ and in the store, while the
// property and the saved project carry the text. A new criterion therefore goes at the end, and a
// reworded text is no longer found in projects saved with the old one.
constexpr std::array<const char*, 2> kCriteria = {"Единогласный", "Мажоритарный"};
// The position is the mode number that SendModeChange writes into the outgoing structure as the
// operation code, so receivers depend on this order: "Проверка датчиков" goes out as 2.
constexpr std::array<const char*, 4> kModes = {"Обнаружение", "Моделирование", "Проверка датчиков", "Отключена"};

// Fault names of the debug lines, by code.
constexpr std::array<const char*, 25> kFaultNames = {"Всё хорошо",
                                                     "Внешний запрет на работу",
                                                     "Недопустимая частота дискретизации",
                                                     "Нет канала",
                                                     "Канал пропал",
                                                     "Ошибка чтения файла",
                                                     "Ошибка чтения данных",
                                                     "В данных присутствует NaN",
                                                     "Значение выходит за диапазон",
                                                     "Значение меньше минимума",
                                                     "Значение больше максимума",
                                                     "Значение меньше порога",
                                                     "Значение больше порога",
                                                     "Нет канала X",
                                                     "Канал X пропал",
                                                     "Канал X не в норме",
                                                     "Нет канала Y",
                                                     "Канал Y пропал",
                                                     "Канал Y не в норме",
                                                     "Нет канала Z",
                                                     "Канал Z пропал",
                                                     "Канал Z не в норме",
                                                     "Нет канала P",
                                                     "Канал P пропал",
                                                     "Канал P не в норме"};

// The search is for an exact, case-sensitive match, with the table's literals read as UTF-8. The
// callers take -1 as "keep the present choice", so it must not be used as an index.
template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const QString& text) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == QString::fromUtf8(names[i])) return static_cast<int>(i);
    return -1;
}

// A copy of an incoming structure in a blank one of the expected type and size, or nothing when it does not fit.
std::optional<std::vector<std::uint8_t>> CopyAs(const tv::TypedArrival& in, std::uint16_t id, std::uint32_t size) {
    // Two things can be absent here: the value itself, and a block inside it, as the payload may
    // hold another kind. Either way the caller gets nothing and drops the arrival.
    const auto* block = in.value ? std::get_if<tv::Block>(&in.value->payload) : nullptr;
    if (block == nullptr) return std::nullopt;
    return seismo::CopyStructureAs(block->Bytes(), id, size);
}

// Reads the type word, four bytes into the structure, without copying it, so that RefreshDataU can
// choose a handler first. An arrival without a block gives 0.
std::uint32_t TypeWordOf(const tv::TypedArrival& in) {
    const auto* block = in.value ? std::get_if<tv::Block>(&in.value->payload) : nullptr;
    return block != nullptr ? static_cast<std::uint32_t>(block->ReadInt32(4)) : 0;
}

QString DateText(double date) {
    return det::FormatDateTime(date, 1);
}

}  // namespace

// Incoming records are copied and kept in two stores: store_ takes events and faults for the
// decision, peaks_ takes peaks and faults for the combined second. The outgoing event result is
// one long-lived image, result_, shared by real events and mode changes. Whoever sends it must
// first overwrite what the previous message left there, while the station's identity stays in it
// from one message to the next.
class CJovSeismoStationCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovSeismoStationCtrl>& m) {
        using C = CJovSeismoStationCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Criterion", "Критерий определения землетрясения: Единогласный; Мажоритарный;", &C::GetCriterion,
                   &C::SetCriterion);
        m.Property(2, "Name", "Название сейсмостанции", &C::GetName, &C::SetName);
        m.Property(3, "Latitude", "Широта, градусы", &C::GetLatitude, &C::SetLatitude);
        m.Property(4, "Longitude", "Долгота, градусы", &C::GetLongitude, &C::SetLongitude);
        m.Property(5, "Altitude", "Высота над уровнем моря, м", &C::GetAltitude, &C::SetAltitude);
        m.Property(6, "Mileage", "Километраж трубы, км", &C::GetMileage, &C::SetMileage);
        m.Property(7, "OperationMode",
                   "Режим работы сейсмостанции: Обнаружение; Моделирование; Проверка датчиков; Отключена;",
                   &C::GetOperationMode, &C::SetOperationMode);
        // The float settings share one pair of accessors, instantiated with a pointer to the
        // member, so a further float setting needs a line here and one in DoPropExchange but no
        // methods of its own.
        m.Property(8, "CoefficientA", "Мультипликативный коэффициент вычисления магнитуды", &C::Float<&S::coefficientA>,
                   &C::SetFloat<&S::coefficientA>);
        m.Property(9, "CoefficientB", "Аддитивный коэффициент вычисления магнитуды", &C::Float<&S::coefficientB>,
                   &C::SetFloat<&S::coefficientB>);
        m.Property(10, "CoefficientC", "Поправочный коэффициент вычисления магнитуды", &C::Float<&S::coefficientC>,
                   &C::SetFloat<&S::coefficientC>);
        m.Property(11, "VelocityPhaseP", "Скорость распространения P-фазы, км/с", &C::Float<&S::velocityP>,
                   &C::SetFloat<&S::velocityP>);
        m.Property(12, "VelocityRatio", "Отношение скоростей распространения P и S фаз", &C::Float<&S::velocityRatio>,
                   &C::SetFloat<&S::velocityRatio>);
        m.Property(13, "Threshold", "Порог между слабым и сильным событием, м/с²", &C::Float<&S::threshold>,
                   &C::SetFloat<&S::threshold>);
        m.Property(14, "NeedDebug", "Отладочный вывод", &C::GetNeedDebug, &C::SetNeedDebug).Unlisted();
    }

    // The image is opened before anything else can write to it: the property setters and OnCreate
    // put the name and place straight into it.
    CJovSeismoStationCtrl() {
        schema::OpenStructure(result_, seismo::TypeWord(seismo::kStationResultId), seismo::kStationResultSize);
    }

private:
    using S = seismo::StationSettings;
    // These numbers identify the pins both in AddPin and in the arrivals, where in.pin is compared
    // with them. They run from 1 to 5, inputs first.
    enum Pin { kEvents = 1, kRegular, kReset, kEventOut, kRegularOut };

    // --- Properties -------------------------------------------------------------------------------------------

    QString GetCriterion() const { return QString::fromUtf8(kCriteria[static_cast<std::size_t>(criterion_)]); }
    void SetCriterion(const QString& text) {
        SelectCriterion(text);
        SetModifiedFlag();
    }
    // Shared by the setter and by loading. The number is kept twice, in criterion_ for the
    // property's text and in store_ for the decision, and the two may change only together. An
    // unknown text leaves both as they were.
    void SelectCriterion(const QString& text) {
        const int c = IndexOf(kCriteria, text);
        if (c < 0) return;
        criterion_ = c;
        store_.criterion = c;
    }
    QString GetName() const { return name_; }
    // The full name stays in name_, which is what the property returns and the project saves; only
    // the copy in the result structure is shortened.
    void SetName(const QString& name) {
        name_ = name;
        WriteIdentity();
        SetModifiedFlag();
    }
    double GetLatitude() const { return latitude_; }
    void SetLatitude(double v) { SetPlace(latitude_, v); }
    double GetLongitude() const { return longitude_; }
    void SetLongitude(double v) { SetPlace(longitude_, v); }
    double GetAltitude() const { return altitude_; }
    void SetAltitude(double v) { SetPlace(altitude_, v); }
    double GetMileage() const { return mileage_; }
    void SetMileage(double v) { SetPlace(mileage_, v); }
    // The reference selects which of the four coordinates changes. The identity is rewritten at
    // once, so the next message carries the new place without a restart.
    void SetPlace(double& field, double v) {
        field = v;
        WriteIdentity();
        SetModifiedFlag();
    }
    // Not const, because the text is refreshed from the number, which has the last word. With mode
    // 0 set, assigning "abc" leaves the number at 0, and the next read gives "Обнаружение" again.
    QString GetOperationMode() {
        if (settings_.mode < kModes.size()) modeText_ = QString::fromUtf8(kModes[settings_.mode]);
        return modeText_;
    }
    // The number has to be selected before the message goes out, as SendModeChange reads
    // settings_.mode and not the text. While running, each assignment sends a message, even one
    // that repeats the present mode; while stopped, nothing is sent.
    void SetOperationMode(const QString& text) {
        modeText_ = text;
        SelectMode(text);
        SetModifiedFlag();
        if (RunFlag()) SendModeChange();
    }
    void SelectMode(const QString& text) {
        const int m = IndexOf(kModes, text);
        if (m >= 0) settings_.mode = static_cast<std::uint32_t>(m);
    }
    template <float S::*Field>
    float Float() const {
        return settings_.*Field;
    }
    template <float S::*Field>
    void SetFloat(float v) {
        // No message follows a changed coefficient. The settings are handed to FillStationResult
        // whole with each decided event, so the new value counts from the next one.
        settings_.*Field = v;
        SetModifiedFlag();
    }
    // On when the low 16 bits are not 0; read back as 1 or 0.
    tv::VBool GetNeedDebug() const { return tv::VBool::FromRaw(debug_ ? 1 : 0); }
    void SetNeedDebug(tv::VBool on) {
        debug_ = on.raw != 0;
        SetModifiedFlag();
    }

    // The name (at most 31 bytes of it, terminated), the place and the mileage in the station event result.
    void WriteIdentity() {
        namespace f = seismo::station_result;
        // Called from the setters, from OnCreate and after loading, so the image follows the
        // members whichever way they changed. The structure is not closed here: SendModeChange
        // closes it after its own fields, which covers these as well.
        seismo::WriteShortNameText(result_, f::kShortName, name_);
        seismo::WriteField(std::span(result_), f::kLatitude, latitude_);
        seismo::WriteField(std::span(result_), f::kLongitude, longitude_);
        seismo::WriteField(std::span(result_), f::kAltitude, altitude_);
        seismo::WriteField(std::span(result_), f::kMileage, mileage_);
    }

    // --- Creation and persistence -----------------------------------------------------------------------------

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Сейсмостанция УЛМАР"));
        using T = jov::PinType;
        // Takes the texts as UTF-8 literals and reorders the arguments for AddPin, so that the
        // calls below read as a table.
        const auto pin = [this](Pin n, T type, std::int32_t kind, const char* name, const char* text, float x, float y,
                                jov::PinSide side, bool flagA, bool flagB) {
            AddPin(n, QString::fromUtf8(name), QString::fromUtf8(text), x, y, side, type, kind, flagA, flagB);
        };
        const auto left = jov::PinSide::Left, right = jov::PinSide::Right;
        // The structure inputs are handled in RefreshDataU and the reset input in RefreshData, so
        // a pin whose type changes here needs its handling moved too.
        pin(kEvents, T::IN_STRUCTURE, 1, "События", "Структуры с параметрами зафиксированного события", 0, 0.25f, left,
            true, false);
        pin(kRegular, T::IN_STRUCTURE, 1, "Регулярные", "Структуры с текущими параметрами сейсмостанций", 0, 0.5f, left,
            true, false);
        // "Сборс" is the name that stored projects show.
        pin(kReset, T::IN_BOOL, 0, "Сборс", "Сброс состояния компонента и входных данных", 0, 0.75f, left, false,
            false);
        pin(kEventOut, T::OUT_STRUCTURE, 1, "Событие", "Структура с информацией о сейсмическом событии", 1, 1.0f / 3,
            right, true, true);
        pin(kRegularOut, T::OUT_STRUCTURE, 1, "Регулярное", "Структура с текущими измерениями сейсмостанции", 1,
            2.0f / 3, right, true, true);
        AddPropertyManagerPin();
        // Needed even when no project is loaded, since otherwise the default name and place would
        // not be written before the first message.
        WriteIdentity();
        OpenLog();
    }

    void OpenLog() {
        // Compiled on the first call and then shared by all stations in the process. A local
        // static is initialised once even if several threads arrive together.
        static const std::vector<std::vector<std::uint8_t>> compiled =
            seismo::CompileSchemas(seismo::StationSchemaText());
        log_ = seismo::OpenComponentLog(*this, this, compiled);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // When either version is below 0x10000 the station's own properties are skipped and the
        // members keep the values they have.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            // The criterion's state is a number but it is stored as text, so a local text stands
            // between them: it is filled before a save, and after a load it is turned back into
            // the number below.
            QString criterion = GetCriterion();
            px.Exchange(QStringLiteral("Критерий определения землетрясения"), criterion,
                        QString::fromUtf8(kCriteria[0]));
            px.Exchange(QStringLiteral("Название сейсмостанции"), name_, QString());
            px.Exchange(QStringLiteral("Широта"), latitude_, 0.0);
            px.Exchange(QStringLiteral("Долгота"), longitude_, 0.0);
            px.Exchange(QStringLiteral("Высота"), altitude_, 0.0);
            px.Exchange(QStringLiteral("Километраж"), mileage_, 0.0);
            // The text is the key under which the value is stored, and its spelling differs from
            // the property's description. It has to stay letter for letter, or values saved under
            // it would not be found and the default would take their place.
            px.Exchange(QStringLiteral("Мультипликативный коэффициент вычисления магниуды"), settings_.coefficientA,
                        2.0f);
            px.Exchange(QStringLiteral("Аддитивный коэффициент вычисления магниуды"), settings_.coefficientB, 2.3f);
            px.Exchange(QStringLiteral("Поправочный коэффициент вычисления магниуды"), settings_.coefficientC, 0.0f);
            px.Exchange(QStringLiteral("Скорость распространения P-фазы"), settings_.velocityP, 6.8f);
            px.Exchange(QStringLiteral("Отношение скоростей распространения P и S фаз"), settings_.velocityRatio,
                        1.74f);
            px.Exchange(QStringLiteral("Пороговое значение для классификация события на сильное и слабое"),
                        settings_.threshold, 0.03f);
            px.Exchange(QStringLiteral("Режим работы сейсмостанции"), modeText_, QString::fromUtf8(kModes[0]));
            // The numbers follow the texts, so that a loaded project keeps its choices.
            if (px.IsLoading()) {
                SelectCriterion(criterion);
                SelectMode(modeText_);
                // Loading wrote the name and coordinates directly into the members, past the
                // setters that would have updated the result structure.
                WriteIdentity();
            }
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // --- Inputs -----------------------------------------------------------------------------------------------

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The events pin carries two kinds of structure, told apart by their type word; others are
        // not handled here. The regular pin expects one kind, so its check is left to CopyAs in
        // OnPeak.
        if (in.pin == kEvents) {
            const std::uint32_t type = TypeWordOf(in);
            if (type == seismo::TypeWord(seismo::kEventParamId))
                OnEvent(in);
            else if (type == seismo::TypeWord(seismo::kFaultParamId))
                OnFault(in);
        } else if (in.pin == kRegular) {
            OnPeak(in);
        }
        // The base class gets each arrival as well, whether or not it was handled above.
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only the value 1 resets, so the return of the input to 0 does nothing. The reset goes to
        // the event store; the peak windows are not touched by it.
        if (in.pin == kReset && in.AsInt() == 1) store_.Reset();
        CJovBasicOle::RefreshData(in);
    }

    // Used for event, fault and peak records alike, although the offset is named after the event.
    // It relies on the sensor number lying at the same place in all three, as the detector does
    // when it writes the number into them.
    static std::uint32_t SensorOf(const std::vector<std::uint8_t>& s) {
        return seismo::ReadField<std::uint32_t>(s, seismo::event_param::kSensorId);
    }

    void OnEvent(const tv::TypedArrival& in) {
        const auto record = CopyAs(in, seismo::kEventParamId, seismo::kEventParamSize);
        // Sensor number 0 is refused along with a structure that does not fit, so no record
        // without a sender reaches the stores.
        if (!record || SensorOf(*record) == 0) return;
        const double date = seismo::StructureDate(*record);
        // The record must be in the store before the decision is asked for, as the event just
        // received may be the one that completes it.
        store_.AddEventRecord(*record);
        // The combined event starts as a zeroed, freshly opened structure each time, so nothing of
        // an earlier event can show through.
        std::array<std::uint8_t, seismo::kEventParamSize> combined{};
        schema::OpenStructure(combined, seismo::TypeWord(seismo::kEventParamId), seismo::kEventParamSize);
        int count = 0;
        const bool decided = store_.DecideStationEvent(date, combined, &count);
        // Written before the result is tested, so undecided events show their counts too. The
        // guard also spares the formatting when debugging is off.
        if (debug_)
            Debug(QStringLiteral("ULMAR STATION EVENT DATE %1    enable %2    count %3    type 0")
                      .arg(DateText(date))
                      .arg(store_.EnabledSensors(date))
                      .arg(count));
        // Without a decision nothing is sent; the question is put again with the next event
        // record.
        if (!decided) return;
        if (debug_) Debug(QStringLiteral("ULMAR STATION SEISMO EVENT"));
        // If the result cannot be computed, the event is given up rather than sent half filled,
        // and the exception does not leave the input handler.
        try {
            seismo::FillStationResult(result_, combined, settings_);
        } catch (const std::exception&) {
            return;
        }
        SendResult();
    }

    void OnFault(const tv::TypedArrival& in) {
        const auto record = CopyAs(in, seismo::kFaultParamId, seismo::kFaultParamSize);
        if (!record || SensorOf(*record) == 0) return;
        // Codes are not limited to the name table. It has 25 entries, so 24 is the last code with
        // a name; 25 is logged with an empty one and still recorded below.
        const std::uint32_t code = seismo::ReadField<std::uint32_t>(*record, seismo::fault_param::kTypeFault);
        if (debug_)
            Debug(QStringLiteral("ULMAR STATION FAULT time %1    sensor %2    fault %3    (%4)")
                      .arg(DateText(seismo::StructureDate(*record)))
                      .arg(SensorOf(*record))
                      .arg(code)
                      .arg(code < kFaultNames.size() ? QString::fromUtf8(kFaultNames[code]) : QString()));
        // Both stores must hear of each fault report, code 0 included, as each keeps its own view
        // of the sensors; telling only one would let the event decision and the station peak
        // disagree about who is working.
        store_.AddFaultRecord(*record);
        peaks_.NoteFault(SensorOf(*record), code);
    }

    void OnPeak(const tv::TypedArrival& in) {
        const auto record = CopyAs(in, seismo::kPeakAccelId, seismo::kPeakAccelSize);
        if (!record || SensorOf(*record) == 0) return;
        const double date = seismo::StructureDate(*record);
        // The four peak values are consecutive floats, so value j lies 4 * j bytes after the
        // first: value 3 is at offset 12. The lambda serves both the sensor's record and the
        // combined one.
        const auto peak = [&](const std::vector<std::uint8_t>& r, std::size_t j) {
            return seismo::ReadField<float>(r, seismo::peak_accel::kPeakAccel + 4 * j);
        };
        if (debug_)
            Debug(QString::asprintf("ULMAR STATION ADD PEAK   time %s    sensor %u    accel %.3f %.3f %.3f %.3f",
                                    DateText(date).toUtf8().constData(), SensorOf(*record), peak(*record, 0),
                                    peak(*record, 1), peak(*record, 2), peak(*record, 3)));
        peaks_.PushToTimeWindow(*record);
        // Kept as the time stamp for a later mode-change message, so that it follows the time of
        // the data. It is taken even when this record does not yet complete a station peak.
        lastPeakDate_ = date;
        std::vector<std::uint8_t> station(seismo::kPeakAccelSize);
        const auto observed = [&](double earliest, int window, std::span<const std::uint8_t> r) {
            QString line = QString::asprintf("ULMAR STATION OBSER PEAK time %s    sensor %d    accel ",
                                             DateText(earliest).toUtf8().constData(), window);
            for (std::size_t j = 0; j < 4; ++j)
                line += QString::asprintf("%.3f ", seismo::ReadField<float>(r, seismo::peak_accel::kPeakAccel + 4 * j));
            Debug(line);
        };
        // The observer is passed only for debugging; otherwise an empty one goes in and no lines
        // are built. A false return means there is no station record to send for this arrival.
        if (!peaks_.CombineStationPeaks(station, debug_ ? seismo::PeakWindowStore::PeakObserver(observed) : nullptr))
            return;
        const float intensity = seismo::IntensityOf(peak(station, 3));
        // The conversion drops the fraction, so an intensity of 3.9 is stored as 3. The field is
        // written after the combination and before the structure is closed, because closing has to
        // cover it.
        seismo::WriteField(std::span(station), seismo::peak_accel::kIntensity, static_cast<std::uint32_t>(intensity));
        schema::CloseStructure(station);
        if (!schema::IsStructureValid(station)) return;
        if (debug_)
            Debug(QString::asprintf(
                "ULMAR STATION TOTAL PEAK time %s    sensor %u    accel %.3f %.3f %.3f %.3f    intense %u",
                DateText(date).toUtf8().constData(), SensorOf(station), peak(station, 0), peak(station, 1),
                peak(station, 2), peak(station, 3), static_cast<std::uint32_t>(intensity)));
        // The record is moved out here, so the debug line that reads it has to come first.
        Send(kRegularOut, tv::Block(std::move(station)));
    }

    // The station event result as a mode-change message: the mode, and no event.
    void SendModeChange() {
        namespace f = seismo::station_result;
        // Before the first peak there is no data time, and the stamp already in the image is left
        // as it is.
        if (lastPeakDate_ > 0) {
            // A date that cannot be turned into a time stamp also leaves the old stamp; the mode
            // change is still sent.
            try {
                jov::TimeStamp::FromDate(lastPeakDate_).Write(std::span(result_).subspan(seismo::kTimeStampOffset, 16));
            } catch (const jov::Exception&) {
            }
        }
        seismo::WriteField(std::span(result_), f::kTypeEvent, std::uint32_t{0});
        seismo::WriteField(std::span(result_), f::kOperationCode, settings_.mode);
        // The image may still hold the last real event, so its measurements are cleared one by
        // one; otherwise a mode change would repeat them. The name, place and mileage are left in.
        for (std::size_t offset : {f::kVelocityP, f::kMagnitude, f::kDistance, f::kIntensity})
            seismo::WriteField(std::span(result_), offset, 0.0f);
        // Three arrays of four floats each, twelve values in all, cleared at steps of 4 bytes.
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t offset : {f::kPeakAccel, f::kPeakMotion, f::kMainPeriod})
                seismo::WriteField(std::span(result_), offset + 4 * j, 0.0f);
        // Closing comes after the last write, as SendResult drops a structure that does not pass
        // the validity check.
        schema::CloseStructure(result_);
        SendResult();
    }

    void SendResult() {
        if (!schema::IsStructureValid(result_)) return;
        // A copy is sent and result_ stays here, ready for the next message with the identity
        // already in it.
        Send(kEventOut, tv::Block(std::vector<std::uint8_t>(result_.begin(), result_.end())));
    }

    // Logged right before it is sent; a log that fails stops nothing.
    void Send(Pin pin, const tv::Block& block) {
        // The logging call also makes the value that is sent. The log pointer is null until
        // OnCreate has opened the log, and the call is made all the same.
        const tv::TypedValue value = seismo::LoggedStructure(log_.get(), block.Bytes());
        SendTypedValue(pin, HelpString(), &value);
    }

    static void Debug(const QString& text) { tv::DebugOutput(text); }

    int criterion_ = seismo::kUnanimous;
    QString name_;
    double latitude_ = 0, longitude_ = 0, altitude_ = 0, mileage_ = 0;
    // The text last set or loaded, which GetOperationMode brings back in line with settings_.mode.
    // The project stores this text and not the number.
    QString modeText_ = QString::fromUtf8(kModes[0]);
    S settings_;
    bool debug_ = false;
    // An OLE date from the peak records; 0 means that none has arrived yet.
    double lastPeakDate_ = 0;
    std::array<std::uint8_t, seismo::kStationResultSize> result_{};
    seismo::StationEventStore store_;
    seismo::PeakWindowStore peaks_;
    std::unique_ptr<jov::logging::QueuedLog> log_;  // last: what it still writes is copied
};

JOV_COMPONENT(CJovSeismoStationCtrl, {.progId = "JOV.SeismoStation.1",
                                      .name = "Сейсмостанция УЛМАР",
                                      .group = jov::Group::Seismic,
                                      .icon = "⌂",
                                      .help = "Сейсмостанция из нескольких датчиков: решение о событии единогласно "
                                              "или большинством исправных датчиков, параметры события и общий пик "
                                              "ускорения в виде структур, которые пишутся в журнал"})
