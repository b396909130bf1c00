// Thermocouple thermometer (JOV_7020, JOV_7120): the first module of its model on converters of that model, found
// by reading each candidate's structures. Its properties are authoritative: what the module holds goes to the
// applied copies, and a property that differs is written to the module. One worker searches every 500 ms and writes
// changes every 20 ms, each read or write a whole step of it, so none of them meets another on the lists; a second
// sends the temperature and the identity texts every 100 ms, whatever the first waits for.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/sensors/common/description.h"
#include "components/sensors/common/serial_text.h"
#include "platform/files/numbers.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <QDateTime>

#include <array>
#include <atomic>
#include <mutex>

namespace sensors = jov::sensors;

namespace {
constexpr std::uint32_t kConfig = 317, kCalibration = 186;
constexpr std::array<const char*, 16> kTypes{"Напряжение", "Резистор", "КХС",   "Тип R", "Тип S", "Тип B",
                                             "Тип J",      "Тип T",    "Тип E", "Тип K", "Тип N", "Тип A1",
                                             "Тип A2",     "Тип A3",   "Тип L", "Тип M"};
}  // namespace

class CJOV7020Ctrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7020Ctrl>& m) {
        using C = CJOV7020Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type",
                   "Тип входа: Напряжение; Резистор; КХС; Тип R; Тип S; Тип B; Тип J; Тип T; Тип E; Тип K; Тип N; "
                   "Тип A1; Тип A2; Тип A3; Тип L; Тип M;",
                   &C::GetType, &C::SetType);
        m.Property(2, "Freq", "Частота измерения: 1 Гц; 4 Гц;", &C::GetFreq, &C::SetFreq).Alias("freq");
        m.Property(3, "Calibr ADC", "Калибровочная поправка АЦП", &C::GetValue<kCalibr>, &C::SetValue<kCalibr>)
            .Alias("calibrADC");
        m.Property(4, "Offset ADC", "Смещение АЦП", &C::GetValue<kOffset>, &C::SetValue<kOffset>).Alias("offsetADC");
        m.Property(5, "Current value", "Последняя измеренная температура", &C::GetCurrent, &C::SetCurrent)
            .Alias("channelVal");
        m.Property(6, "SensorType", "Модель: JOV_7020; JOV_7120;", &C::GetSensorType, &C::SetSensorType)
            .Alias("sensorType");
    }

    QString GetType() const {
        const std::int32_t code = static_cast<std::int32_t>(requested_[kType].load());
        return QString::fromUtf8(kTypes[code >= 1 && code <= 15 ? static_cast<std::size_t>(code) : 0]);
    }
    void SetType(QString text) {
        std::int32_t code = 0;
        for (std::size_t i = 0; i < kTypes.size(); ++i)
            if (text == QString::fromUtf8(kTypes[i])) code = static_cast<std::int32_t>(i);
        requested_[kType] = static_cast<std::uint32_t>(code);
        SetModifiedFlag();
    }
    QString GetFreq() const {
        return tv::TruncateToInt32(Float(kFreq)) == 4 ? QStringLiteral("4 Гц") : QStringLiteral("1 Гц");
    }
    void SetFreq(QString text) { SetValue<kFreq>(text == u"4 Гц" ? 4.0f : 1.0f); }
    template <std::size_t K>
    float GetValue() const {
        return Float(K);
    }
    template <std::size_t K>
    void SetValue(float v) {
        requested_[K] = std::bit_cast<std::uint32_t>(v);
        SetModifiedFlag();
    }
    float GetCurrent() const { return current_; }
    void SetCurrent(float v) {
        current_ = v;
        SetModifiedFlag();
    }
    QString GetSensorType() const { return model_ == 5 ? QStringLiteral("JOV_7120") : QStringLiteral("JOV_7020"); }
    void SetSensorType(QString text) {
        const std::int32_t code = text == u"JOV_7120" ? 5 : 10;
        if (model_.exchange(code) != code) found_ = false;
        SetModifiedFlag();
    }

