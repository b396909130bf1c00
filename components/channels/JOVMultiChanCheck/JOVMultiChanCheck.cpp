// Multichannel check: watches a list of server channels. A worker averages each channel over a fixed time, judges the
// average against the entry's zero, width and threshold, keeps the largest deviation and when it came, and colours
// the entry; every 100 ms the control sends all values, maxima, times and colours and the list of maxima in
// descending order. It reads the server through a control of its own and runs no unit program.
//
// The entries are one record that the worker and the GUI thread share: a pass of the worker, a rebuild of the list,
// a copy of an input array and an output each hold its lock. The worker's pace is a clock timer that queues one pass
// per tick on a serial work queue; ticks that come while a pass is queued or running are served by the next one.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/channels/JOVMultiChanCheck/check.h"
#include "platform/files/numbers.h"
#include "platform/window/work_queue.h"
#include "suite/clients/ostrel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

namespace mc = jov::channels::multicheck;

class CJOVMultiChanCheckCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVMultiChanCheckCtrl>& m) {
        using C = CJOVMultiChanCheckCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "AverageTime", "Время усреднения: \"0.1 сек\", \"1 сек\" или \"10 сек\"", &C::GetAverageTime,
                   &C::SetAverageTime);
        m.Property(2, "ReturnQuantity", "Длина списка максимумов", &C::GetReturnQuantity, &C::SetReturnQuantity);
        m.Property(3, "MeasureType", "Значения: \"абсолютные\" или \"относительные\" (% ширины диапазона)",
                   &C::GetMeasureType, &C::SetMeasureType);
        m.Property(4, "CalcMethod", "Проверка максимума: \"по порогу\" или \"по диапазону\"", &C::GetCalcMethod,
                   &C::SetCalcMethod);
        m.Property(5, "ThresholdType", "Нарушение порога: \"выше\" или \"ниже\" порога", &C::GetThresholdType,
                   &C::SetThresholdType);
    }

    QString GetAverageTime() const {
        const double t = CurrentSettings().averaging;
        return tv::WithinTolerance(t, 0.1) ? kTenth : tv::WithinTolerance(t, 1.0) ? kOne : kTen;
    }
    void SetAverageTime(QString text) {
        const double t = text == kTenth ? 0.1 : text == kOne ? 1.0 : 10.0;
        ChangeSettings([t](mc::Settings& s) { s.averaging = t; });
    }
    std::int32_t GetReturnQuantity() const { return returnQuantity_; }
    void SetReturnQuantity(std::int32_t quantity) {
        returnQuantity_ = std::max(quantity, 0);
        SetModifiedFlag();
    }
    QString GetMeasureType() const { return CurrentSettings().absolute ? kAbsolute : kRelative; }
    void SetMeasureType(QString text) {
        ChangeSettings([on = text == kAbsolute](mc::Settings& s) { s.absolute = on; });
    }
    QString GetCalcMethod() const { return CurrentSettings().byThreshold ? kByThreshold : kByRange; }
    void SetCalcMethod(QString text) {
        ChangeSettings([on = text == kByThreshold](mc::Settings& s) { s.byThreshold = on; });
    }
    QString GetThresholdType() const { return CurrentSettings().above ? kAbove : kBelow; }
    void SetThresholdType(QString text) {
        ChangeSettings([on = text == kAbove](mc::Settings& s) { s.above = on; });
    }

