// The seismic station detector's control as one class: its properties, pins and state, for the files that
// carry out its creation and run (JovSeismoDetector.cpp), its reading of one-second blocks
// (detector_reading.cpp) and the analysis of its events with the structures it sends (detector_analysis.cpp).
#pragma once

#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/reader_worker.h"
#include "components/detectors/common/seismic_sensor.h"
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
#include "platform/files/debug_output.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/clients/jov_path.h"

#include <QDateTime>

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

namespace seismo_detector {

namespace det = jov::detectors;
namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

constexpr int kServerControlId = 1700;
// kSyncTimer: the wait before the channels' times are read again.
enum Timer : std::uint32_t { kPowerTimer = 1, kCalcTimer = 2, kFaultTimer = 3, kSyncTimer = 4 };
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

inline const QString kSensorTypes[] = {QStringLiteral("Акселерометр"), QStringLiteral("Велосиметр"),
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
inline const std::vector<std::vector<std::uint8_t>>& CompiledSchemas() {
    static const std::vector<std::vector<std::uint8_t>> schemas = seismo::CompileSchemas(seismo::DetectorSchemaText());
    return schemas;
}

inline std::uint32_t ReadField(const std::vector<std::uint8_t>& image, std::size_t field) {
    return image.size() >= jov::kHeaderSize + 4 * field + 4 ? jov::ReadU32(image, jov::kHeaderSize + 4 * field) : 0;
}
inline float ReadFloatField(const std::vector<std::uint8_t>& image, std::size_t field) {
    return std::bit_cast<float>(ReadField(image, field));
}

// The local OLE date of the wall clock.
inline double NowDate() {
    return det::LocalOleDate(static_cast<double>(tv::Clock::WallNow().toMSecsSinceEpoch()) / 1000.0);
}

// The time stamp of a date, or of now where the date has none.
inline void StampStructure(std::span<std::uint8_t> s, double date) {
    try {
        jov::TimeStamp::FromDate(date > 0 ? date : NowDate())
            .Write(s.subspan(jov::kTimeStampOffset, jov::kTimeStampSize));
    } catch (const jov::Exception&) {
    }
}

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
        tv::DebugOutput(QStringLiteral("ULMAR sens %1: ").arg(sensorId) + text);
    }

    // --- Creation and closing ---------------------------------------------------------------------------------

    void OpenStructures();
    void OnCreate() override;

    // The log of this program: the suite's signal folder and the program's name. A log that cannot be opened
    // leaves the detector without one.
    void OpenLog() { log_ = seismo::OpenComponentLog(*this, this, CompiledSchemas()); }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override;

    // Timers first, then the queue, then the threads, joined, before anything they use may go; once.
    void OnClose() override;
    void Shutdown();

    // --- Run and stop -----------------------------------------------------------------------------------------

    void SetRunMode(bool run) override;
    void ApplyConfiguration();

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

    void ReStart();

    // Under the reader's hold: the filters, the start mode and the synchronizer begin again.
    void ResetProcessing();
    void StartReading();
    void StopReading();

    // Each slot's next block ends one whole second after its channel's newest sample.
    void AlignSlots();
    // Waits kResyncDelay, then AlignTimes (and, after a restart, StartReading); the reader goes on meanwhile with
    // the times it has.
    void ResyncTimes();
    void AlignTimes();
    void OnSyncTimer();

    // The sensor's channels looked up by their ids: X, Y and Z (and P where it is usable) of one rate within the
    // accepted range. `report` sets the faults of what is missing or wrong.
    bool CheckChannels(float* frequency, bool report);

    // --- Inputs, events and messages --------------------------------------------------------------------------

    void RefreshData(const tv::Arrival& in) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;

    // The list changed: the slots follow their channels; a new common rate needs filters and a trigger of its own,
    // so it restarts the detector.
    void OnModifyOstrel();
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnTimer(std::uint32_t id) override;

    // A fault stays until its cause has gone: the channels pass, the power is in range, no axis delivers bad data
    // and the trigger was built. Channels that were refused start the reader again as they pass. Channels that stop
    // passing without a list event are reported here, once: while their frequency fault stands they are checked
    // quietly, so that a missing axis does not alternate its fault with that one every tick.
    void ClearFault();

    // One second of the power channel a tick at most, once the server has it.
    void WatchPower();

    // --- The reader's side: one block of one axis ---------------------------------------------------------------

    std::int32_t OnBlock(const det::BlockCall& call);

    // --- The GUI side of a processed second ---------------------------------------------------------------------

    void OnBlockProcessed();

    // `count` samples of each axis's trigger window from `from` on, queued for an analysis. The window ends with the
    // sample of the set's time (a read at a time ends with the sample of that time), so it starts count - 1 sample
    // periods before it.
    bool QueueEvent(double end, int from, int count);

    // --- Structures out ---------------------------------------------------------------------------------------

    void PrepareEvent(std::int32_t type, double date) { seismo::ResetEventParam(event_.Bytes(), type, date); }

    void SendEventParam();

    // A new fault code, stamped with the server's time (or the computer's without a server), logged and sent.
    void SetFault(std::uint32_t code);

    // Every structure is queued for the log right before it is sent; a log that fails stops nothing.
    void LogStructure(std::span<std::uint8_t> structure, bool close);
    void SendStructure(Pin pin, const tv::Block& block);
    // A check's structure, logged as it stands and sent.
    void SendCheckStructure(Pin pin, std::span<const std::uint8_t> structure);

    // --- The analysis -----------------------------------------------------------------------------------------

    void DispatchCalc();
    void StartCalc();
    void OnEndCalc();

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
    bool startAfterSync_ = false;  // a restart starts reading once the times are read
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

}  // namespace seismo_detector