private:
    enum Field : std::size_t { kType, kFreq, kCalibr, kOffset, kFieldCount };
    enum Pin { kTypeIn = 1, kFreqIn, kCalibrIn, kOffsetIn, kValue, kName, kSerial, kSoftware, kHardware, kNode };
    static constexpr int kServerControlId = 1000;
    static constexpr int kSearchEvery = 25, kValueEvery = 5;
    static constexpr auto kPassMs = std::chrono::milliseconds(20);
    struct Texts {
        std::array<QString, 4> lines;
        std::int32_t node = 0;
    };

    float Float(std::size_t k) const { return std::bit_cast<float>(requested_[k].load()); }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Термометр термопары"));
        struct PinText {
            const char *name, *description;
        };
        static constexpr std::array<PinText, 4> kInputs{{{"Тип терм.", "Тип термопары"},
                                                         {"Частота", "Частота"},
                                                         {"Калибр. АЦП", "Калибровочная поправка АЦП"},
                                                         {"Смещ. АЦП", "Смещение АЦП"}}};
        for (std::size_t i = 0; i < kInputs.size(); ++i)
            AddPin(static_cast<std::int32_t>(i + 1), QString::fromUtf8(kInputs[i].name),
                   QString::fromUtf8(kInputs[i].description), 0, 0.2f * static_cast<float>(i + 1), jov::PinSide::Left,
                   jov::PinType::IN_SIGNAL, i == 0 ? jov::kind::kInteger : jov::kind::kFloat, false, false);
        AddPin(kValue, QStringLiteral("Темп."), QStringLiteral("Температура"), 1, 1.0f / 7, jov::PinSide::Right,
               jov::PinType::OUT_SIGNAL, jov::kind::kFloat, false, false);
        static constexpr std::array<PinText, 4> kOutputs{{{"Название", "Название"},
                                                          {"Сер. номер", "Серийный номер"},
                                                          {"Дата ПО", "Дата программы"},
                                                          {"Дата АО", "Дата железа"}}};
        for (std::size_t i = 0; i < kOutputs.size(); ++i)
            AddPin(kName + static_cast<std::int32_t>(i), QString::fromUtf8(kOutputs[i].name),
                   QString::fromUtf8(kOutputs[i].description), 1, static_cast<float>(i + 2) / 7, jov::PinSide::Right,
                   jov::PinType::OUT_STRING, jov::kind::kText, false, false);
        AddPin(kNode, QStringLiteral("Нода"), QStringLiteral("Нода"), 1, 6.0f / 7, jov::PinSide::Right,
               jov::PinType::OUT_SIGNAL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        const tv::WindowHandle own = Handle();
        worker_.Start([this](std::stop_token stop) { Run(stop); });
        values_.Start([this, own](std::stop_token stop) { RunValues(stop, own); });
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        worker_.Stop();
        values_.Stop();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kTypeIn) requested_[kType] = in.bits;
        if (in.pin >= kFreqIn && in.pin <= kOffsetIn) requested_[static_cast<std::size_t>(in.pin - 1)] = in.bits;
        CJovBasicOle::RefreshData(in);
    }

    bool HasInterface() const {
        for (std::size_t r = 0; r < sensors::kInterfaceCount; ++r)
            if (static_cast<std::uint32_t>(sensors::BoardSerial(view_, r)) != 0) return true;
        return false;
    }

    // The structures go to the applied copies and the texts.
    void Show() {
        if (const sensors::StructureRecord* config = description_.Find(kConfig)) {
            applied_[kType] = config->Get<std::uint32_t>(0);
            applied_[kFreq] = config->Get<std::uint32_t>(4);
        }
        if (const sensors::StructureRecord* calibration = description_.Find(kCalibration)) {
            applied_[kCalibr] = calibration->Get<std::uint32_t>(12);
            applied_[kOffset] = calibration->Get<std::uint32_t>(16);
        }
        std::lock_guard lock(textsMutex_);
        if (const sensors::StructureRecord* channel = description_.Find(sensors::kChannelStructure))
            texts_.lines[0] = channel->Text(sensors::kChannelNameOffset, sensors::kNameField);
        if (const sensors::StructureRecord* node = description_.Find(sensors::kNodeStructure)) {
            texts_.lines[1] = sensors::SerialText(node->Get<std::uint64_t>(4));
            const auto date = [](std::uint32_t t) {
                return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            };
            texts_.lines[2] = date(node->Get<std::uint32_t>(12));
            texts_.lines[3] = date(node->Get<std::uint32_t>(16));
            texts_.node = node->Get<std::int32_t>(20);
        }
    }

    // The first candidate of the model: a type-6 channel on a converter of that model whose node structure names the
    // model code. A read that gets no answer ends the search until the next one.
    bool FindModule(std::stop_token stop) {
        const std::int32_t n = server_.GetChannelCount();
        const std::int32_t model = searched_;
        const QString converter = model == 10 ? QStringLiteral("jov7070") : QStringLiteral("jov7174");
        std::int32_t ordinal = -1;
        for (std::int32_t i = 0; i < n; ++i) {
            if (!server_.GetChannelNameAt(i).contains(converter) || server_.GetChannelType(i) != 6) continue;
            ++ordinal;
            sensors::DeviceDescription d;
            const sensors::ExchangeResult result = sensors::ReadDevice(
                view_, [ordinal] { return ordinal; }, stop, d);
            if (result != sensors::ExchangeResult::Answered) return false;
            if (d.node0 != model) continue;
            description_ = std::move(d);
            std::int32_t id = 0;
            channelId_ = server_.GetChannelId(i, id) == 0 ? id : 0;
            channel_ = i;
            ordinal_ = ordinal;
            Show();
            return true;
        }
        return false;
    }

    void Search(std::stop_token stop) {
        if (!HasInterface()) {
            found_ = false;
            return;
        }
        const std::int32_t count = server_.GetChannelCount();
        if (!found_ || count != lastCount_) {
            searched_ = model_;
            found_ = FindModule(stop) && searched_ == model_;
        }
        lastCount_ = count;
    }

    // Every property that differs from the module is written; the copies follow once the server answered.
    void Apply(std::stop_token stop) {
        // A model chosen while the search was under way makes that search's module no longer this one.
        if (searched_ != model_) found_ = false;
        if (!found_) return;
        std::array<std::uint32_t, kFieldCount> wanted{};
        bool any = false;
        for (std::size_t k = 0; k < kFieldCount; ++k) {
            wanted[k] = requested_[k];
            const auto asNumber = [k](std::uint32_t bits) {
                return k == kType ? static_cast<float>(static_cast<std::int32_t>(bits)) : std::bit_cast<float>(bits);
            };
            any = any || sensors::BeyondNetworkTolerance(asNumber(applied_[k]), asNumber(wanted[k]));
        }
        if (!any) return;
        sensors::StructureRecord* config = description_.Find(kConfig);
        sensors::StructureRecord* calibration = description_.Find(kCalibration);
        if (config != nullptr) {
            config->Put(0, wanted[kType]);
            config->Put(4, wanted[kFreq]);
        }
        if (calibration != nullptr) {
            calibration->Put(12, wanted[kCalibr]);
            calibration->Put(16, wanted[kOffset]);
        }
        sensors::DeviceDescription answer;
        if (sensors::WriteDescription(view_, description_, ordinal_, description_.serverWord, stop, &answer) !=
                sensors::ExchangeResult::Answered ||
            answer.ordinal != ordinal_) {
            found_ = false;  // searched and read again at the next search
            return;
        }
        description_ = std::move(answer);
        Show();
        // The copies hold what was sent, whatever the answer holds, so a value the module does not take is not
        // written again on every pass.
        applied_ = wanted;
    }

    void SendValues(tv::WindowHandle own) {
        std::optional<float> value;
        Texts texts;
        if (found_) {
            const std::int32_t channel = channel_;
            const tv::ArrayView sample = tv::ArrayView::NewFloats(1);
            // The module's place in the server's list holds another channel once its own or one before it goes:
            // until the next search notices, that channel's value is no temperature of the module's.
            std::int32_t id = 0;
            if (server_.GetChannelId(channel, id) == 0 && id == channelId_ &&
                server_.GetData(channel, 0, server_.GetChannelTime(channel), 1, sample) == 0)
                value = sample.Floats()[0];
        }
        {
            std::lock_guard lock(textsMutex_);
            if (!found_)
                texts_ =
                    Texts{{QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")}};
            texts = texts_;
        }
        tv::PostTask(own, [this, value, texts] {
            if (value) {
                current_ = *value;
                SendValue(kValue, HelpString(), *value);
                SetModifiedFlag();
            }
            for (std::size_t i = 0; i < texts.lines.size(); ++i) {
                tv::TypedValue text = tv::TypedValue::FromText(texts.lines[i]);
                text.SetDouble(-1.0);
                SendTypedValue(kName + static_cast<std::int32_t>(i), HelpString(), &text);
            }
            // The node goes out as an unsigned number: -1 is about 4.29e9.
            SendValue(kNode, HelpString(), static_cast<float>(static_cast<std::uint32_t>(texts.node)));
        });
    }

    // The temperature and the texts go out on a worker of their own, so a search or write that waits for the server
    // never holds them up.
    void RunValues(std::stop_token stop, tv::WindowHandle own) {
        do
            SendValues(own);
        while (tv::Worker::Wait(stop, kValueEvery * kPassMs));
    }

    void Run(std::stop_token stop) {
        for (int pass = 0;; ++pass) {
            if (view_.Ensure()) {
                if (pass % kSearchEvery == 0) Search(stop);
                Apply(stop);
            } else {
                found_ = false;
            }
            if (!tv::Worker::Wait(stop, kPassMs)) return;
        }
    }

    std::array<std::atomic<std::uint32_t>, kFieldCount> requested_{0, std::bit_cast<std::uint32_t>(1.0f),
                                                                   std::bit_cast<std::uint32_t>(1.0f), 0};
    std::atomic<std::int32_t> model_ = 10;
    std::atomic<float> current_ = 0;
    // The worker's own, but the found flag, which another model clears.
    std::atomic<bool> found_ = false;
    std::array<std::uint32_t, kFieldCount> applied_{};
    sensors::DeviceDescription description_;
    std::atomic<std::int32_t> channel_ = -1, channelId_ = 0;    // the module's channel: its place and its id
    std::int32_t ordinal_ = -1, lastCount_ = 0, searched_ = 0;  // searched_: the model of the last search
    std::mutex textsMutex_;  // the texts, shown by the worker and sent by the values worker
    Texts texts_{{QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")}};
    sensors::AreaView view_{sensors::kDeviceAreaName};
    tv::CDOstrel server_;
    tv::Worker worker_, values_;
};

JOV_COMPONENT(CJOV7020Ctrl, {.progId = "JOV.7020.1",
                             .name = "Термометр термопары",
                             .group = jov::Group::Sensor,
                             .icon = "♨",
                             .help = "Термометр термопары сети JOV7xxx: тип входа, частота, калибровка АЦП, "
                                     "температура и сведения о модуле"})
