// The unipolar click detector: the station detector's check for one-sided clicks, run alone on three arrays that
// arrive on its pins. For each complete set of X, Y and Z it tells whether a click was found, passes the arrays on when
// one was, and writes the check's result and diagnostic into the structure log.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/detectors/common/seismo/component_log.h"
#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/false_checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

namespace seismo = jov::detectors::seismo;

// Sizes the buffer requested for each axis and also caps the copy in RefreshData2, so samples past
// this count are dropped.
constexpr std::size_t kCapacity = 500'000;
constexpr std::size_t kThresholdOffset = 40;  // thresholdRatio in the configuration structure

// The compiled schemas in the order they are registered: the check's result, its configuration, its diagnostic.
const std::vector<std::vector<std::uint8_t>>& Schemas() {
    // The schemas are compiled once, on the first call; later calls return a reference to the same
    // list.
    static const std::vector<std::vector<std::uint8_t>> compiled = [] {
        std::vector<std::vector<std::uint8_t>> all;
        auto detector = seismo::CompileSchemas(seismo::DetectorSchemaText());
        if (!detector.empty()) all.push_back(std::move(detector.front()));  // the result comes first there
        for (auto& s : seismo::CompileSchemas(seismo::ClickCheckSchemaText()))
            all.push_back(std::move(s));
        return all;
    }();
    return compiled;
}

}  // namespace

// RefreshData2 copies each arriving axis into its own buffer and sets a bit in mask_. When all
// three bits are set it runs Check, which feeds the buffers to check_, sends the event and perhaps
// the arrays, then writes to the log. The threshold lives in check_, not in a field here.
class CJovUnipolarClickCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovUnipolarClickCtrl>& m) {
        using C = CJovUnipolarClickCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Состояние работы", &C::GetActivate, &C::SetActivate);
        m.Property(2, "ThresholdRatio", "Пороговое значение отношения", &C::GetThresholdRatio, &C::SetThresholdRatio);
    }

    // GetThresholdRatio reads the configuration structure, so the structure is filled here before
    // anyone can ask for the property.
    CJovUnipolarClickCtrl() { check_.WriteConfiguration(); }

