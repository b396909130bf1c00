// The seismic station detector: it watches one three-axis sensor (and, optionally, its power channel) on server
// channels. Its reader cuts the axes into aligned one-second sets, checks and filters them, measures the peaks of
// each second and steps the STA/LTA trigger; on the GUI thread each second's peaks go out, and every event that the
// trigger closes is queued and analysed, one at a time, on a calculation thread. The event, the faults, the
// diagnostics and the checks' results leave as structures, each written into the structure log as it is sent.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/seismo/block_processing.h"
#include "components/detectors/common/seismo/component_log.h"
#include "components/detectors/common/seismo/detector_config.h"
#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/detector_trigger.h"
#include "components/detectors/common/seismo/event_analysis.h"
#include "components/detectors/common/seismo/false_checks.h"
#include "components/detectors/common/sensor_server.h"
#include "components/detectors/common/wavelets.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/clients/jov_path.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>

namespace {

namespace det = jov::detectors;
namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

constexpr int kServerControlId = 1700;
enum Timer : std::uint32_t { kPowerTimer = 1, kCalcTimer = 2, kFaultTimer = 3 };
constexpr tv::Clock::Ms kPowerPeriod{20};
constexpr tv::Clock::Ms kCalcPeriod{50};
constexpr tv::Clock::Ms kFaultPeriod{100};
constexpr tv::Message kFaultMessage = 1535;  // from the reader: wParam the fault code
enum ServerEvent : tv::DispId { kListChanged = 1, kFileMode = 2, kFileStarted = 3, kTimeSet = 4 };
constexpr float kLowestRate = 40;
constexpr float kHighestRate = 2500;
constexpr int kBadBlocksAllowed = 10;
constexpr int kAxes = 3;
enum Channel { kX, kY, kZ, kP };

const QString kSensorTypes[] = {QStringLiteral("Акселерометр"), QStringLiteral("Велосиметр"),
                                QStringLiteral("Сейсмоприёмник")};

// One of the sensor's channels as the detector last found it on the server. The reader writes the data flags of X,
// Y and Z.
struct SensorChannel {
    bool valid = false;   // the id names a server channel
    bool usable = false;  // and its type can be read
    std::atomic<bool> dataOk{true};
    std::atomic<int> badBlocks{0};
    std::int32_t index = -1;
    std::int32_t id = 0;
};

// A closed event window waiting for its analysis: the filtered axes, pre-history included, and where it lies.
struct EventNode {
    double start = 0, end = 0;  // server seconds
    std::array<std::vector<float>, kAxes> axes;
};

// What the reader's block routine works on. The GUI thread reads it only while the reader waits for it.
struct DetectorState {
    seismo::BlockSynchronizer synchronizer;
    seismo::BlockProcessor processor;
    std::unique_ptr<det::CDetectorShiftSTA_LTA> trigger;
    float maxValue = 20;
    bool debug = false;  // the debug lines of the reader's side, with the sensor's number
    std::uint32_t sensorId = 1;
    double blockTime = 0;
    std::array<std::uint8_t, seismo::kPeakAccelSize> peak{};
};

// The compiled schemas of the detector's structures, in the order the log registers them; made once a library.
const std::vector<std::vector<std::uint8_t>>& CompiledSchemas() {
    static const std::vector<std::vector<std::uint8_t>> schemas = seismo::CompileSchemas(seismo::DetectorSchemaText());
    return schemas;
}

std::uint32_t ReadField(const std::vector<std::uint8_t>& image, std::size_t field) {
    return image.size() >= jov::kHeaderSize + 4 * field + 4 ? jov::ReadU32(image, jov::kHeaderSize + 4 * field) : 0;
}
float ReadFloatField(const std::vector<std::uint8_t>& image, std::size_t field) {
    return std::bit_cast<float>(ReadField(image, field));
}

tv::TypedValue StructureValue(const tv::Block& block) {
    tv::TypedValue value;
    value.kind = jov::kind::kStructure;
    value.SetDouble(-1.0);
    value.payload = block;
    return value;
}

// The local OLE date of the wall clock.
double NowDate() {
    return det::LocalOleDate(static_cast<double>(tv::Clock::WallNow().toMSecsSinceEpoch()) / 1000.0);
}

// The time stamp of a date, or of now where the date has none.
void StampStructure(std::span<std::uint8_t> s, double date) {
    try {
        jov::TimeStamp::FromDate(date > 0 ? date : NowDate())
            .Write(s.subspan(jov::kTimeStampOffset, jov::kTimeStampSize));
    } catch (const jov::Exception&) {
    }
}

}  // namespace

