// The seismic region: it keeps the results of its stations, gathers for each new one the results of the same event
// from the other stations of its operating mode, and locates the hypocentre of every set of three or more on a
// worker, one search at a time. The region result and its diagnostic go out on one pin and into the structure log;
// a set of one or two stations gives a result with a zero hypocentre.
#include "base/component.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/seismo/component_log.h"
#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/hypocentre_search.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/region_config.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/cp1251.h"
#include "platform/files/debug_output.h"
#include "platform/files/numbers.h"
#include "platform/window/work_queue.h"

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>

namespace {

namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

// kCalcTimer keeps ticking until the job queue is empty, while kZeroTimer fires once, because its
// handler kills it after sending.
enum Timer : std::uint32_t { kCalcTimer = 1, kZeroTimer = 2 };
constexpr tv::Clock::Ms kTimerPeriod{100};

void Debug(const QString& text) {
    tv::DebugOutput(QStringLiteral("ULMAR: Region: ") + text);
}

}  // namespace

// Two copies of the settings exist: config_ takes what the property setters write, and active_ is
// the structure that Receive and Debugging read. ApplyConfiguration carries the first into the
// second at creation, at the start of a run and on a restart signal, so a setting changed while
// running has no effect until then. Station results enter through Receive, wait in jobs_ or for
// the zero timer, and leave through SendStructure. One search_ object serves all jobs, and
// calculating_ keeps them from overlapping.
class CJOVSeismoRegionCtrl final : public CJovBasicOle {
public:
    // The template arguments tie each property to its storage: a bound names both its member in
    // config_ and its offset in active_, which must describe the same parameter, and properties 17
    // to 21 map to the search parameters 0 to 4 in that order.
    static void Describe(tv::Members<CJOVSeismoRegionCtrl>& m) {
        using C = CJOVSeismoRegionCtrl;
        namespace f = seismo::region_config;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ShortName", "Название региона", &C::GetShortName, &C::SetShortName);
        m.Property(2, "MinLatitude", "Южная граница региона, градусы", &C::Bound<&R::minLatitude, f::kMinLatitude>,
                   &C::SetBound<&R::minLatitude>);
        m.Property(3, "MinLongitude", "Западная граница региона, градусы",
                   &C::Bound<&R::minLongitude, f::kMinLongitude>, &C::SetBound<&R::minLongitude>);
        m.Property(4, "MaxLatitude", "Северная граница региона, градусы", &C::Bound<&R::maxLatitude, f::kMaxLatitude>,
                   &C::SetBound<&R::maxLatitude>);
        m.Property(5, "MaxLongitude", "Восточная граница региона, градусы",
                   &C::Bound<&R::maxLongitude, f::kMaxLongitude>, &C::SetBound<&R::maxLongitude>);
        m.Property(6, "EventTimeWindow", "Окно сбора данных о событии, с", &C::GetEventTimeWindow,
                   &C::SetEventTimeWindow);
        m.Property(7, "bNeedOutputDebug", "Отладочный вывод", &C::GetNeedOutputDebug, &C::SetNeedOutputDebug);
        m.Property(17, "PrecisionLatitude", "Точность определения широты, градусы", &C::Precision<0>,
                   &C::SetPrecision<0>);
        m.Property(18, "PrecisionLongitude", "Точность определения долготы, градусы", &C::Precision<1>,
                   &C::SetPrecision<1>);
        m.Property(19, "PrecisionDepth", "Точность определения глубины, км", &C::Precision<2>, &C::SetPrecision<2>);
        m.Property(20, "PrecisionT0", "Точность определения начала события, с", &C::Precision<3>, &C::SetPrecision<3>);
        m.Property(21, "ResidualThreshold", "Порог невязки, км", &C::Precision<4>, &C::SetPrecision<4>);
    }

    // Builds active_ at once, because getters and Debugging read it by offset, and opens both
    // output structures with their type and size. Later code only fills fields in them and closes
    // them, so they are reused for every send.
    CJOVSeismoRegionCtrl() {
        config_.Build(active_);
        schema::OpenStructure(result_, seismo::TypeWord(seismo::kRegionResultId), seismo::kRegionResultSize);
        schema::OpenStructure(diagnostic_, seismo::TypeWord(seismo::kRegionDiagnosticId),
                              seismo::kRegionDiagnosticSize);
    }

private:
    using R = seismo::RegionConfiguration;
    enum Pin { kData = 1, kRestart, kOutput };

    // --- Properties: while running the active structures, otherwise the settings ------------------------------

