// Harmonic distortion: one channel into the harmonic-distortion unit program, which sends back the RMS of the
// harmonics and the harmonic coefficient, and publishes the distortion as a server channel of its own; that channel
// goes out as a channel reference. The unit has no switch: the on/off input only gates the outputs.
#include "components/analysis/common/analysis_control.h"
#include "suite/clients/distortion_unit.h"

#include <algorithm>

namespace an = jov::analysis;
namespace dist = tv::units::distortion;

namespace {

const an::AnalysisKind kKind{.caption = "Анализ нелинейных искажений",
                             .unitName = dist::kProgramName,
                             .resultFile = "harmonic_distortion.dtu",
                             .recordTextIndex = dist::kResultFile,
                             // Two values make a block; the third place shows a block that is too long.
                             .readArea = 3,
                             .serverControl = true,
                             .pollFirstWhenEmpty = true,
                             .queue = 10};

constexpr std::uint32_t kChannelTimer = 1;
constexpr tv::Clock::Ms kChannelDelay = 500;

}  // namespace

// The unit's parameter block: the client, then the settings in their fixed order.
class DistortionBlock final : public an::AnalysisUnit {
public:
    float averaging = 0.0f;
    std::int32_t channel = 0;
    QString channelName;
    std::int32_t scale = 0;
    std::int32_t range = 0;

    void WriteAll() {
        if (!Writable()) return;
        SetParam(dist::kChannel, channel);
        SetParam(dist::kScale, scale);
        SetParam(dist::kRange, range);
        SetParam(dist::kAveraging, averaging);
    }
};

class CJovHarmDistCtrl final : public an::CAnalysisCtrl {
public:
    static void Describe(tv::Members<CJovHarmDistCtrl>& m) {
        using C = CJovHarmDistCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "AverageTime", "Время усреднения, с", &C::GetAverageTime, &C::SetAverageTime);
        m.Property(2, "FreqRange", "Диапазон частот анализа, Гц", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(3, "CalcType", "Шкала результатов: линейная (%) или логарифмическая (дБ)", &C::GetCalcType,
                   &C::SetCalcType);
        m.Property(4, "FileName", "Имя файла результатов", &C::GetFileName, &C::SetFileName);
    }

    CJovHarmDistCtrl() : CAnalysisCtrl(kKind, block_, kRecord) {}

    float GetAverageTime() const { return block_.averaging; }
    void SetAverageTime(float v) { Change(block_.averaging, v, dist::kAveraging); }
    QString GetFreqRange() {
        const QStringList texts = FrequencyRanges(false);
        if (block_.range < 0 || block_.range >= texts.size())
            throw tv::DispatchError("the frequency range index lies outside the list");
        return texts[block_.range];
    }
    void SetFreqRange(QString text) {
        const auto at = FrequencyRanges(false).indexOf(text);
        Change(block_.range, at >= 0 ? at : 0, dist::kRange);
    }
    QString GetCalcType() const {
        return block_.scale == 0 ? QStringLiteral("Linear") : QStringLiteral("Logarithmic (dB)");
    }
    void SetCalcType(QString text) { Change(block_.scale, text == u"Linear" ? 0 : 1, dist::kScale); }

private:
    enum Pin { kChannelPin = 1, kOnOff, kHarmonics, kCoefficient, kDistortionChannel, kRecord };

    void AddPins() override {
        AddPin(an::IntegerInput(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Измерителный канал", 0.25f));
        AddPin(an::IntegerInput(kOnOff, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение анализа нелинейных искажений",
                                0.5f, true));
        AddPin(an::FloatOutput(kHarmonics, "Знач (Hn)", "Выходные значения гармоники", 0.25f));
        AddPin(an::FloatOutput(kCoefficient, "Знач (\u0421n)", "Выходные значения коэффициента гармоники", 0.5f));
        AddPin(jov::Output(kDistortionChannel, jov::PinType::OUT_POLYSIGNAL, "Канал", "Канал нелинейных искажений")
                   .At(1, 0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPin(an::IntegerInput(kRecord, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.75f));
        AddPropertyManagerPin();
    }

    void WriteAll() override { block_.WriteAll(); }
    // A position that names no channel of the list (the count or beyond) becomes the first.
    void BeforeBlock() override {
        if (block_.channel < 0 || static_cast<std::size_t>(block_.channel) >= Channels().size()) block_.channel = 0;
    }
    void AfterBlock() override {
        SetTimer(kChannelTimer, kChannelDelay);
        if (!OnOffLinked()) gate_ = 1;
    }

    bool OnOffLinked() const {
        return std::ranges::any_of(Links(), [](const jov::LinkRecord& l) { return l.ownPin == kOnOff && l.IsLive(); });
    }

    // The distortion channel that the unit publishes for the analysed one goes out by its id, the previous id
    // standing while the server has no such channel yet.
    void OnTimer(std::uint32_t id) override {
        if (id == kChannelTimer) {
            KillTimer(kChannelTimer);
            if (block_.channelName.isEmpty() && !Channels().empty()) block_.channelName = Channels().front().name;
            const QString name = QString::fromUtf8(dist::kChannelPrefix) + block_.channelName;
            for (const jov::ChannelRecord& c : Channels())
                if (c.name == name) distortionId_ = c.id;
            SendValue(kDistortionChannel, name + u';', distortionId_, jov::kind::kInteger);
        }
        CAnalysisCtrl::OnTimer(id);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Канал"), block_.channel, 0);
            px.Exchange(QStringLiteral("Усреднение"), block_.averaging, 1.0f);
            px.Exchange(QStringLiteral("Имя канала"), block_.channelName, QString());
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin:
                ChannelInput(in, block_.channel, &block_.channelName, dist::kChannel);
                if (RunFlag()) SetTimer(kChannelTimer, kChannelDelay);
                break;
            case kOnOff:
                gate_ = FlagOf(in);
                break;
            default:
                break;
        }
        CAnalysisCtrl::RefreshData(in);
    }

    // Exactly two values make a result; a shorter or longer block is dropped.
    void OnResultReady() override {
        const auto block = ReadBlock();
        if (!block || gate_ == 0 || !block_.Writable() || block->size() != 2) return;
        SendValue(kHarmonics, HelpString(), (*block)[0]);
        if (Alive()) SendValue(kCoefficient, HelpString(), (*block)[1]);
    }

    DistortionBlock block_;
    std::int32_t gate_ = 0;
    std::int32_t distortionId_ = 0;
};

JOV_COMPONENT(CJovHarmDistCtrl, {.progId = "JOV.HarmDist.1",
                                 .name = "Анализ нелинейных искажений",
                                 .group = jov::Group::Analysis,
                                 .icon = "Kг",
                                 .help = "Среднеквадратичное значение высших гармоник канала и коэффициент гармоник, "
                                         "а также канал нелинейных искажений на сервере"})