class CJovSeismoDetectorCtrl final : public CJovBasicOle {
    enum class Set { kSens, kSta, kCalc };
    enum Check { kAmplRatio, kClicks, kNoise, kCorrelation, kPolarization, kCheckCount };

public:
    static void Describe(tv::Members<CJovSeismoDetectorCtrl>& m) {
        using C = CJovSeismoDetectorCtrl;
        using S = Set;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Sens_Activate", "Работа датчика", &C::GetActivate, &C::SetActivate);
        m.Property(2, "Sens_ID", "Номер датчика", &C::GetSensorId, &C::SetSensorId);
        m.Property(3, "Sens_Type", "Тип датчика: Акселерометр; Велосиметр; Сейсмоприёмник;", &C::GetSensorType,
                   &C::SetSensorType);
        m.Property(4, "Sens_BandFreq_F1", "Нижняя частота полосы, Гц", &C::GetFloat<S::kSens, seismo::kBandF1>,
                   &C::SetFloat<S::kSens, seismo::kBandF1>);
        m.Property(5, "Sens_BandFreq_F2", "Верхняя частота полосы, Гц", &C::GetFloat<S::kSens, seismo::kBandF2>,
                   &C::SetFloat<S::kSens, seismo::kBandF2>);
        m.Property(6, "Sens_bNeedDiagn", "Выдача диагностических данных", &C::GetBool<S::kSens, seismo::kNeedDiagn>,
                   &C::SetBool<S::kSens, seismo::kNeedDiagn>);
        m.Property(7, "Sens_bNeedTrainer", "Выдача данных для тренажёра", &C::GetBool<S::kSens, seismo::kNeedResult>,
                   &C::SetBool<S::kSens, seismo::kNeedResult>);
        m.Property(8, "Sens_bNeedOutputDebug", "Отладочный вывод", &C::GetBool<S::kSens, seismo::kNeedOutputDebug>,
                   &C::SetBool<S::kSens, seismo::kNeedOutputDebug>);
        m.Property(9, "Sens_bNeedDTU", "Запись файлов DTU", &C::GetBool<S::kSens, seismo::kNeedDtu>,
                   &C::SetBool<S::kSens, seismo::kNeedDtu>);
        m.Property(21, "Dtct_TimeSTA", "Длина короткого окна, с", &C::GetFloat<S::kSta, seismo::kTimeSta>,
                   &C::SetFloat<S::kSta, seismo::kTimeSta>);
        m.Property(22, "Dtct_TimeLTA", "Длина длинного окна, с", &C::GetFloat<S::kSta, seismo::kTimeLta>,
                   &C::SetFloat<S::kSta, seismo::kTimeLta>);
        m.Property(23, "Dtct_Threshold", "Порог STA/LTA", &C::GetFloat<S::kSta, seismo::kStaThreshold>,
                   &C::SetFloat<S::kSta, seismo::kStaThreshold>);
        m.Property(24, "Dtct_size", "Длина буфера STA/LTA, отсчётов", &C::GetInt<S::kSta, seismo::kBufferSize>,
                   &C::SetInt<S::kSta, seismo::kBufferSize>);
        m.Property(25, "Dtct_Factor", "Коэффициент окончания события", &C::GetFloat<S::kSta, seismo::kFactor>,
                   &C::SetFloat<S::kSta, seismo::kFactor>);
        m.Property(26, "Dtct_bRemoveOneComponentEvent", "Отбрасывать события одной компоненты",
                   &C::GetBool<S::kSta, seismo::kRemoveOneComponent>,
                   &C::SetBool<S::kSta, seismo::kRemoveOneComponent>);
        m.Property(27, "MinDurationEvent", "Наименьшая длительность события, в долях STA",
                   &C::GetFloat<S::kSta, seismo::kMinDurationEvent>, &C::SetFloat<S::kSta, seismo::kMinDurationEvent>)
            .Alias("Dtct_MinDurationEvent");
        m.Property(41, "Calc_PreHistory", "Предыстория, в долях STA", &C::GetFloat<S::kCalc, seismo::kPreHistory>,
                   &C::SetFloat<S::kCalc, seismo::kPreHistory>);
        m.Property(42, "Calc_AccelThreshold", "Порог ускорения, м/с2", &C::GetFloat<S::kCalc, seismo::kAccelThreshold>,
                   &C::SetFloat<S::kCalc, seismo::kAccelThreshold>);
        m.Property(48, "Calc_BandFreq_F1", "Нижняя частота полосы перемещения, Гц",
                   &C::GetFloat<S::kCalc, seismo::kMagnF1>, &C::SetFloat<S::kCalc, seismo::kMagnF1>);
        m.Property(49, "Calc_BandFreq_F2", "Верхняя частота полосы перемещения, Гц",
                   &C::GetFloat<S::kCalc, seismo::kMagnF2>, &C::SetFloat<S::kCalc, seismo::kMagnF2>);
        m.Property(50, "Calc_TypeFDWT", "Вейвлет фильтрации", &C::GetWavelet, &C::SetWavelet);
        m.Property(51, "Calc_LevelFDWT", "Уровень вейвлет-разложения", &C::GetInt<S::kCalc, seismo::kLevelFdwt>,
                   &C::SetInt<S::kCalc, seismo::kLevelFdwt>);
        m.Property(52, "Algr_Polar_numZeroMax", "Допустимая доля нулевых отсчётов, %",
                   &C::GetFloat<S::kCalc, seismo::kNumZeroMax>, &C::SetFloat<S::kCalc, seismo::kNumZeroMax>)
            .Alias("Calc_numZeroMaxPercent");
        m.Property(53, "Calc_TimeAver_ZigZag", "Окно поиска экстремума, с",
                   &C::GetFloat<S::kCalc, seismo::kTimeAverZigZag>, &C::SetFloat<S::kCalc, seismo::kTimeAverZigZag>);
        m.Property(54, "Calc_TimeAver_Txyz", "Сглаживание при поиске основного периода, с",
                   &C::GetFloat<S::kCalc, seismo::kTimeAverTxyz>, &C::SetFloat<S::kCalc, seismo::kTimeAverTxyz>);
        m.Property(61, "ChanP_valueMin", "Наименьшее напряжение питания, мВ",
                   &C::GetFloat<S::kSens, seismo::kMinValueP>, &C::SetFloat<S::kSens, seismo::kMinValueP>);
        m.Property(62, "ChanP_valueMax", "Наибольшее напряжение питания, мВ",
                   &C::GetFloat<S::kSens, seismo::kMaxValueP>, &C::SetFloat<S::kSens, seismo::kMaxValueP>);
        m.Property(63, "ChanXYZ_valueConstMax", "Наибольшая постоянная составляющая X, Y, Z, м/с2",
                   &C::GetFloat<S::kSens, seismo::kMaxConstValueXYZ>,
                   &C::SetFloat<S::kSens, seismo::kMaxConstValueXYZ>);
        m.Property(64, "ChanXYZ_valueMax", "Наибольшее значение X, Y, Z, м/с2",
                   &C::GetFloat<S::kSens, seismo::kMaxValueXYZ>, &C::SetFloat<S::kSens, seismo::kMaxValueXYZ>);
        m.Property(68, "Algr_Polar_OnOff", "Проверка поляризации", &C::GetOn<kPolarization>, &C::SetOn<kPolarization>);
        m.Property(69, "Algr_Polar_TimeAver_Array", "Окно поляризации, с", &C::GetParameter<kPolarization, 0>,
                   &C::SetParameter<kPolarization, 0>);
        m.Property(70, "Algr_Polar_TimeAver_MaxAxis", "Сглаживание сигнала поляризации, с",
                   &C::GetParameter<kPolarization, 1>, &C::SetParameter<kPolarization, 1>)
            .Alias("Algr_Polar_TimeAver_Signal");
        m.Property(73, "Algr_Corr_OnOff", "Проверка корреляции", &C::GetOn<kCorrelation>, &C::SetOn<kCorrelation>);
        m.Property(74, "Algr_Corr_Threshold", "Порог корреляции", &C::GetParameter<kCorrelation, 0>,
                   &C::SetParameter<kCorrelation, 0>);
        m.Property(75, "Algr_EUC_OnOff", "Проверка однополярных щелчков", &C::GetOn<kClicks>, &C::SetOn<kClicks>);
        m.Property(77, "Algr_EUC_ThresholdRatio", "Порог однополярности", &C::GetParameter<kClicks, 0>,
                   &C::SetParameter<kClicks, 0>);
        m.Property(81, "Algr_AmplRation_OnOff", "Проверка отношения амплитуд", &C::GetOn<kAmplRatio>,
                   &C::SetOn<kAmplRatio>);
        m.Property(82, "Algr_AmplRatio_ThresholdAmpl", "Порог отношения амплитуд", &C::GetParameter<kAmplRatio, 0>,
                   &C::SetParameter<kAmplRatio, 0>);
        m.Property(83, "Algr_AmplRatio_ThresholdEnergy", "Порог отношения энергий", &C::GetParameter<kAmplRatio, 1>,
                   &C::SetParameter<kAmplRatio, 1>);
        m.Property(85, "Algr_BBN_OnOff", "Проверка широкополосного шума", &C::GetOn<kNoise>, &C::SetOn<kNoise>);
        m.Property(86, "Algr_BBN_Threshold", "Порог широкополосного шума", &C::GetParameter<kNoise, 0>,
                   &C::SetParameter<kNoise, 0>);
        m.Property(87, "Algr_BBN_Frequency", "Граничная частота шума, Гц", &C::GetParameter<kNoise, 1>,
                   &C::SetParameter<kNoise, 1>)
            .Alias("Algr_BBN_Freq");
    }

    CJovSeismoDetectorCtrl() {
        AddCheck<seismo::CAmplRatio>(0.5f, "AmplRatio");
        AddCheck<seismo::CEliminateUnipolarClicks_2>(0.5f, "EUC-2")->useRawSignals = true;
        noise_ = AddCheck<seismo::CBroadBandNoise>(0.5f, "BroadBandNoise");
        AddCheck<seismo::CFalseEventCorrelation>(0.5f, "Correlation");
        polarization_ = AddCheck<seismo::CFalseEventPolarization>(1.0f, "Polarization");
        // Its configuration structure is rewritten as an event is handed over, not on the analysis's thread, as
        // the properties read it and set its parameters meanwhile.
        polarization_->rewritesConfiguration = false;
        OpenStructures();
        ApplyConfiguration();
    }