    QString GetShortName() const {
        // While running, the getter shows the name in force, so a name set during a run reads back
        // only after the next ApplyConfiguration.
        if (RunFlag()) return seismo::ReadShortNameText(active_, seismo::region_config::kShortName);
        return tv::DecodeCp1251(QByteArray::fromStdString(config_.shortName));
    }
    void SetShortName(const QString& name) {
        // CP1251 takes one byte per character, so the limit counts characters: 31 Cyrillic letters
        // fit and 32 do not.
        config_.SetShortName(tv::EncodeCp1251(name).toStdString());  // a name of 32 bytes or more is refused
        SetModifiedFlag();
    }
    template <seismo::LimitedParameter<double> R::*Field, std::size_t Offset>
    double Bound() const {
        return RunFlag() ? seismo::ReadField<double>(active_, Offset) : (config_.*Field).value;
    }
    template <seismo::LimitedParameter<double> R::*Field>
    void SetBound(double v) {
        (config_.*Field).Set(v);
        SetModifiedFlag();
    }
    float GetEventTimeWindow() const {
        return static_cast<float>(
            RunFlag() ? seismo::ReadField<std::uint32_t>(active_, seismo::region_config::kEventTimeWindow)
                      : config_.eventTimeWindow.value);
    }
    // Rounded down, then read as a signed number: a negative one becomes a large unsigned value.
    void SetEventTimeWindow(float v) {
        // The floor matters below zero, where plain truncation would give another number: 2.7
        // gives 2, but -0.5 gives -1, which reaches Set as 4294967295.
        const std::int32_t n = tv::TruncateToInt32(std::floor(static_cast<double>(v)));
        config_.eventTimeWindow.Set(static_cast<std::uint32_t>(n));
        SetModifiedFlag();
    }
    bool GetNeedOutputDebug() const {
        return (RunFlag() ? seismo::ReadField<std::uint32_t>(active_, seismo::region_config::kNeedOutputDebug)
                          : config_.needOutputDebug.value) != 0;
    }
    void SetNeedOutputDebug(bool on) {
        config_.needOutputDebug.Set(on ? 1 : 0);
        SetModifiedFlag();
    }
    template <std::size_t I>
    float Precision() const {
        // The search object holds these five values itself, both as set and as configured, so
        // neither config_ nor active_ is involved here.
        return RunFlag() ? search_.ConfiguredValue(I) : search_.Parameter(I).value;
    }
    template <std::size_t I>
    void SetPrecision(float v) {
        search_.Parameter(I).SetParameterValue(v);
        SetModifiedFlag();
    }

    // Reads active_ even when stopped, unlike GetNeedOutputDebug, so a changed switch starts to
    // count only once the configuration is applied.
    bool Debugging() const {
        return seismo::ReadField<std::uint32_t>(active_, seismo::region_config::kNeedOutputDebug) != 0;
    }

