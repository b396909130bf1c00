// The bearing field: correlation functions of sensor pairs arrive one by one, each is spread over a 256 × 256 grid
// of the zone by the difference of every cell's distances to the pair's two sensors, and the sum of all pairs'
// fields goes out as one array. The sensors and the pairs are set on the component's settings sheet.
#include "base/component.h"
#include "components/detectors/JovPeling/peling_sheet.h"
#include "components/detectors/common/seismo/bearing_field.h"

#include <algorithm>

namespace seismo = jov::detectors::seismo;

namespace {

// The sum field and the zero field are the library's, shared by its instances as the stored schemes expect: the sum
// is filled and sent within one call.
const tv::ArrayView& SumField() {
    static const tv::ArrayView field = tv::ArrayView::NewFloats(seismo::kFieldCells);
    return field;
}
const tv::ArrayView& ZeroField() {
    static const tv::ArrayView field = tv::ArrayView::NewFloats(seismo::kFieldCells);
    return field;
}

constexpr std::int32_t kMaxInput = jov::kArrayCapacity;
constexpr std::size_t kReservedPairs = 100;

}  // namespace

class CJovPelingCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovPelingCtrl>& m) {
        using C = CJovPelingCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Coordinates", "Зона (X1 Y1 X2 Y2) и датчики (x y вкл), через табуляцию", &C::GetCoordinates,
                   &C::SetCoordinates);
        m.Property(2, "SensorPairs", "Корреляционные пары: № пары, датчик i, датчик j", &C::GetSensorPairs,
                   &C::SetSensorPairs);
    }

    // The sensors are placed here rather than at window creation, so that those a project gives before creation
    // are kept.
    CJovPelingCtrl() {
        seismo::PlaceDefaultSensors(settings_.zone);
        pairs_.reserve(kReservedPairs);
    }

    QString GetCoordinates() const { return seismo::CoordinatesText(settings_.zone); }
    void SetCoordinates(const QString& text) {
        seismo::ReadCoordinatesText(settings_.zone, text);
        SetModifiedFlag();
    }
    QString GetSensorPairs() const { return seismo::PairListText(pairs_); }
    void SetSensorPairs(const QString& text) {
        settings_.pairs.text = text;
        const bool complete = RebuildPairs();
        SetModifiedFlag();
        if (!complete) throw tv::DispatchError("a pair row has fewer than three cells");
    }