    // --- Properties -------------------------------------------------------------------------------------------

    // Switching the sensor on or off acts only while running; a stored value is therefore not restored.
    tv::VBool GetActivate() const { return GetBool<Set::kSens, seismo::kActivate>(); }
    void SetActivate(tv::VBool v) {
        SetModifiedFlag();
        if (!RunFlag() || shut_) return;
        const bool on = static_cast<bool>(v);
        if (on && ImageUnsigned(Set::kSens, seismo::kActivate) == 0) {
            SetFault(seismo::kFaultNone);
            sens_.Set(seismo::kActivate, 1);
            PutImage(applied_.sens, seismo::kActivate, 1);
            ReStart();
        } else if (!on && ImageUnsigned(Set::kSens, seismo::kActivate) == 1) {
            SetFault(seismo::kFaultSwitchedOff);
            sens_.Set(seismo::kActivate, 0);
            PutImage(applied_.sens, seismo::kActivate, 0);
            StopReading();
        }
    }

    std::int32_t GetSensorId() const { return GetInt<Set::kSens, seismo::kSensorId>(); }
    // Taken at once into the image and the structures, so that the sender's number is right from the next send.
    void SetSensorId(std::int32_t v) {
        SetModifiedFlag();
        if (v <= 0) return;
        sens_.Set(seismo::kSensorId, v);
        const std::uint32_t id = sens_.Unsigned(seismo::kSensorId);
        PutImage(applied_.sens, seismo::kSensorId, id);
        for (const tv::Block* block : {&event_, &fault_, &peak_}) {
            jov::WriteU32(block->Bytes(), seismo::event_param::kSensorId, id);
            schema::CloseStructure(block->Bytes());
        }
    }

    QString GetSensorType() const {
        const std::uint32_t type =
            RunFlag() ? ImageUnsigned(Set::kSens, seismo::kSensorType) : sens_.Unsigned(seismo::kSensorType);
        return type < std::size(kSensorTypes) ? kSensorTypes[type] : QString();
    }
    void SetSensorType(QString text) {
        SetModifiedFlag();
        for (std::size_t i = 0; i < std::size(kSensorTypes); ++i)
            if (text == kSensorTypes[i]) sens_.Set(seismo::kSensorType, static_cast<double>(i));
    }