    // --- Creation ---------------------------------------------------------------------------------------------

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Регион УЛМАР"));
        AddPin(kData, QStringLiteral("Данные"),
               QStringLiteral("Входные данные от сейсмостанций для расчета гипоцентра"), 0, 1.0f / 3,
               jov::PinSide::Left, jov::PinType::IN_STRUCTURE, jov::kind::kStructure, true, false);
        AddPin(kRestart, QStringLiteral("Перезапуск"), QStringLiteral("Перезапуск компонента"), 0, 2.0f / 3,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kOutput, QStringLiteral("Данные"),
               QStringLiteral("Гипоцентр, время начала и магнитуда события и невязка расчета"), 1, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_STRUCTURE, jov::kind::kStructure, true, true);
        AddPropertyManagerPin();
        ApplyConfiguration();
        OpenLog();
    }

    void OpenLog() {
        // Being static, the schemas are compiled on the first call only and then shared by every
        // region component in the process.
        static const std::vector<std::vector<std::uint8_t>> compiled =
            seismo::CompileSchemas(seismo::RegionSchemaText());
        log_ = seismo::OpenComponentLog(*this, this, compiled);
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Makes the current settings the ones in force. When Build throws, the function returns before
    // the search configuration, its debug flag and the names in the output structures are touched.
    void ApplyConfiguration() {
        try {
            config_.Build(active_);
        } catch (const std::exception&) {
            return;
        }
        search_.WriteConfiguration();
        // Must follow Build, because Debugging reads the switch from active_.
        search_.debug = Debugging();
        // The name is copied here once, so Publish and SendZeroResult need not write it. Both
        // structures are written at the offset defined for the region result, so the diagnostic
        // layout has to keep its name at that same place.
        for (std::span<std::uint8_t> s : {std::span<std::uint8_t>(result_), std::span<std::uint8_t>(diagnostic_)})
            std::copy_n(active_.begin() + seismo::region_config::kShortName, seismo::kShortNameSize,
                        s.begin() + seismo::region_result::kShortName);
    }

    // The store is emptied on starting and on stopping alike, so that station results of one run
    // are not grouped with those of the next. Sets already in jobs_ are not removed.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) ApplyConfiguration();
        store_.Clear();
    }

    void RefreshData(const tv::Arrival& in) override {
        // A zero on the restart pin, or a signal while stopped, changes nothing here; the base
        // class gets the arrival in either case.
        if (in.pin == kRestart && RunFlag() && in.AsInt() != 0) {
            ApplyConfiguration();
            store_.Clear();
        }
        CJovBasicOle::RefreshData(in);
    }

    // --- Station results --------------------------------------------------------------------------------------

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kData) Receive(in);
        CJovBasicOle::RefreshDataU(in);
    }

    void Receive(const tv::TypedArrival& in) {
        namespace f = seismo::station_result;
        namespace c = seismo::region_config;
        const auto* block = in.value ? std::get_if<tv::Block>(&in.value->payload) : nullptr;
        if (block == nullptr) return;
        const auto s = block->Bytes();
        // The order counts: the structure is checked as a whole first, then its type word at
        // offset 4 and its size at offset 0, and only then are fields read at the offsets of a
        // station result.
        if (!schema::IsStructureValid(s) ||
            seismo::ReadField<std::uint32_t>(s, 4) != seismo::TypeWord(seismo::kStationResultId) ||
            seismo::ReadField<std::uint32_t>(s, 0) != seismo::kStationResultSize)
            return;
        const double lat = seismo::ReadField<double>(s, f::kLatitude),
                     lon = seismo::ReadField<double>(s, f::kLongitude);
        // The limits themselves belong to the region. The test is a negated "inside" rather than
        // an "outside" so that a NaN coordinate, for which each comparison is false, is dropped
        // too. The minimum must not exceed the maximum: with longitudes 170 and -170 no station
        // passes.
        if (!(seismo::ReadField<double>(active_, c::kMinLatitude) <= lat &&
              lat <= seismo::ReadField<double>(active_, c::kMaxLatitude) &&
              seismo::ReadField<double>(active_, c::kMinLongitude) <= lon &&
              lon <= seismo::ReadField<double>(active_, c::kMaxLongitude)))
            return;
        // A time stamp that cannot be one is dropped like any invalid structure.
        double date = 0;
        // The date is only printed below, yet the call stays outside the debug branch because its
        // exception is what rejects a bad time stamp.
        try {
            date = seismo::StructureDate(s);
        } catch (const jov::Exception&) {
            return;
        }
        if (Debugging()) {
            Debug(QStringLiteral("obtained data from station ") + seismo::ReadShortNameText(s, f::kShortName));
            Debug(QString::asprintf("station latitude  = %f", lat));
            Debug(QString::asprintf("station longitude = %f", lon));
            Debug(QString::asprintf("station altitude  = %f", seismo::ReadField<double>(s, f::kAltitude)));
            Debug(QString::asprintf("station distance  = %f", seismo::ReadField<float>(s, f::kDistance)));
            Debug(QStringLiteral("station Tp = ") + DateText(date));
        }
        // The size of the set decides what follows: none ends the matter, one or two lead to a
        // zero result, three or more to a search. If four stations report one event and the sets
        // grow from 1 to 4, the first two arrivals set the zero timer and the last two each queue
        // a search, so the event is located twice.
        auto set = store_.Gather(s, seismo::ReadField<std::uint32_t>(active_, c::kEventTimeWindow));
        if (set.empty()) return;
        if (set.size() < 3) {
            // A larger set arriving before this timer fires does not cancel it; only
            // SendZeroResult kills it.
            SetTimer(kZeroTimer, kTimerPeriod);
            return;
        }
        jobs_.push_back(std::move(set));
        SetTimer(kCalcTimer, kTimerPeriod);
    }

    static QString DateText(double date) { return jov::detectors::FormatDateTime(date, 0.01); }

    // --- Calculations -----------------------------------------------------------------------------------------

    void OnTimer(std::uint32_t id) override {
        if (id == kCalcTimer) {
            StartCalculation();
        } else if (id == kZeroTimer) {
            SendZeroResult();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    // Runs on each tick and starts at most one job. With jobs A and B queued, one tick starts A,
    // ticks during that search return at the flag, the first tick after it starts B, and the next
    // one finds the queue empty and kills the timer. B may still be running then: its completion
    // needs no timer, and the next set received arms it again.
    void StartCalculation() {
        if (jobs_.empty()) {
            KillTimer(kCalcTimer);
            return;
        }
        if (calculating_) return;
        // Raised before the job is posted and lowered only in its completion, so a tick in between
        // cannot start a second search on the same search_.
        calculating_ = true;
        std::vector<seismo::StructureBytes> set = std::move(jobs_.front());
        jobs_.pop_front();
        if (Debugging()) tv::DebugOutput(QStringLiteral("ULMAR: Region AfxBeginThread for Calc"));
        // A search that throws publishes nothing; the next job runs all the same.
        queue_.Post(
            Handle(),
            [this, set = std::move(set)](std::stop_token stop) {
                // Turning an exception into false lets the completion run as after any other
                // search and lower calculating_; otherwise later jobs could be held up.
                try {
                    return search_.Run(set, stop) == seismo::kDone;
                } catch (const std::exception& e) {
                    tv::DebugOutput(QStringLiteral("ULMAR: Region: search failed: ") + QString::fromUtf8(e.what()));
                    return false;
                }
            },
            [this](bool ok) {
                // Publishing comes before the flag is lowered, because Publish still reads search_
                // after its first send, and a new search would overwrite those results.
                if (ok) Publish();
                calculating_ = false;
            });
    }

    // Copies the outcome of the search into the region's own structures and sends the result
    // before the diagnostic, so receivers on the shared pin get them in that order.
    void Publish() {
        namespace r = seismo::findhypo_result;
        namespace o = seismo::region_result;
        const auto found = search_.ResultStructure();
        seismo::WriteField(std::span(result_), o::kLatitude, seismo::ReadField<double>(found, r::kLatitude));
        seismo::WriteField(std::span(result_), o::kLongitude, seismo::ReadField<double>(found, r::kLongitude));
        // The sign of the depth is dropped: a hypocentre found at -12.5 goes out as 12.5.
        seismo::WriteField(std::span(result_), o::kDepth, std::abs(seismo::ReadField<double>(found, r::kDepth)));
        seismo::WriteField(std::span(result_), o::kMagnitude, seismo::ReadField<float>(found, r::kMagnitude));
        // The 16 bytes of the time stamp are taken over unchanged, so the region result carries
        // the time given by the search.
        std::copy_n(found.begin() + seismo::kTimeStampOffset, 16, result_.begin() + seismo::kTimeStampOffset);
        SendStructure(result_);
        seismo::WriteField(
            std::span(diagnostic_), seismo::region_diagnostic::kResidual,
            seismo::ReadField<float>(search_.DiagnosticStructure(), seismo::findhypo_diagnostic::kResidual));
        SendStructure(diagnostic_);
    }

    void SendZeroResult() {
        namespace o = seismo::region_result;
        for (std::size_t offset : {o::kLatitude, o::kLongitude, o::kDepth})
            seismo::WriteField(std::span(result_), offset, 0.0);
        seismo::WriteField(std::span(result_), o::kMagnitude, 0.0f);
        if (!jobs_.empty() && !jobs_.back().empty())
            std::copy_n(jobs_.back().back().begin() + seismo::kTimeStampOffset, 16,
                        result_.begin() + seismo::kTimeStampOffset);
        SendStructure(result_);
        // Without this the timer would repeat the zero result every 100 ms.
        KillTimer(kZeroTimer);
    }

    // Closed, logged and sent; a log that fails stops nothing.
    void SendStructure(std::span<std::uint8_t> s) {
        // Closing comes after the last field is written and before logging, so the log and the
        // output pin get the same finished structure. Callers must therefore fill in all fields
        // first.
        schema::CloseStructure(s);
        const tv::TypedValue value = seismo::LoggedStructure(log_.get(), s);
        SendTypedValue(kOutput, HelpString(), &value);
    }

    R config_;
    // Read by byte offset through ReadField, so its layout has to agree with the offsets in
    // region_config.
    std::array<std::uint8_t, seismo::kRegionConfigSize> active_{};
    // Kept between sends: a field that a sender does not write still holds its previous value.
    std::array<std::uint8_t, seismo::kRegionResultSize> result_{};
    std::array<std::uint8_t, seismo::kRegionDiagnosticSize> diagnostic_{};
    seismo::RegionStationStore store_;
    // First in, first out: sets are searched in the order in which their last station result
    // arrived.
    std::deque<std::vector<seismo::StructureBytes>> jobs_;
    bool calculating_ = false;
    seismo::CFindHypo search_;
    std::unique_ptr<jov::logging::QueuedLog> log_;
    tv::WorkQueue queue_;  // last: the running search is stopped and joined before what it uses goes
};

JOV_COMPONENT(CJOVSeismoRegionCtrl, {.progId = "JOV.SeismoRegion.1",
                                     .name = "Регион УЛМАР",
                                     .group = jov::Group::Seismic,
                                     .icon = "◎",
                                     .help = "Регион сейсмической сети: собирает данные сейсмостанций об одном "
                                             "событии и по трём и более рассчитывает гипоцентр, время начала и "
                                             "магнитуду; результат и невязка в виде структур пишутся в журнал",
                                     .classId = "{FEC67AB3-F421-4A50-B5E7-278379EEBDBF}"})