private:
    enum Pin {
        kChannels = 1,
        kThresholds,
        kZeros,
        kWidths,
        kNumber,
        kReset,
        kMaximaNames,
        kMaximaValues,
        kMaxima,
        kMaximaTimes,
        kColours,
        kAllValues,
        kQuality,
        kAllMaxima,
        kAllTimes,
        kResetEntry,
    };
    static inline const QString kTenth = QStringLiteral("0.1 сек"), kOne = QStringLiteral("1 сек"),
                                kTen = QStringLiteral("10 сек");
    static inline const QString kAbsolute = QStringLiteral("абсолютные"), kRelative = QStringLiteral("относительные");
    static inline const QString kByThreshold = QStringLiteral("по порогу"), kByRange = QStringLiteral("по диапазону");
    static inline const QString kAbove = QStringLiteral("выше"), kBelow = QStringLiteral("ниже");

    static constexpr int kServerControlId = 1024;
    static constexpr std::uint32_t kOutputTimer = 1025, kPaceTimer = 1026;
    static constexpr tv::Clock::Ms kOutputMs = 100, kPaceMs = 50, kRemapMs = 1000;
    static constexpr std::int32_t kStringCapacity = 400;

    mc::Settings CurrentSettings() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    template <class F>
    void ChangeSettings(F&& change) {
        {
            std::lock_guard lock(mutex_);
            change(settings_);
        }
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Мультиканальная проверка"));
        const auto in = [this](Pin pin, jov::PinType type, std::int32_t kind, const char* name, const char* text,
                               float y) { AddPin(jov::Input(pin, type, name, text).At(0, y / 9).Kind(kind)); };
        const auto out = [this](Pin pin, jov::PinType type, std::int32_t kind, const char* name, const char* text,
                                float y) {
            AddPin(jov::Output(pin, type, name, text).At(1, y / 9).Kind(kind).Flags(false, true));
        };
        using T = jov::PinType;
        namespace k = jov::kind;
        in(kChannels, T::IN_POLYSIGNAL, k::kLabelledText, "Каналы", "Список входных каналов", 1);
        in(kThresholds, T::IN_PARRAY, k::kFloatArray, "Пороги", "Массив пороговых значений для каналов", 2);
        in(kZeros, T::IN_PARRAY, k::kFloatArray, "Нули", "Массив нулевых значений для каналов", 3);
        in(kWidths, T::IN_PARRAY, k::kFloatArray, "Ширина", "Массив значений ширины рабочего диапазона", 4);
        in(kNumber, T::IN_SIGNAL, k::kFloat, "Номер", "Номер сбрасываемого канала (-1 все)", 5);
        in(kReset, T::IN_BOOL, k::kLabelledText, "Сброс", "Сброс максмального значения из списка максимумов", 7);
        out(kMaximaNames, T::OUT_PARRAY_STRING, k::kStringArray, "Каналы", "Названия каналов в порядке максимумов", 1);
        out(kMaximaValues, T::OUT_PARRAY, k::kFloatArray, "Значения",
            "Массив текущих измеренных значений в порядке максимумов", 2);
        out(kMaxima, T::OUT_PARRAY, k::kFloatArray, "Максимумы", "Массив максимальных значений по каналам", 3);
        out(kMaximaTimes, T::OUT_PARRAY_STRING, k::kStringArray, "Время максимума",
            "Время получения максимального значения в порядке максиумов", 4);
        out(kColours, T::OUT_PARRAY, k::kFloatArray, "Цвет", "Цвет метки для записи данных в журнал по всем каналам",
            5);
        out(kAllValues, T::OUT_PARRAY, k::kFloatArray, "Все значения", "Массив измеренных значений по всем каналам", 6);
        in(kQuality, T::IN_PARRAY, k::kFloatArray, "Качества", "Массив флагов качества входного сигнала", 6);
        out(kAllMaxima, T::OUT_PARRAY, k::kFloatArray, "Все максимумы", "Массив максимальных значений по всем каналам",
            7);
        out(kAllTimes, T::OUT_PARRAY_STRING, k::kStringArray, "Все времена",
            "Массив времени получения максимума по всем каналам", 8);
        in(kResetEntry, T::IN_BOOL, k::kLabelledText, "Сброс канала", "Сброс максимума по каналу", 8);
        AddPropertyManagerPin();

        server_.Create(this, this, kServerControlId);
        for (tv::ArrayView* buffer : {&maximaValues_, &maxima_})
            RequestBuffer(jov::event::kGetFloatBuffer, 0, *buffer);
        for (tv::ArrayView* buffer : {&maximaNames_, &maximaTimes_})
            RequestBuffer(jov::event::kGetStringBuffer, kStringCapacity, *buffer);
        for (tv::ArrayView* buffer : {&colours_, &allValues_, &allMaxima_})
            RequestBuffer(jov::event::kGetFloatBuffer, 0, *buffer);
        RequestBuffer(jov::event::kGetStringBuffer, kStringCapacity, allTimes_);
    }

    void RequestBuffer(tv::DispId event, std::int32_t capacity, tv::ArrayView& buffer) {
        jov::RequestHostBuffer(*this, event, capacity, buffer);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            auto averaging = static_cast<float>(CurrentSettings().averaging);
            px.Exchange(QStringLiteral("Усреднение"), averaging, 1.0f);
            std::lock_guard lock(mutex_);
            settings_.averaging = averaging;
        }
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        KillTimer(kOutputTimer);
        StopCheck();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            SetTimer(kOutputTimer, kOutputMs);
            if (!checking_) StartCheck();
        } else {
            KillTimer(kOutputTimer);
            StopCheck();
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kOutputTimer) return Output();
        if (id == kPaceTimer) return AskForPass();
        CJovBasicOle::OnTimer(id);
    }

    // Connects, starts every entry's first block at the next whole second of its channel, and sets the worker going.
    void StartCheck() {
        checking_ = true;
        server_.Connect();
        {
            std::lock_guard lock(mutex_);
            for (mc::Entry& e : entries_)
                if (e.channel >= 0) e.start = std::ceil(server_.GetChannelTime(e.channel));
            newData_ = false;
            sinceRemapMs_ = 0;
        }
        ticks_ = 0;
        SetTimer(kPaceTimer, kPaceMs);
    }

    // Stops the pass under way and drops a queued one, then frees the worker's buffer and detaches from the server.
    void StopCheck() {
        if (!checking_) return;
        KillTimer(kPaceTimer);
        passes_.Stop();
        checking_ = false;
        samples_ = {};
        server_.Disconnect();
    }

    // A pass is queued only when none waits: the one that runs next serves every tick since the last.
    void AskForPass() {
        if (ticks_.fetch_add(1) == 0) passes_.Post([this](std::stop_token) { PassForTicks(); });
    }

    void PassForTicks() {
        const std::uint64_t ticks = ticks_.exchange(0);
        std::lock_guard lock(mutex_);
        try {
            Pass(static_cast<tv::Clock::Ms>(ticks) * kPaceMs);
        } catch (...) {
            // A pass that fails leaves the entries as they were; the next tick tries again.
        }
    }

    // One pass of the worker over every entry, `elapsedMs` after the last; the caller holds the record's lock.
    void Pass(tv::Clock::Ms elapsedMs) {
        if (!server_.HasWindow()) return;
        sinceRemapMs_ += elapsedMs;
        if (sinceRemapMs_ > kRemapMs) {
            MapChannels();
            newData_ = true;
            sinceRemapMs_ = 0;
        }
        const double averaging = settings_.averaging;
        const std::int64_t now = tv::Clock::WallNow().toSecsSinceEpoch();
        for (mc::Entry& e : entries_) {
            if (e.channel == mc::kOff || e.channel == mc::kNotOnServer) {
                e.value = e.maximum = 0;
                e.colour = e.channel == mc::kOff ? mc::kDisabled : mc::kNoSignal;
                continue;
            }
            const double t = server_.GetChannelTime(e.channel);
            if (t > e.start + averaging) {
                e.start = e.start > 0 ? e.start + averaging : t;
                ReadBlock(e, averaging, now);
                newData_ = true;
            }
            if (t <= 0) e.value = 0;
        }
    }

    // Averages the block of the entry's channel that ends at its start time. A block that the server cannot deliver
    // leaves the server's answer as the value; the sample buffer grows to what the block needs, never past what the
    // server holds.
    void ReadBlock(mc::Entry& e, double averaging, std::int64_t now) {
        const double wanted = std::trunc(averaging * server_.GetChannelFrequency(e.channel));
        const std::int32_t count = std::clamp(tv::TruncateToInt32Saturated(wanted), -1, 1'000'000'000);
        if (count >= 1 && static_cast<std::size_t>(count) > samples_.Count() && count <= server_.GetBufferLength(0)) {
            try {
                samples_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(count));
            } catch (const std::bad_alloc&) {
                samples_ = {};
            }
        }
        const std::int32_t result = server_.GetData(e.channel, 0, e.start, count, samples_);
        if (result == 0 && count >= 1 && samples_.Count() >= static_cast<std::size_t>(count)) {
            mc::Evaluate(e, samples_.Floats().first(static_cast<std::size_t>(count)), settings_, now);
            e.colour = mc::WithQuality(e.colour, e.channel, quality_);
        } else if (result < 0) {
            e.value = static_cast<float>(result);
        }
    }

    // Binds every entry to its server channel by exact name; the caller holds the record's lock.
    void MapChannels() {
        const std::int32_t count = server_.GetChannelCount();
        std::vector<QString> names;
        names.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i)
            names.push_back(server_.GetChannelName(i));
        for (mc::Entry& e : entries_)
            e.channel = mc::FindChannel(e.text, names);
    }

    void RebuildList(const QString& text) {
        std::lock_guard lock(mutex_);
        const QStringList texts = mc::SplitEntries(text);
        entries_.assign(static_cast<std::size_t>(texts.size()), mc::Entry{});
        for (qsizetype i = 0; i < texts.size(); ++i)
            entries_[static_cast<std::size_t>(i)].text = texts[i];
        MapChannels();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannels:
                RebuildList(in.label);
                break;
            case kNumber:
                SetNumber(in);
                break;
            case kReset:
                if (in.bits == 1) ResetFromList();
                break;
            case kResetEntry:
                if (in.bits == 1) ResetEntry();
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    void SetNumber(const tv::Arrival& in) {
        double number = in.AsInt();
        if (jov::kind::IsFloat(in.kind)) number = std::isnan(in.AsFloat()) ? -1.0 : std::trunc(in.AsFloat());
        std::lock_guard lock(mutex_);
        const double last = static_cast<double>(entries_.size()) - 1;
        number_ = static_cast<std::int32_t>(std::clamp(number, -1.0, std::max(last, -1.0)));
    }

    void ResetFromList() {
        std::lock_guard lock(mutex_);
        newData_ = false;
        resetPosition_ = number_;
        if (number_ == -1) ResetMaxima();
    }

    void ResetEntry() {
        std::lock_guard lock(mutex_);
        newData_ = false;
        if (number_ < 0)
            ResetMaxima();
        else if (static_cast<std::size_t>(number_) < entries_.size())
            entries_[static_cast<std::size_t>(number_)].maximum = mc::StartMaximum(settings_);
    }

    void ResetMaxima() {
        for (mc::Entry& e : entries_)
            e.maximum = mc::StartMaximum(settings_);
    }

    // Arrays count only while running.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (!RunFlag()) return;
        const std::span<const float> values = in.array.Floats().first(
            std::min(in.array.Floats().size(), static_cast<std::size_t>(std::max(in.count, 0))));
        {
            std::lock_guard lock(mutex_);
            if (in.pin == kQuality) {
                quality_.assign(values.begin(), values.end());
            } else if (in.pin == kThresholds || in.pin == kZeros || in.pin == kWidths) {
                const std::size_t n = std::min(values.size(), entries_.size());
                for (std::size_t i = 0; i < n; ++i) {
                    mc::Entry& e = entries_[i];
                    (in.pin == kThresholds ? e.threshold : in.pin == kZeros ? e.zero : e.width) = values[i];
                }
            }
        }
        CJovBasicOle::RefreshData2(in);
    }

    // Fills the host buffers from the record under its lock, then sends them without it, so that a peer may answer
    // with a new list or a reset during the sends.
    void Output() {
        std::size_t entries = 0;
        {
            std::lock_guard lock(mutex_);
            if (!newData_) return;
            std::vector<std::size_t> order = mc::MaximaOrder(entries_);
            if (resetPosition_ >= 0 && static_cast<std::size_t>(resetPosition_) < order.size()) {
                entries_[order[static_cast<std::size_t>(resetPosition_)]].maximum = 0;
                order = mc::MaximaOrder(entries_);
            }
            resetPosition_ = -1;
            entries = entries_.size();
            const std::size_t listed = std::min(entries, static_cast<std::size_t>(returnQuantity_));
            const std::span<float> values = maximaValues_.WritableFloats(), maxima = maxima_.WritableFloats();
            for (std::size_t i = 0; i < listed; ++i) {
                const mc::Entry& e = entries_[order[i]];
                if (i < values.size()) values[i] = e.value;
                if (i < maxima.size()) maxima[i] = e.maximum;
                maximaNames_.SetString(i, e.text);
                maximaTimes_.SetString(i, mc::TimeText(e.maximumTime));
            }
            const std::span<float> colours = colours_.WritableFloats(), all = allValues_.WritableFloats(),
                                   allMaxima = allMaxima_.WritableFloats();
            for (std::size_t i = 0; i < entries; ++i) {
                const mc::Entry& e = entries_[i];
                if (i < colours.size()) colours[i] = static_cast<float>(e.colour);
                if (i < all.size()) all[i] = e.value;
                if (i < allMaxima.size()) allMaxima[i] = e.maximum;
                allTimes_.SetString(i, mc::TimeText(e.maximumTime));
            }
            newData_ = false;
        }
        const std::size_t quantity = static_cast<std::size_t>(returnQuantity_);
        const tv::WindowHandle own = Handle();
        const auto send = [&](std::int32_t pin, const tv::ArrayView& buffer, std::size_t count, std::int32_t kind) {
            if (!tv::IsWindow(own) || buffer.IsNull()) return;
            const std::size_t bounded = std::min({count, buffer.Count(), std::size_t{jov::kArrayCapacity}});
            SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(bounded), kind);
        };
        send(kMaximaNames, maximaNames_, quantity, jov::kind::kStringArray);
        send(kMaximaValues, maximaValues_, quantity, jov::kind::kFloatArray);
        send(kMaxima, maxima_, quantity, jov::kind::kFloatArray);
        send(kMaximaTimes, maximaTimes_, quantity, jov::kind::kStringArray);
        send(kColours, colours_, entries, jov::kind::kFloatArray);
        send(kAllValues, allValues_, entries, jov::kind::kFloatArray);
        send(kAllMaxima, allMaxima_, entries, jov::kind::kFloatArray);
        send(kAllTimes, allTimes_, entries, jov::kind::kStringArray);
    }

    tv::CDOstrel server_;
    tv::ArrayView maximaValues_, maxima_, maximaNames_, maximaTimes_, colours_, allValues_, allMaxima_, allTimes_;
    std::int32_t returnQuantity_ = 0;
    bool checking_ = false;  // the worker runs

    // The check record, under mutex_.
    mutable std::mutex mutex_;
    mc::Settings settings_;
    std::vector<mc::Entry> entries_;
    std::vector<float> quality_;  // by server channel number
    std::int32_t number_ = -1;
    std::int32_t resetPosition_ = -1;
    bool newData_ = false;
    tv::Clock::Ms sinceRemapMs_ = 0;
    tv::ArrayView samples_;  // the worker's, sized to the block it reads

    // Pace ticks not yet served by a pass; nonzero while a pass is queued.
    std::atomic<std::uint64_t> ticks_ = 0;
    tv::WorkQueue passes_;  // last: joined before the record goes
};

JOV_COMPONENT(CJOVMultiChanCheckCtrl,
              {.progId = "JOV.MultiChanCheck.1",
               .name = "Мультиканальная проврка",
               .group = jov::Group::Channel,
               .icon = "✔",
               .help = "Средние значения списка каналов сервера, их наибольшие отклонения и цвета по порогам и "
                       "диапазонам",
               .classId = "{732EC329-32EA-4AF8-B748-1F5B534B1225}"})