private:
    // X, Y, Z and their outputs must stay consecutive and in the same order: OnCreate,
    // RefreshData2 and Check reach them by adding an axis index of 0 to 2 to kX or kXOut.
    enum Pin { kEnable = 1, kX, kY, kZ, kEvent, kXOut, kYOut, kZOut };

    // --- Properties -------------------------------------------------------------------------------------------

    tv::VBool GetActivate() const { return tv::VBool(enabled_); }
    void SetActivate(tv::VBool on) { enabled_ = static_cast<bool>(on); }
    float GetThresholdRatio() const {
        float v = 0;
        const auto config = check_.ConfigStructure();
        // The structure is raw bytes, so the float is copied out rather than read through a cast
        // pointer, which would break aliasing and alignment rules.
        std::memcpy(&v, config.data() + kThresholdOffset, sizeof v);
        return v;
    }
    void SetThresholdRatio(float v) {
        // The parameter is set first and the structure rewritten after it; without the second step
        // the getter would still return the old ratio.
        check_.Parameter(seismo::CEliminateUnipolarClicks_2::kThresholdRatio).SetParameterValue(v);
        check_.WriteConfiguration();
        SetModifiedFlag();
    }

    // --- Creation and persistence -----------------------------------------------------------------------------

    void OnCreate() override {
        const QString title = QStringLiteral("Детектор однополярных щелчков");
        SetNumberedCaption(title);
        SetBorderFlags(1, 1, 0, 1);
        ApplyStandardSize(75, 84, 0, 0, true);
        using T = jov::PinType;
        const auto left = jov::PinSide::Left, right = jov::PinSide::Right;
        AddPin(kEnable, QStringLiteral("Вкл/Выкл"), QStringLiteral("Состояние работы"), 0, 0.2f, left, T::IN_BOOL,
               jov::kind::kInteger, true, false);
        const std::array<const char*, 3> names = {"{ X }", "{ Y }", "{ Z }"};
        const std::array<const char*, 3> texts = {"Данные оси X", "Данные оси Y", "Данные оси Z"};
        for (int i = 0; i < 3; ++i)
            AddPin(kX + i, QString::fromUtf8(names[i]), QString::fromUtf8(texts[i]), 0, 0.4f + 0.2f * i, left,
                   T::IN_PARRAY, jov::kind::kFloatArray, true, false);
        AddPin(kEvent, QStringLiteral("Событие"), QStringLiteral("Сигнал срабатывания алгоритма"), 1, 0.2f, right,
               T::OUT_BOOL, jov::kind::kInteger, true, true);
        for (int i = 0; i < 3; ++i)
            AddPin(kXOut + i, QString::fromUtf8(names[i]), QString::fromUtf8(texts[i]), 1, 0.4f + 0.2f * i, right,
                   T::OUT_PARRAY, jov::kind::kFloatArray, true, true);
        AddPropertyManagerPin();
        for (auto& axis : axes_) {
            jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, static_cast<std::int32_t>(kCapacity),
                                   axis.buffer);
            // A view of another element type is dropped, because the rest of the class reads and
            // writes these buffers as floats.
            if (axis.buffer.Kind() != tv::ElementKind::Float) axis.buffer = {};
        }
        OpenLog();
    }

    void OpenLog() { log_ = seismo::OpenComponentLog(*this, this, Schemas()); }

    // Only the common properties are exchanged; the host keeps the threshold and the switch by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
    }

    // --- Inputs -----------------------------------------------------------------------------------------------

    void RefreshData(const tv::Arrival& in) override {
        // Exactly 1 switches the check on, and any other value switches it off. The pin is ignored
        // while RunFlag is false.
        if (in.pin == kEnable && RunFlag()) enabled_ = in.AsInt() == 1;
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin >= kX && in.pin <= kZ && RunFlag() && enabled_) {
            const auto k = static_cast<std::size_t>(in.pin - kX);
            Axis& axis = axes_[k];
            const std::span<const float> values = in.array.Floats();
            // The announced count is not taken on its own: a negative one becomes 0, and it is
            // limited by the values present and by kCapacity. A count of 600000 with as many
            // values gives 500000, and a count of 800 with 750 values gives 750.
            const std::size_t count =
                std::min({static_cast<std::size_t>(std::max(in.count, 0)), values.size(), kCapacity});
            if (!axis.buffer.IsNull()) {
                const auto target = axis.buffer.WritableFloats();
                axis.count = std::min(count, target.size());
                std::copy_n(values.begin(), axis.count, target.begin());
                // A repeated axis overwrites its earlier samples and leaves the mask as it was.
                // Arrivals X, X, Y, Z take it through 001, 001, 011, 111, and the check sees the
                // second X.
                mask_ |= 1u << k;
            }
            if (mask_ == 0b111) {
                // Cleared before the check, so the next set starts empty even when Check returns
                // early.
                mask_ = 0;
                Check();
            }
        }
        // Only the report of the array: the base does nothing else with it.
        if (ReportFlag()) CJovBasicOle::RefreshData2(in);
    }

    void Check() {
        // The check gets one length for all axes, so the shortest decides: counts of 1000, 1000
        // and 998 give 998.
        const std::size_t n = std::min({axes_[0].count, axes_[1].count, axes_[2].count});
        const auto data = [&](std::size_t k) { return axes_[k].buffer.Floats().data(); };
        // Any status but kDone ends the set here, with no event sent and nothing logged.
        if (check_.Calculate(data(0), data(1), data(2), static_cast<std::uint32_t>(n)) != seismo::kDone) return;
        if (check_.Result() == 0) {
            // The event is sent as 0 too, so every completed calculation updates the pin.
            SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        } else {
            SendValue(kEvent, HelpString(), 1, jov::kind::kInteger);
            // The arrays follow the event, each with its own count rather than the common length
            // used for the check.
            for (std::size_t k = 0; k < 3; ++k)
                SendArray(kXOut + static_cast<int>(k), HelpString(), axes_[k].buffer,
                          static_cast<std::int32_t>(axes_[k].count), jov::kind::kFloatArray);
        }
        // The log is optional; the pins have been served by this point.
        if (log_ == nullptr) return;
        log_->Write(check_.ResultStructure());
        log_->Write(check_.DiagnosticStructure());
    }

    // Only the first count elements of buffer belong to the latest arrival; anything beyond them
    // is left over from earlier, longer ones.
    struct Axis {
        tv::ArrayView buffer;
        std::size_t count = 0;
    };

    seismo::CEliminateUnipolarClicks_2 check_{seismo::ClickVariant::kAlone};
    bool enabled_ = false;
    std::array<Axis, 3> axes_;
    std::uint32_t mask_ = 0;
    std::unique_ptr<jov::logging::QueuedLog> log_;  // last: what it still writes is copied
};

JOV_COMPONENT(CJovUnipolarClickCtrl, {.progId = "JOV.UnipolarClick.1",
                                      .name = "Детектор однополярных щелчков",
                                      .group = jov::Group::Seismic,
                                      .icon = "⌇",
                                      .help = "Проверка трёх массивов осей X, Y и Z на однополярные щелчки: сигнал "
                                              "срабатывания и массивы при найденном щелчке, результат и диагностика "
                                              "проверки в журнале структур"})