    QString GetWavelet() const {
        const std::uint32_t type =
            RunFlag() ? ImageUnsigned(Set::kCalc, seismo::kTypeFdwt) : calc_.Unsigned(seismo::kTypeFdwt);
        if (type >= det::kWaveletNames.size()) return QStringLiteral("no");
        const std::string_view name = det::kWaveletNames[type];
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    void SetWavelet(QString name) {
        SetModifiedFlag();
        std::size_t type = 2;
        for (std::size_t i = 0; i < det::kWaveletNames.size(); ++i)
            if (name ==
                QLatin1String(det::kWaveletNames[i].data(), static_cast<qsizetype>(det::kWaveletNames[i].size())))
                type = i;
        calc_.Set(seismo::kTypeFdwt, static_cast<double>(type));
    }

    template <Set S, std::size_t F>
    float GetFloat() const {
        return RunFlag() ? std::bit_cast<float>(ImageUnsigned(S, F)) : Parameters(S).Float(F);
    }
    template <Set S, std::size_t F>
    void SetFloat(float v) {
        Parameters(S).Set(F, v);
        SetModifiedFlag();
    }
    template <Set S, std::size_t F>
    std::int32_t GetInt() const {
        return static_cast<std::int32_t>(RunFlag() ? ImageUnsigned(S, F) : Parameters(S).Unsigned(F));
    }
    // Unsigned: a negative number arrives as a large one and is clamped to the maximum.
    template <Set S, std::size_t F>
    void SetInt(std::int32_t v) {
        Parameters(S).Set(F, static_cast<double>(static_cast<std::uint32_t>(v)));
        SetModifiedFlag();
    }
    template <Set S, std::size_t F>
    tv::VBool GetBool() const {
        return tv::VBool((RunFlag() ? ImageUnsigned(S, F) : Parameters(S).Unsigned(F)) != 0);
    }
    template <Set S, std::size_t F>
    void SetBool(tv::VBool v) {
        Parameters(S).Set(F, static_cast<bool>(v) ? 1 : 0);
        SetModifiedFlag();
    }

    // A check's parameter: while running the value its configuration structure holds, else the parameter's.
    template <int C, std::size_t P>
    float GetParameter() const {
        const seismo::CCustomFalseEvent& check = *checks_[C];
        if (RunFlag()) {
            const auto config = check.ConfigStructure();
            if (config.size() >= jov::kHeaderSize + 4 * P + 4)
                return std::bit_cast<float>(jov::ReadU32(config, jov::kHeaderSize + 4 * P));
        }
        return check.Configuration().parameters.at(P).value;
    }
    template <int C, std::size_t P>
    void SetParameter(float v) {
        checks_[C]->Parameter(P).SetParameterValue(v);
        SetModifiedFlag();
    }
    template <int C>
    tv::VBool GetOn() const {
        return tv::VBool(checks_[C]->enabled.load());
    }
    template <int C>
    void SetOn(tv::VBool v) {
        checks_[C]->enabled = static_cast<bool>(v);
        SetModifiedFlag();
    }

private:
    enum Pin {
        kChannelPinX = 1,
        kChannelPinY,
        kChannelPinZ,
        kChannelPinP,
        kRestart,
        kAccelX,
        kAccelY,
        kAccelZ,
        kResults,
        kFaults,
        kDiagnostics,
        kTrainer,
    };

    template <class T>
    T* AddCheck(float weight, const char* name) {
        auto check = std::make_unique<T>();
        check->weight = weight;
        check->SetName(name);
        T* raw = check.get();
        checks_[checkCount_++] = std::move(check);
        return raw;
    }

    seismo::DetectorParameterSet& Parameters(Set s) { return s == Set::kSens ? sens_ : s == Set::kSta ? sta_ : calc_; }
    const seismo::DetectorParameterSet& Parameters(Set s) const {
        return s == Set::kSens ? sens_ : s == Set::kSta ? sta_ : calc_;
    }
    const std::vector<std::uint8_t>& Image(Set s) const {
        return s == Set::kSens ? applied_.sens : s == Set::kSta ? applied_.sta : applied_.calc;
    }
    std::uint32_t ImageUnsigned(Set s, std::size_t field) const { return ReadField(Image(s), field); }
    float ImageFloat(Set s, std::size_t field) const { return ReadFloatField(Image(s), field); }
    static void PutImage(std::vector<std::uint8_t>& image, std::size_t field, std::uint32_t value) {
        if (image.size() < jov::kHeaderSize + 4 * field + 4) return;
        jov::WriteU32(image, jov::kHeaderSize + 4 * field, value);
        schema::CloseStructure(image);
    }
    std::uint32_t SensorId() const { return ImageUnsigned(Set::kSens, seismo::kSensorId); }
    bool Active() const { return ImageUnsigned(Set::kSens, seismo::kActivate) != 0; }

    std::vector<seismo::CCustomFalseEvent*> CheckList() const {
        std::vector<seismo::CCustomFalseEvent*> list;
        for (const auto& check : checks_)
            list.push_back(check.get());
        return list;
    }

    void Debug(const QString& text) const {
        if (ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0) DebugLine(SensorId(), text);
    }
    // The reader's side reads no image, which a restart may replace under it.
    void ReaderDebug(const QString& text) const {
        if (state_.debug) DebugLine(state_.sensorId, text);
    }
    static void DebugLine(std::uint32_t sensorId, const QString& text) {
        qDebug().noquote() << QStringLiteral("ULMAR sens %1: ").arg(sensorId) + text;
    }

    // --- Creation and closing ---------------------------------------------------------------------------------

    void OpenStructures() {
        const std::uint32_t id = sens_.Unsigned(seismo::kSensorId);
        seismo::OpenEventParam(event_.Bytes(), id);
        seismo::OpenPeakAccel(peak_.Bytes(), id);
        seismo::OpenFaultParam(fault_.Bytes(), id);
        schema::OpenStructure(diagnostic_.Bytes(), seismo::TypeWord(seismo::kDetectorDiagnosticId),
                              seismo::kDetectorDiagnosticSize);
        schema::OpenStructure(result_.Bytes(), seismo::TypeWord(seismo::kResultId), seismo::kResultSize);
        constexpr char kName[] = "Detector";
        std::memcpy(result_.Bytes().subspan(seismo::CCustomFalseEvent::kNameOffset).data(), kName, sizeof(kName));
        for (const tv::Block* block : {&event_, &peak_, &fault_, &diagnostic_, &result_}) {
            StampStructure(block->Bytes(), 0);
            schema::CloseStructure(block->Bytes());
        }
        seismo::OpenPeakAccel(state_.peak, id);
    }

    void OnCreate() override {
        EnableConnectToServer();
        SetNumberedCaption(QStringLiteral("Детектор УЛМАР"));
        using T = jov::PinType;
        const auto in = [this](Pin pin, T type, const char* name, const char* text, float y, bool flagA) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, y, jov::PinSide::Left, type, 0, flagA,
                   false);
        };
        const auto out = [this](Pin pin, T type, std::int32_t kind, const char* name, const char* text, float y) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, y, jov::PinSide::Right, type, kind,
                   true, true);
        };
        in(kChannelPinX, T::IN_POLYSIGNAL, "Канал X", "Канал X", 1.0f / 6, false);
        in(kChannelPinY, T::IN_POLYSIGNAL, "Канал Y", "Канал Y", 1.0f / 3, false);
        in(kChannelPinZ, T::IN_POLYSIGNAL, "Канал Z", "Канал Z", 0.5f, false);
        in(kChannelPinP, T::IN_POLYSIGNAL, "Канал Р", "Канал питания", 2.0f / 3, false);
        in(kRestart, T::IN_BOOL, "Перезапуск", "Перезапуск датчика", 5.0f / 6, true);
        out(kAccelX, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение X", "Ежесекундное пиковое ускорение по X", 1.0f / 8);
        out(kAccelY, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение Y", "Ежесекундное пиковое ускорение по Y", 1.0f / 4);
        out(kAccelZ, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение Z", "Ежесекундное пиковое ускорение по Z", 3.0f / 8);
        out(kResults, T::OUT_STRUCTURE, jov::kind::kStructure, "Результаты", "Результаты работы компонента", 0.5f);
        out(kFaults, T::OUT_STRUCTURE, jov::kind::kStructure, "Неисправн.", "Параметры неисправностей", 5.0f / 8);
        out(kDiagnostics, T::OUT_STRUCTURE, jov::kind::kStructure, "Диагностика", "Диагностические данные", 3.0f / 4);
        out(kTrainer, T::OUT_STRUCTURE, jov::kind::kStructure, "Тренажёр", "Данные для тренажёра", 7.0f / 8);
        AddPropertyManagerPin();

        own_ = Handle();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        reader_ = std::make_unique<det::CThreadOstrelmultiSelf>();
        reader_->Create(QStringLiteral("Поток чтения"), own_, &server_, kAxes,
                        [this](const det::BlockCall& call) { return OnBlock(call); });
        // Every rate that the channel test accepts is read, the lowest ones too.
        reader_->SetMinFrequency(kLowestRate);
        reader_->SetReadAll(true);
        calcWorker_.Create(QStringLiteral("Calc"), own_, [this](std::stop_token) {
            calcResult_ = seismo::AnalyseEvent(calcInput_);
            return 0;
        });
        ApplyConfiguration();
        OpenLog();
    }

    // The log of this program: the suite's signal folder and the program's name. A log that cannot be opened
    // leaves the detector without one.
    void OpenLog() { log_ = seismo::OpenComponentLog(this, this, CompiledSchemas()); }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Timers first, then the queue, then the threads, joined, before anything they use may go; once.
    void OnClose() override {
        if (shut_) return;
        Shutdown();
        CJovBasicOle::OnClose();
    }
    void Shutdown() {
        shut_ = true;
        KillTimer(kPowerTimer);
        KillTimer(kCalcTimer);
        KillTimer(kFaultTimer);
        queue_.clear();
        if (reader_ != nullptr) reader_->Stop();
        calcWorker_.Stop();
        calcRunning_ = false;
        server_.Disconnect();
    }

    // --- Run and stop -----------------------------------------------------------------------------------------

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (shut_) return;
        Debug(QStringLiteral("OnStartAll(%1)").arg(run ? 1 : 0));
        if (!run) {
            // A queued analysis still runs: the dispatch timer stays.
            KillTimer(kFaultTimer);
            KillTimer(kPowerTimer);
            server_.Disconnect();
            connected_ = false;
            StopReading();
            return;
        }
        connected_ = server_.Connect() == 0;
        if (!connected_) {
            SetFault(seismo::kFaultNoServer);
            return;
        }
        SetTimer(kFaultTimer, kFaultPeriod);
        SetTimer(kPowerTimer, kPowerPeriod);
        PutImage(applied_.sens, seismo::kNeedOutputDebug, sens_.Unsigned(seismo::kNeedOutputDebug));
        SetFault(Active() ? seismo::kFaultNone : seismo::kFaultSwitchedOff);
        if (Active()) ReStart();
    }

    void ApplyConfiguration() {
        const std::vector<seismo::CCustomFalseEvent*> checks = CheckList();
        if (calcRunning_) {
            // The analysis keeps the checks' settings it started with: they follow when it ends.
            applied_ = seismo::ApplyConfiguration(sens_, sta_, calc_, {}, nullptr);
            pendingChecks_ = {sens_, sta_, calc_};
        } else {
            applied_ = seismo::ApplyConfiguration(sens_, sta_, calc_, checks, polarization_);
            pendingChecks_.reset();
        }
        const float threshold = ImageFloat(Set::kCalc, seismo::kAccelThreshold);
        const auto bytes = result_.Bytes();
        std::memcpy(&bytes[seismo::CCustomFalseEvent::kThresholdOffset], &threshold, 4);
        const float minimum = threshold / 3;
        std::memcpy(&bytes[seismo::CCustomFalseEvent::kValueMinOffset], &minimum, 4);
        schema::CloseStructure(bytes);
    }

    // The reader waits, outside its block routine, while `change` runs. A result it has posted and whose handler has
    // not run yet lets it go from that handler; with `stale` that result is dropped there, as the state it came from
    // is gone.
    template <class F>
    void WithReaderHeld(bool stale, F&& change) {
        reader_->Hold();
        change();
        if (reader_->ResultPending())
            staleResult_ = staleResult_ || stale;
        else
            reader_->SetConsumed();
    }

    void ReStart() {
        if (shut_ || reader_ == nullptr) return;
        Debug(QStringLiteral("ReStart"));
        if (reader_->IsRunning()) reader_->RequestPause();
        eventPending_ = false;
        ApplyConfiguration();
        float f = 0;
        if (!Active() || !CheckChannels(&f, RunFlag())) {
            channelsRejected_ = Active();
            StopReading();
            return;
        }
        channelsRejected_ = false;
        bool built = false;
        WithReaderHeld(true, [&] {
            rate_ = f;
            for (int b = 0; b < kAxes; ++b) {
                reader_->SetCurrentSlot(b);
                det::ChannelSlot& slot = reader_->Slot(b);
                slot.timing = det::BlockTiming{};
                slot.timing.wholeSecond = true;
                slot.timing.blocksPerSecond = 1;
                slot.timing.startMode = 1;
                slot.timing.duration = 1.0;
                reader_->SetChannel(channels_[static_cast<std::size_t>(b)].index);
                det::SetSlotBlockSize(slot);
            }
            AlignSlots();
            state_.synchronizer.Clear();
            state_.maxValue = ImageFloat(Set::kSens, seismo::kMaxValueXYZ);
            const int block = static_cast<int>(std::floor(f));
            const int sta = static_cast<int>(std::floor(ImageFloat(Set::kSta, seismo::kTimeSta) * f));
            const int lta = static_cast<int>(std::floor(ImageFloat(Set::kSta, seismo::kTimeLta) * f));
            auto trigger = std::make_unique<det::CDetectorShiftSTA_LTA>();
            built = seismo::CreateDetectorTrigger(
                *trigger, static_cast<int>(ImageUnsigned(Set::kSta, seismo::kBufferSize)), block, sta, lta);
            if (built) {
                trigger->SetRemoveSingleChannelTriggers(ImageUnsigned(Set::kSta, seismo::kRemoveOneComponent) != 0);
                trigger->SetThreshold(ImageFloat(Set::kSta, seismo::kStaThreshold));
                const float factor = ImageFloat(Set::kSta, seismo::kFactor);
                if (factor >= 0.5f && factor <= 1.0f) trigger->SetEndFactor(factor);
                preHistory_ = static_cast<int>(std::floor(sta * ImageFloat(Set::kCalc, seismo::kPreHistory)));
                state_.trigger = std::move(trigger);
            } else {
                state_.trigger.reset();
            }
            ResetProcessing();
        });
        triggerBuilt_ = built;
        if (!built) {
            Debug(QStringLiteral("ReStart, error occurred while creating of the detector"));
            SetFault(seismo::kFaultTrigger);
            StopReading();
            return;
        }
        StartReading();
    }

    // Under the reader's hold: the filters, the start mode and the synchronizer begin again.
    void ResetProcessing() {
        state_.debug = ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0;
        state_.sensorId = SensorId();
        state_.synchronizer.Clear();
        state_.processor.Setup(rate_, ImageFloat(Set::kSens, seismo::kBandF1), ImageFloat(Set::kSens, seismo::kBandF2),
                               ImageUnsigned(Set::kSens, seismo::kSensorType));
    }

    void StartReading() {
        if (reader_ == nullptr) return;
        WithReaderHeld(true, [this] { ResetProcessing(); });
        if (!std::all_of(channels_.begin(), channels_.begin() + kAxes,
                         [](const SensorChannel& c) { return c.valid && c.usable; }))
            return;
        Debug(QStringLiteral("start Thread"));
        if (connected_ && !reader_->Ended()) reader_->Resume();
    }

    void StopReading() {
        Debug(QStringLiteral("stop thread"));
        if (reader_ != nullptr && !reader_->Ended()) reader_->RequestPause();
    }

    // Each slot's next block ends one whole second after its channel's newest sample.
    void AlignSlots() {
        for (int b = 0; b < kAxes; ++b) {
            det::ChannelSlot& slot = reader_->Slot(b);
            server_.KeepChannelInUse(slot.channel);
            det::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), true);
        }
    }

    void ResyncTimes() {
        Debug(QStringLiteral("New Time Ostrel"));
        if (!connected_ || reader_ == nullptr) return;
        WithReaderHeld(false, [this] { AlignSlots(); });
        const SensorChannel& p = channels_[kP];
        if (p.id != 0) {
            server_.KeepChannelInUse(p.index);
            nextPowerTime_ = std::ceil(server_.GetChannelTime(p.index));
        }
    }

    // The sensor's channels looked up by their ids: X, Y and Z (and P where it is usable) of one rate within the
    // accepted range. `report` sets the faults of what is missing or wrong.
    bool CheckChannels(float* frequency, bool report) {
        if (!connected_) connected_ = server_.Connect() == 0;
        if (!connected_) return false;
        std::array<float, 4> rates{};
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            SensorChannel& c = channels_[s];
            if (c.id == 0) {
                c.valid = c.usable = false;
                c.index = -1;
            } else {
                c.index = det::FindChannelById(server_, c.id);
                c.valid = c.index >= 0;
                const std::int32_t type = c.valid ? server_.GetChannelType(c.index) : -1;
                c.usable = c.valid && type >= 0 && type != 4 && type != 5 && type != 7;
            }
            if (c.valid && c.usable)
                rates[s] = server_.GetChannelFrequency(c.index);
            else if (s < kAxes && report)
                SetFault(seismo::kFaultNoChannelX + 3 * static_cast<std::uint32_t>(s));
        }
        const float f = rates[kX];
        const bool powerUsed = channels_[kP].valid && channels_[kP].usable;
        const bool ok = f > 0 && f == rates[kY] && f == rates[kZ] && (!powerUsed || f == rates[kP]) &&
                        f >= kLowestRate && f <= kHighestRate;
        if (!ok) {
            if (report) SetFault(seismo::kFaultFrequencies);
            return false;
        }
        *frequency = f;
        return true;
    }

    // --- Inputs, events and messages --------------------------------------------------------------------------

    void RefreshData(const tv::Arrival& in) override {
        if (!shut_ && in.pin >= kChannelPinX && in.pin <= kChannelPinP && in.kind == jov::kind::kLabelledText &&
            in.AsInt() != 0) {
            channels_[static_cast<std::size_t>(in.pin - kChannelPinX)].id = in.AsInt();
            Debug(
                QStringLiteral("RefreshData: chan = %1, name = %2, ID = %3").arg(in.pin).arg(in.label).arg(in.AsInt()));
            float f = 0;
            if (RunFlag() && CheckChannels(&f, true)) ReStart();
        } else if (!shut_ && in.pin == kRestart && RunFlag()) {
            const bool one = in.kind == jov::kind::kFloat ? in.AsFloat() == 1.0f : in.AsInt() == 1;
            if (one) ReStart();
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (!shut_ && &child == server_.GetControl()) {
            switch (event) {
                case kListChanged:
                    OnModifyOstrel();
                    break;
                case kFileMode:
                    Debug(QStringLiteral("OnFileModeOstrel"));
                    ReStart();
                    break;
                case kFileStarted:
                    Debug(QStringLiteral("OnStartFileOstrel"));
                    ResyncTimes();
                    break;
                case kTimeSet:
                    Debug(QStringLiteral("OnSetTimeOstrel"));
                    ResyncTimes();
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // The list changed: the slots follow their channels; a new common rate needs filters and a trigger of its own,
    // so it restarts the detector.
    void OnModifyOstrel() {
        if (!RunFlag() || reader_ == nullptr) return;
        Debug(QStringLiteral("OnModifyOstrel"));
        WithReaderHeld(false, [this] { reader_->RefreshChannels(); });
        float f = 0;
        if (!CheckChannels(&f, true)) {
            channelsRejected_ = Active();
            StopReading();
        } else if (f != rate_ || channelsRejected_) {
            ReStart();
        } else {
            ResyncTimes();
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case det::kBlockResult:
                OnBlockProcessed();
                return 0;
            case det::kChannelGone:
                Debug(QStringLiteral("OnEndOstrel"));
                OnClose();
                return 0;
            case det::kCalculationDone:
            case det::kCalculationFailed:
                OnEndCalc();
                return 0;
            case kFaultMessage:
                if (!shut_) SetFault(static_cast<std::uint32_t>(wParam));
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (!shut_) {
            if (id == kPowerTimer)
                WatchPower();
            else if (id == kCalcTimer)
                DispatchCalc();
            else if (id == kFaultTimer)
                ClearFault();
        }
        CJovBasicOle::OnTimer(id);
    }

    // A fault stays until its cause has gone: the channels pass, the power is in range, no axis delivers bad data
    // and the trigger was built. Channels that were refused start the reader again as they pass. Channels that stop
    // passing without a list event are reported here, once: while their frequency fault stands they are checked
    // quietly, so that a missing axis does not alternate its fault with that one every tick.
    void ClearFault() {
        if (!Active()) return;
        float f = 0;
        if (!CheckChannels(&f, faultCode_ != seismo::kFaultFrequencies)) {
            if (!channelsRejected_ && faultCode_ == seismo::kFaultFrequencies) {
                channelsRejected_ = true;
                StopReading();
            }
            return;
        }
        const SensorChannel& p = channels_[kP];
        if (p.valid && p.usable && !p.dataOk) return;
        if (channelsRejected_) {
            ReStart();
            return;
        }
        if (!triggerBuilt_) return;
        for (int c = 0; c < kAxes; ++c)
            if (!channels_[static_cast<std::size_t>(c)].dataOk) return;
        if (faultCode_ != seismo::kFaultNone) SetFault(seismo::kFaultNone);
    }

    // One second of the power channel a tick at most, once the server has it.
    void WatchPower() {
        if (!Active() || !connected_) return;
        SensorChannel& p = channels_[kP];
        if (p.index >= 0) server_.GetChannelType(p.index);
        if (!p.valid || p.index < 0 || p.id == 0 || !p.usable) return;
        const auto n = static_cast<std::int32_t>(std::floor(server_.GetChannelFrequency(p.index)));
        if (n > 0 && static_cast<std::size_t>(n) > powerBuffer_.Count())
            powerBuffer_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(n));
        if (n <= 0 || server_.KeepChannelInUse(p.index) == -1) {
            Debug(QStringLiteral("KeepChannelInUse(nChanP) = -1, Stop"));
            StopReading();
            OnClose();
            return;
        }
        if (!(server_.GetChannelTime(p.index) > nextPowerTime_)) return;
        const bool wasOk = p.dataOk;
        bool inRange = false;
        if (server_.GetData(p.index, 0, nextPowerTime_, n, powerBuffer_) == 0) {
            const auto samples = powerBuffer_.Floats().first(static_cast<std::size_t>(n));
            double sum = 0;
            for (float v : samples)
                sum += v;
            const double mean = sum / n;
            inRange = mean >= ImageFloat(Set::kSens, seismo::kMinValueP) &&
                      mean <= ImageFloat(Set::kSens, seismo::kMaxValueP);
        }
        if (inRange) {
            p.dataOk = true;
            p.badBlocks = 0;
        } else if (++p.badBlocks > kBadBlocksAllowed) {
            p.badBlocks = kBadBlocksAllowed + 1;
            p.dataOk = false;
        }
        nextPowerTime_ += 1.0;
        if (wasOk && !p.dataOk) {
            StopReading();
            SetFault(seismo::kFaultPower);
        } else if (!wasOk && p.dataOk) {
            ReStart();
        }
    }

    // --- The reader's side: one block of one axis ---------------------------------------------------------------

    std::int32_t OnBlock(const det::BlockCall& call) {
        det::ChannelSlot& slot = call.slot;
        const int a = call.index;
        if (a < 0 || a >= kAxes) return det::kPostNothing;
        if (slot.lastResult < 0) {
            const auto samples = slot.buffer.WritableFloats();
            std::fill(samples.begin(), samples.end(), std::numeric_limits<float>::quiet_NaN());
        }
        seismo::BlockRecord record =
            seismo::MakeBlockRecord(slot.timing.next, slot.lastResult, slot.Block(), state_.maxValue);
        SensorChannel& channel = channels_[static_cast<std::size_t>(a)];
        if (slot.lastResult == 0 && record.quality == 0) {
            channel.dataOk = true;
            channel.badBlocks = 0;
        } else if (++channel.badBlocks > kBadBlocksAllowed) {
            channel.badBlocks = kBadBlocksAllowed + 1;
            channel.dataOk = false;
        }
        if (!channel.dataOk)
            tv::PostMessage(own_, kFaultMessage,
                            static_cast<tv::WParam>(seismo::kFaultBadChannelX) + 3 * static_cast<tv::WParam>(a));
        state_.synchronizer.Push(a, std::move(record));
        std::optional<seismo::BlockSet> set = state_.synchronizer.Collect();
        if (!set || state_.trigger == nullptr) return det::kPostNothing;
        if (set->quality != 0) {
            ReaderDebug(QStringLiteral("FunctionFirst: quality of SynchroResult = %1").arg(set->quality));
            return det::kPostNothing;
        }
        const auto outcome = state_.processor.Process(*set, *state_.trigger);
        if (outcome == seismo::BlockProcessor::kStarting &&
            state_.processor.StartSets() == seismo::BlockProcessor::kStartSets)
            ReaderDebug(QStringLiteral("FunctionFirst: end of start mode"));
        if (outcome != seismo::BlockProcessor::kProcessed) return det::kPostNothing;
        state_.blockTime = set->time;
        try {
            const jov::TimeStamp stamp = jov::TimeStamp::FromDate(det::ServerTimeToDate(server_, set->time));
            seismo::WritePeakAccel(state_.peak, state_.processor.Peaks(), stamp.Seconds(), stamp.Nanoseconds());
        } catch (const jov::Exception&) {
            seismo::WritePeakAccel(state_.peak, state_.processor.Peaks(), 0, 0);
        }
        return 0;
    }

    // --- The GUI side of a processed second ---------------------------------------------------------------------

    void OnBlockProcessed() {
        if (reader_ == nullptr || shut_) return;
        if (std::exchange(staleResult_, false) || state_.trigger == nullptr) {
            reader_->SetConsumed();
            return;
        }
        const det::CDetectorShiftSTA_LTA& trigger = *state_.trigger;
        std::copy(state_.peak.begin(), state_.peak.end(), peak_.Bytes().begin());
        jov::WriteU32(peak_.Bytes(), seismo::peak_accel::kSensorId, SensorId());
        schema::CloseStructure(peak_.Bytes());
        double blockDate = 0;
        try {
            blockDate =
                jov::TimeStamp::Read(peak_.Bytes().subspan(jov::kTimeStampOffset, jov::kTimeStampSize)).ToDate();
        } catch (const jov::Exception&) {
        }
        const int s = state_.processor.TriggerState();
        const int position = state_.processor.TriggerPosition();
        const std::array<float, 4> peaks = state_.processor.Peaks();
        const double t = state_.blockTime;
        const int length = trigger.Capacity();
        const int block = trigger.BlockSize();
        const int sta = trigger.StaLength();
        const int lta = trigger.LtaLength();

        if (s == det::CDetectorShiftSTA_LTA::kEnded && eventPending_) {
            eventPending_ = false;
            eventStart_ -= block;
            const int d = length - eventStart_;
            if (eventStart_ < 1 || d < 1) {
                PrepareEvent(seismo::kLargeTime, blockDate);
                SendEventParam();
            } else if (!QueueEvent(t, eventStart_, d)) {
                PrepareEvent(seismo::kEventError, blockDate);
                SendEventParam();
            }
        }
        if (ImageUnsigned(Set::kSens, seismo::kNeedResult) != 0) {
            const int n = sta + lta;
            QueueEvent(t, length - n, n);
        }
        reader_->SetConsumed();

        if (s == det::CDetectorShiftSTA_LTA::kStarted) {
            eventPending_ = true;
            eventStart_ = position - preHistory_ - sta;
            PrepareEvent(seismo::kStartEvent, blockDate);
            SendEventParam();
        }
        if (s == det::CDetectorShiftSTA_LTA::kEnded) eventStart_ = 0;
        if (s == det::CDetectorShiftSTA_LTA::kNone && eventPending_) {
            eventStart_ -= block;
            if (eventStart_ < 0) {
                eventPending_ = false;
                PrepareEvent(seismo::kLargeTime, blockDate);
                LogStructure(event_.Bytes(), true);
            }
        }
        SendValue(kAccelX, HelpString(), peaks[0]);
        SendValue(kAccelY, HelpString(), peaks[1]);
        SendValue(kAccelZ, HelpString(), peaks[2]);
        LogStructure(peak_.Bytes(), true);
        SendStructure(kResults, peak_);
    }

    // `count` samples of each axis's trigger window from `from` on, queued for an analysis. The window ends with the
    // sample of the set's time (a read at a time ends with the sample of that time), so it starts count - 1 sample
    // periods before it.
    bool QueueEvent(double end, int from, int count) {
        const det::CDetectorShiftSTA_LTA& trigger = *state_.trigger;
        EventNode node{end - (count - 1) / rate_, end, {}};
        for (int c = 0; c < kAxes; ++c) {
            const det::CShiftBufferSTA_LTA* channel = trigger.Channel(c);
            if (channel == nullptr) return false;
            const auto window = channel->Window().Samples();
            if (from < 0 || count <= 0 ||
                static_cast<std::size_t>(from) + static_cast<std::size_t>(count) > window.size())
                return false;
            node.axes[static_cast<std::size_t>(c)].assign(window.begin() + from, window.begin() + from + count);
        }
        queue_.push_back(std::move(node));
        SetTimer(kCalcTimer, kCalcPeriod);
        return true;
    }

    // --- Structures out ---------------------------------------------------------------------------------------

    void PrepareEvent(std::int32_t type, double date) { seismo::ResetEventParam(event_.Bytes(), type, date); }

    void SendEventParam() {
        const std::int32_t type = seismo::EventTypeOf(event_.Bytes());
        if (ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0) {
            double dTps = 0;
            std::memcpy(&dTps, &event_.Bytes()[seismo::event_param::kDTps], 8);
            double date = 0;
            try {
                date =
                    jov::TimeStamp::Read(event_.Bytes().subspan(jov::kTimeStampOffset, jov::kTimeStampSize)).ToDate();
            } catch (const jov::Exception&) {
            }
            Debug(QStringLiteral("SendEventParam: type = %1, dTps = %2, Tp = %3")
                      .arg(QString::fromStdString(seismo::EventTypeName(type)))
                      .arg(QString::asprintf("%.2f", dTps))
                      .arg(date > 0 ? det::FormatDateTime(date, 0.01) : QStringLiteral("0")));
        }
        LogStructure(event_.Bytes(), true);
        if (type == seismo::kMinorEvent || type == seismo::kStrongEvent) SendStructure(kResults, event_);
    }

    // A new fault code, stamped with the server's time (or the computer's without a server), logged and sent.
    void SetFault(std::uint32_t code) {
        if (code == faultCode_) return;
        faultCode_ = code;
        Debug(QStringLiteral("Fault is %1").arg(code));
        const double date = connected_ ? det::ServerTimeToDate(server_, server_.GetServerTime()) : NowDate();
        seismo::WriteFault(fault_.Bytes(), code, date > 0 ? date : NowDate());
        LogStructure(fault_.Bytes(), true);
        SendStructure(kFaults, fault_);
    }

    // Every structure is queued for the log right before it is sent; a log that fails stops nothing.
    void LogStructure(std::span<std::uint8_t> structure, bool close) {
        if (close) schema::CloseStructure(structure);
        if (log_ != nullptr) log_->Write(structure);
    }

    void SendStructure(Pin pin, const tv::Block& block) {
        const tv::TypedValue value = StructureValue(block);
        SendTypedValue(pin, HelpString(), &value);
    }
    // A check's structure, logged as it stands and sent.
    void SendCheckStructure(Pin pin, std::span<const std::uint8_t> structure) {
        tv::Block block(std::vector<std::uint8_t>(structure.begin(), structure.end()));
        LogStructure(block.Bytes(), false);
        SendStructure(pin, block);
    }

    // --- The analysis -----------------------------------------------------------------------------------------

    void DispatchCalc() {
        if (queue_.empty()) {
            KillTimer(kCalcTimer);
            return;
        }
        if (!calcRunning_) StartCalc();
    }

    void StartCalc() {
        EventNode node = std::move(queue_.front());
        queue_.pop_front();
        seismo::AnalysisInput& in = calcInput_;
        in = seismo::AnalysisInput{};
        seismo::AnalysisSettings& s = in.settings;
        s.minDurationEvent = ImageFloat(Set::kSta, seismo::kMinDurationEvent);
        s.timeAverTxyz = ImageFloat(Set::kCalc, seismo::kTimeAverTxyz);
        s.timeAverZigZag = ImageFloat(Set::kCalc, seismo::kTimeAverZigZag);
        s.levelFdwt = ImageUnsigned(Set::kCalc, seismo::kLevelFdwt);
        s.typeFdwt = ImageUnsigned(Set::kCalc, seismo::kTypeFdwt);
        s.magnF1 = ImageFloat(Set::kCalc, seismo::kMagnF1);
        s.magnF2 = ImageFloat(Set::kCalc, seismo::kMagnF2);
        s.accelThreshold = ImageFloat(Set::kCalc, seismo::kAccelThreshold);
        s.numZeroMax = ImageFloat(Set::kCalc, seismo::kNumZeroMax);
        const int sta = state_.trigger != nullptr ? state_.trigger->StaLength() : 0;
        in.preHistorySamples = static_cast<int>(std::floor(sta * ImageFloat(Set::kCalc, seismo::kPreHistory)));
        const SensorChannel& x = channels_[kX];
        in.sampleRate = server_.GetChannelFrequency(x.index);
        const double start = server_.GetServerStartTime();
        const double d0 = start > 0 ? det::LocalOleDate(std::floor(start)) : 0;
        in.startTime = node.start;
        in.endTime = node.end;
        in.startDate = node.start / 86400.0 + d0;
        in.endDate = node.end / 86400.0 + d0;
        // A unit with a "g" in it is one of gravity; the suite's metric one ("м/с^2") has none.
        in.unitIsG = server_.GetChannelUnit(x.index).contains(QLatin1Char('g'));
        // The checks' switches as they stand now, and the polarization check's structure from its parameters.
        const std::vector<seismo::CCustomFalseEvent*> checks = CheckList();
        in.checks.assign(checks.begin(), checks.end());
        (void)polarization_->WriteConfiguration();
        in.filtered = std::move(node.axes);
        for (int c = 0; c < kAxes; ++c) {
            const std::int32_t index = channels_[static_cast<std::size_t>(c)].index;
            in.names[static_cast<std::size_t>(c)] = server_.GetChannelName(index);
            in.units[static_cast<std::size_t>(c)] = server_.GetChannelUnit(index);
        }
        in.readRaw = [this, indices = std::array{channels_[kX].index, channels_[kY].index, channels_[kZ].index},
                      end = node.end](int axis, std::span<float> out) {
            const tv::ArrayView buffer = tv::ArrayView::NewFloats(out.size());
            if (server_.GetData(indices[static_cast<std::size_t>(axis)], 0, end, static_cast<std::int32_t>(out.size()),
                                buffer) != 0)
                return false;
            std::ranges::copy(buffer.Floats().first(out.size()), out.begin());
            return true;
        };
        in.sensorId = SensorId();
        in.debug = ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0;
        if (ImageUnsigned(Set::kSens, seismo::kNeedDtu) != 0 && ImageUnsigned(Set::kSens, seismo::kNeedResult) == 0) {
            tv::CDJovPath paths;
            if (paths.Create(this, this, seismo::kPathControlId))
                in.dumpFolder = paths.GetPath(QStringLiteral("DirResult"));
            paths.Destroy();
        }
        noise_->SetSampleRate(rate_);
        Debug(QStringLiteral("AfxBeginThread for Calc"));
        calcRunning_ = calcWorker_.Resume();
    }

    void OnEndCalc() {
        if (!calcRunning_) return;
        Debug(QStringLiteral("OnEndCalc"));
        const seismo::AnalysisResult& r = calcResult_;
        std::memcpy(&diagnostic_.Bytes()[seismo::detector_diagnostic::kNumZero], &r.numZeroPercent, 4);
        StampStructure(diagnostic_.Bytes(), 0);
        schema::CloseStructure(diagnostic_.Bytes());
        const auto result = result_.Bytes();
        std::memcpy(&result[seismo::CCustomFalseEvent::kValueOffset], &r.detectorValue, 4);
        std::memcpy(&result[seismo::CCustomFalseEvent::kResultOffset], &r.detectorResult, 4);
        StampStructure(result, 0);
        if (ImageUnsigned(Set::kSens, seismo::kNeedResult) != 0) {
            LogStructure(result, true);
            SendStructure(kTrainer, result_);
            // The checks that this analysis ran, as they were switched when it started.
            for (const seismo::ListedCheck& listed : calcInput_.checks)
                if (listed.enabled) SendCheckStructure(kTrainer, listed.check->ResultStructure());
        } else {
            seismo::EventMeasurement m;
            for (std::size_t k = 0; k < 3; ++k) {
                m.peakAccel[k] = r.peakAccel[k];
                m.peakMotion[k] = r.peakMotion[k];
                m.mainPeriod[k] = r.mainPeriod[k];
            }
            m.peakAccel[3] = r.maxAccel;
            m.peakMotion[3] = r.maxMotion;
            m.dTps = r.dTps;
            StampStructure(event_.Bytes(), r.tpDate);
            seismo::WriteEventMeasurement(event_.Bytes(), r.eventType, m);
            SendEventParam();
        }
        if (ImageUnsigned(Set::kSens, seismo::kNeedDiagn) != 0)
            for (const auto& check : checks_)
                SendCheckStructure(kDiagnostics, check->DiagnosticStructure());
        calcRunning_ = false;
        if (pendingChecks_) {
            const auto& [sens, sta, calc] = *pendingChecks_;
            (void)seismo::ApplyConfiguration(sens, sta, calc, CheckList(), polarization_);
            pendingChecks_.reset();
        }
    }

    // Settings; the images are what everything reads.
    seismo::DetectorParameterSet sens_ = seismo::MakeSensConfig();
    seismo::DetectorParameterSet sta_ = seismo::MakeStaConfig();
    seismo::DetectorParameterSet calc_ = seismo::MakeCalcConfig();
    seismo::AppliedConfiguration applied_;
    // The sets of a configuration applied during an analysis, for the checks once it has ended.
    std::optional<std::tuple<seismo::DetectorParameterSet, seismo::DetectorParameterSet, seismo::DetectorParameterSet>>
        pendingChecks_;

    std::array<std::unique_ptr<seismo::CCustomFalseEvent>, kCheckCount> checks_;
    int checkCount_ = 0;
    seismo::CBroadBandNoise* noise_ = nullptr;
    seismo::CFalseEventPolarization* polarization_ = nullptr;

    tv::Block event_{seismo::kEventParamSize};
    tv::Block peak_{seismo::kPeakAccelSize};
    tv::Block fault_{seismo::kFaultParamSize};
    tv::Block diagnostic_{seismo::kDetectorDiagnosticSize};
    tv::Block result_{seismo::kResultSize};
    std::uint32_t faultCode_ = seismo::kFaultUnset;

    std::array<SensorChannel, 4> channels_;
    bool connected_ = false;
    bool shut_ = false;
    bool eventPending_ = false;
    bool staleResult_ = false;
    bool channelsRejected_ = false;
    bool triggerBuilt_ = false;
    bool calcRunning_ = false;
    int eventStart_ = 0;
    int preHistory_ = 0;
    float rate_ = 100;
    double nextPowerTime_ = 0;
    tv::ArrayView powerBuffer_;
    tv::WindowHandle own_ = 0;
    std::deque<EventNode> queue_;
    std::unique_ptr<jov::logging::QueuedLog> log_;
    DetectorState state_;
    seismo::AnalysisInput calcInput_;
    seismo::AnalysisResult calcResult_;
    tv::CDOstrel server_;
    std::unique_ptr<det::CThreadOstrelmultiSelf> reader_;  // joined before the state it writes goes
    det::CThreadCalc calcWorker_;                          // last: joined before what the analysis reads goes
};

JOV_COMPONENT(CJovSeismoDetectorCtrl, {.progId = "JOV.SeismoDetector.1",
                                       .name = "Детектор УЛМАР",
                                       .group = jov::Group::Detector,
                                       .icon = "∿",
                                       .help = "Следит за трёхосевым сейсмическим датчиком: ежесекундные пиковые "
                                               "ускорения, обнаружение и разбор событий с отбраковкой ложных, "
                                               "неисправности и диагностика в виде структур, которые пишутся в журнал",
                                       .classId = "{2905CF67-5AB2-4E16-A7AE-D63B9501139C}"})