private:
    enum Pin { kCorrelation = 1, kReset, kSettings, kField };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Пеленг"));
        AddPin(jov::Input(kCorrelation, jov::PinType::IN_PARRAY, "Corr_i",
                          "    Массив входных значений корреляционной функции")
                   .Kind(jov::kind::kFloatArray)
                   .At(0, 0.25f)
                   .Flags(true, false));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "    Обнулить массив выходной функции F(x,y)")
                   .Kind(jov::kind::kInteger)
                   .At(0, 0.5f)
                   .Flags(false, false));
        AddPin(
            jov::Input(kSettings, jov::PinType::IN_BOOL, "Настройки", "    Настройка координат расположения датчиков")
                .Kind(jov::kind::kInteger)
                .At(0, 0.75f)
                .Flags(false, false));
        AddPin(jov::Output(kField, jov::PinType::OUT_PARRAY, "F(X,Y)", "    Двумерный массив выходных значений")
                   .Kind(jov::kind::kFloatArray)
                   .At(1, 0.5f)
                   .Flags(true, true));
        AddPropertyManagerPin();
        std::ranges::fill(SumField().WritableFloats(), 0.0f);
        std::ranges::fill(ZeroField().WritableFloats(), 0.0f);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            seismo::ZoneLayout& zone = settings_.zone;
            px.Exchange(QStringLiteral("Общее количество датчиков"), zone.sensorCount, 4);
            px.Exchange(QStringLiteral("X1"), zone.x1, 0.0f);
            px.Exchange(QStringLiteral("Y1"), zone.y1, 0.0f);
            px.Exchange(QStringLiteral("X2"), zone.x2, 100.0f);
            px.Exchange(QStringLiteral("Y2"), zone.y2, 100.0f);
            // Every sensor is stored under the names of the zone's first corner; the stream keeps their order.
            for (seismo::SensorPlace& sensor : zone.sensors) {
                px.Exchange(QStringLiteral("X1"), sensor.x);
                px.Exchange(QStringLiteral("Y1"), sensor.y);
                px.Exchange(QStringLiteral("ena"), sensor.enabled);
            }
            px.Exchange(QStringLiteral("Взаимные пары"), settings_.pairs.text, QString());
            px.Exchange(QStringLiteral("Время усреднения"), settings_.averaging, 50);
            px.Exchange(QStringLiteral("Время усреднения с коррелятора"), settings_.correlatorAveraging, 5);
            px.Exchange(QStringLiteral("Частота с коррелятора"), settings_.correlatorFrequency, 1000.0f);
            if (LoadedVersion() > 0x10000)
                px.Exchange(QStringLiteral("Скорость распространения волны"), settings_.waveSpeed, 1000.0f);
            else if (px.IsLoading())
                settings_.waveSpeed = 1000;
            // A row of fewer than three cells keeps the pairs before it; the rest of the project still opens.
            if (px.IsLoading()) RebuildPairs();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Only while running; arrays are not reported to the host, so the base operation is not called.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kCorrelation || !RunFlag() || in.array.IsNull()) return;
        const std::int32_t index = seismo::PairNumberOfLabel(in.label) - 1;
        if (index < 0 || index >= std::ssize(pairs_)) return;
        // A count beyond the sender's buffer names elements that do not exist; only those that do are used.
        const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(
            std::min<std::int64_t>(in.count, static_cast<std::int64_t>(in.array.Count())), 0, kMaxInput));
        input_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            input_[i] = in.array.FloatAt(i);
        seismo::PairRecord& pair = pairs_[static_cast<std::size_t>(index)];
        seismo::ComputePairField(settings_.zone, seismo::SensorNumberOfName(pair.sensorI),
                                 seismo::SensorNumberOfName(pair.sensorJ), input_, pair.field);
        seismo::SumPairFields(pairs_, SumField().WritableFloats());
        SendArray(kField, QStringLiteral("XY"), SumField(), seismo::kFieldCells, jov::kind::kInteger);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kReset && in.AsInt() == 1) Reset();
        if (in.pin == kSettings && in.AsInt() == 1) {
            ShowSettings();
            SendValue(kSettings, QStringLiteral("setStatus"), 0, jov::kind::kInteger);
        }
        CJovBasicOle::RefreshData(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowSettings();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void Reset() {
        for (seismo::PairRecord& pair : pairs_)
            std::ranges::fill(pair.field, 0.0f);
        SendArray(kField, QStringLiteral("XY"), ZeroField(), seismo::kFieldCells, jov::kind::kInteger);
        SendValue(kReset, QStringLiteral("setStatus"), 0, jov::kind::kInteger);
    }

    void ShowSettings() {
        jov::detectors::EditPelingSettings(settings_, settings_.zone, Handle(),
                                           [this](const jov::detectors::PelingApply& a) { Apply(a); });
    }

    // What Apply or OK on the sheet gives: the zone with the count as it was, the pairs with their settings.
    void Apply(const jov::detectors::PelingApply& a) {
        if (a.zone) {
            const std::int32_t count = settings_.zone.sensorCount;
            settings_.zone = a.settings.zone;
            settings_.zone.sensorCount = count;
        }
        if (a.pairs) {
            settings_.pairs = a.settings.pairs;
            settings_.averaging = a.settings.averaging;
            settings_.correlatorAveraging = a.settings.correlatorAveraging;
            settings_.correlatorFrequency = a.settings.correlatorFrequency;
            settings_.waveSpeed = a.settings.waveSpeed;
            RebuildPairs();
        }
        SetModifiedFlag();
    }

    // The pair list anew from the pair table text, its fields at zero; false when a row stopped the reading.
    bool RebuildPairs() {
        bool complete = true;
        pairs_ = seismo::ReadPairTable(settings_.pairs.text, &complete);
        pairs_.reserve(kReservedPairs);
        return complete;
    }

    jov::detectors::PelingSettings settings_;
    std::vector<seismo::PairRecord> pairs_;
    std::vector<float> input_;
};

JOV_COMPONENT(CJovPelingCtrl, {.progId = "JOV.PelingCtrl.1",
                               .name = "Пеленг",
                               .group = jov::Group::Seismic,
                               .icon = "∡",
                               .help = "Складывает взаимные корреляционные функции пар датчиков в двумерное поле "
                                       "F(X,Y) над зоной, показывающее положение источника"})
