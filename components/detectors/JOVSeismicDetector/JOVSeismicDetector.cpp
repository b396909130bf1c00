// The seismic event detector: one to three server channels (normally the axes of a sensor) read in blocks of 0.1 s,
// band-filtered and watched by an STA/LTA trigger. It tells the server times of an event's start and end; shortly
// after the start it copies the trigger's whole windows to its calculation worker, which denoises them with a
// wavelet packet, finds the onset and may write the window before and after the denoising as result files.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/calc_worker.h"
#include "components/detectors/common/channel_choice.h"
#include "components/detectors/common/event_window.h"
#include "components/detectors/common/seismic_event.h"
#include "components/detectors/common/sensor_server.h"
#include "components/detectors/common/sta_lta.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "suite/clients/jov_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

namespace det = jov::detectors;

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
constexpr std::uint32_t kReadTimer = 101;
constexpr tv::Clock::Ms kReadPeriod{20};
constexpr double kLowestFrequency = 10;
constexpr int kAxes = 3;
// The longest window or block a setting may ask for, in samples: far beyond any use, short of exhausting memory.
constexpr double kLongestWindow = 1 << 24;

}  // namespace

class CJOVSeismicDetectorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVSeismicDetectorCtrl>& m) {
        using C = CJOVSeismicDetectorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение детектора", &C::GetActivate, &C::SetActivate);
        m.Property(2, "NumberChannels", "Число каналов (1 - 3)", &C::GetNumberChannels, &C::SetNumberChannels);
        m.Property(3, "Fmin", "Нижняя частота полосового фильтра, Гц", &C::GetFmin, &C::SetFmin);
        m.Property(4, "Fmax", "Верхняя частота полосового фильтра, Гц", &C::GetFmax, &C::SetFmax);
        m.Property(5, "TimeSTA", "Длина короткого окна, с", &C::GetTimeSta, &C::SetTimeSta);
        m.Property(6, "TimeLTA", "Длина длинного окна, с", &C::GetTimeLta, &C::SetTimeLta);
        m.Property(7, "TimeSize", "Длина окна события, с", &C::GetTimeSize, &C::SetTimeSize);
        m.Property(8, "TimeSizePage", "Длина блока чтения, с", &C::GetTimeSizePage, &C::SetTimeSizePage);
        m.Property(9, "Threshold", "Порог срабатывания", &C::GetThreshold, &C::SetThreshold);
        m.Property(10, "TypeWavelet", "Номер вейвлета", &C::GetTypeWavelet, &C::SetTypeWavelet);
        m.Property(11, "LevelWavelet", "Уровень вейвлет-разложения (2 - 7)", &C::GetLevelWavelet, &C::SetLevelWavelet);
        m.Property(12, "NeedDTU", "Записывать файлы результатов", &C::GetNeedDtu, &C::SetNeedDtu);
    }

    CJOVSeismicDetectorCtrl() { EnableConnectToServer(); }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    void SetActivate(tv::VBool value) {
        active_ = static_cast<bool>(value);
        if (RunFlag() && active_)
            StartDetection();
        else
            StopDetection();
        SetModifiedFlag();
    }

    std::int32_t GetNumberChannels() const { return trigger_.ChannelCount(); }
    // Three filters and three slots: a count outside 1 to 3 is ignored.
    void SetNumberChannels(std::int32_t n) {
        if (n >= 1 && n <= kAxes && n != live_.channels) {
            if (n != trigger_.ChannelCount()) trigger_.SetChannelCount(n);
            live_.channels = trigger_.ChannelCount();
            AllocateBlocks();
        }
        SetModifiedFlag();
    }

    float GetFmin() const { return lower_; }
    void SetFmin(float x) {
        lower_ = ClampCutoff(x);
        DesignFilters();
        SetModifiedFlag();
    }
    float GetFmax() const { return upper_; }
    void SetFmax(float x) {
        upper_ = ClampCutoff(x);
        DesignFilters();
        SetModifiedFlag();
    }

    float GetTimeSta() const { return static_cast<float>(trigger_.StaLength()) * Period(); }
    void SetTimeSta(float x) {
        if (x > 0) trigger_.SetStaLength(Samples(x));
        SetModifiedFlag();
    }
    float GetTimeLta() const { return static_cast<float>(trigger_.LtaLength()) * Period(); }
    void SetTimeLta(float x) {
        if (x > 0) trigger_.SetLtaLength(Samples(x));
        SetModifiedFlag();
    }

    float GetTimeSize() const { return static_cast<float>(trigger_.Capacity()) * Period(); }
    // A window of no sample, or one that no memory could hold, is ignored.
    void SetTimeSize(float x) {
        const int n = Samples(x);
        if (n >= 1 && n <= kLongestWindow) trigger_.SetBufferLength(n);
    }
    float GetTimeSizePage() const { return static_cast<float>(trigger_.BlockSize()) * Period(); }
    void SetTimeSizePage(float x) {
        const int n = Samples(x);
        if (n < 1 || n > kLongestWindow) return;
        trigger_.SetBlockSize(n);
        blockTime_ = n * live_.period;
        AllocateBlocks();
    }

    float GetThreshold() const { return trigger_.Threshold(); }
    void SetThreshold(float x) {
        if (x > 1.5f) trigger_.SetThreshold(x);
    }

    std::int32_t GetTypeWavelet() const { return live_.wavelet; }
    void SetTypeWavelet(std::int32_t index) {
        live_.wavelet = index;
        SetModifiedFlag();
    }
    std::int32_t GetLevelWavelet() const { return live_.level; }
    void SetLevelWavelet(std::int32_t level) {
        live_.level = level <= 1 ? 2 : level >= 8 ? 7 : level;
        SetModifiedFlag();
    }

    tv::VBool GetNeedDtu() const { return tv::VBool(live_.dump); }
    void SetNeedDtu(tv::VBool on) {
        live_.dump = static_cast<bool>(on);
        SetModifiedFlag();
    }

private:
    enum Pin { kChannelX = 1, kChannelY, kChannelZ, kOnOff, kEvent, kStartTime, kEndTime, kOnsetTime, kOnsetDate };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Детектор сейсмических событий"));
        const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text, bool a) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, static_cast<float>(pin) / 5.0f,
                   jov::PinSide::Left, type, jov::kind::kInteger, a, false);
        };
        const auto out = [this](Pin pin, jov::PinType type, const char* name, const char* text, std::int32_t kind) {
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, static_cast<float>(pin - kOnOff) / 6.0f,
                   jov::PinSide::Right, type, kind, true, true);
        };
        using T = jov::PinType;
        in(kChannelX, T::IN_POLYSIGNAL, "Канал X", "Имя канала компоненты X", false);
        in(kChannelY, T::IN_POLYSIGNAL, "Канал Y", "Имя канала компоненты Y", false);
        in(kChannelZ, T::IN_POLYSIGNAL, "Канал Z", "Имя канала компоненты Z", false);
        in(kOnOff, T::IN_BOOL, "Вкл/Выкл", "Включение/выключение детектора", true);
        out(kEvent, T::OUT_BOOL, "Да/Нет", "Событие есть/нет", jov::kind::kInteger);
        out(kStartTime, T::OUT_DOUBLE, "t0", "Время сервера t0", jov::kind::kDouble);
        out(kEndTime, T::OUT_DOUBLE, "t1", "Время сервера t1", jov::kind::kDouble);
        out(kOnsetTime, T::OUT_DOUBLE, "tp", "Время сервера tp", jov::kind::kDouble);
        out(kOnsetDate, T::OUT_DOUBLE, "Tp", "Время DATE Tp", jov::kind::kDouble);
        AddPropertyManagerPin();

        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
        for (auto& filter : filters_) {
            filter = std::make_unique<det::CIirFiltrBandDouble>();
            filter->SetSampleRate(&live_.frequency);
            filter->Init(lower_, upper_);
        }
        const auto fs = static_cast<float>(live_.frequency);
        trigger_.Create(kAxes, static_cast<int>(20.0f * fs), static_cast<int>(0.1f * fs), static_cast<int>(0.5f * fs),
                        static_cast<int>(10.0f * fs), Handle());
        trigger_.SetThreshold(10.0f);
        AllocateBlocks();
        worker_.Create(QStringLiteral("Поток Calc"), Handle(),
                       [this](std::stop_token stop) { return det::CalcEvent(copy_, stop); });
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        worker_.Stop();
        KillTimer(kReadTimer);
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (RunFlag() && active_)
            StartDetection();
        else
            StopDetection();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= kChannelX && in.pin <= kChannelZ) {
            SelectChannel(in.pin - kChannelX, in.label);
            if (active_ && RunFlag()) StartDetection();
        } else if (in.pin == kOnOff && RunFlag()) {
            SetActivate(tv::VBool(in.bits != 0));
        }
        CJovBasicOle::RefreshData(in);
    }

    void SelectChannel(int axis, const QString& text) {
        const det::ChannelChoice choice = det::ChooseChannel(text, ChannelLists().newChannels);
        selection_[static_cast<std::size_t>(axis)] = choice.position;
        selectionIds_[static_cast<std::size_t>(axis)] = choice.id;
    }

    // After the server's list changed, each slot and each choice follows its channel's id to where it stands now
    // (-1 once gone, which holds the reading until it is back), so that a later start reads the same channels.
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl() && event == 1) {
            det::FollowChannels(server_, std::span(slots_).first(static_cast<std::size_t>(live_.channels)), ids_);
            det::FollowChannels(server_, selection_, selectionIds_);
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kReadTimer) ReadCycle();
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        switch (message) {
            case det::CDetectorShiftSTA_LTA::kStartMessage:
                OnTriggerStart(static_cast<int>(wParam));
                return 0;
            case det::CDetectorShiftSTA_LTA::kEndMessage:
                OnTriggerEnd(static_cast<int>(wParam));
                return 0;
            case det::kCalculationDone:
                OnCalcDone();
                return 0;
            case det::kCalculationFailed:
                OnCalcFailed(static_cast<int>(static_cast<std::int64_t>(wParam)));
                return 0;
            default:
                return CJovBasicOle::WindowProc(message, wParam, lParam);
        }
    }

    // --- Settings ----------------------------------------------------------------------------------------------

    float Period() const { return static_cast<float>(live_.period); }
    int Samples(float seconds) const {
        return tv::TruncateToInt32Saturated(static_cast<double>(seconds) * live_.frequency + 0.5);
    }

    // 0 switches the half off; any other cut-off is held inside the band that the design rules allow.
    float ClampCutoff(float x) const {
        if (!(x > 0)) return 0;
        const double fs = live_.frequency;
        const double lowest = det::DoublePrecisionIirRules::LowestCutoff(fs);
        return static_cast<float>(std::clamp<double>(x, lowest, std::max(lowest, fs / 2 - lowest)));
    }

    void DesignFilters() {
        for (auto& filter : filters_)
            filter->Init(lower_, upper_);
    }

    void AllocateBlocks() {
        const auto n = static_cast<std::size_t>(std::max(trigger_.BlockSize(), 1));
        for (tv::ArrayView& block : blocks_)
            if (block.Count() != n) block = tv::ArrayView::NewFloats(n);
    }

    // --- Start and stop ---------------------------------------------------------------------------------------

    void StopDetection() {
        KillTimer(kReadTimer);
        server_.Disconnect();
    }

    void StartDetection() {
        KillTimer(kReadTimer);
        // A busy worker finishes its event, whose onset is sent when it comes; the copy stays its own until then.
        live_.triggerPosition = 0;
        if (!Begin()) {
            server_.Disconnect();
            return;
        }
        SetsHelpString(QString());
        SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        for (Pin pin : {kStartTime, kEndTime, kOnsetTime, kOnsetDate})
            SendDouble(pin, HelpString(), jov::kind::kDouble, 0.0);
        SetTimer(kReadTimer, kReadPeriod);
    }

    bool Begin() {
        // The chosen channels, in order; the choice itself stays as it was made.
        int used = 0;
        for (int c = 0; c < live_.channels; ++c)
            if (selection_[static_cast<std::size_t>(c)] != -1) slots_[static_cast<std::size_t>(used++)] = selection_[c];
        if (used < live_.channels) return false;
        trigger_.Reset();
        if (server_.Connect() != 0) return false;
        for (int c = 0; c < live_.channels; ++c) {
            ids_[static_cast<std::size_t>(c)] = 0;
            server_.GetChannelId(slots_[static_cast<std::size_t>(c)], ids_[static_cast<std::size_t>(c)]);
        }

        const double fs = server_.GetChannelFrequency(slots_[0]);
        for (int c = 1; c < live_.channels; ++c)
            if (server_.GetChannelFrequency(slots_[static_cast<std::size_t>(c)]) != fs) return false;
        if (!(fs >= kLowestFrequency)) return false;
        // Windows that no memory could hold at that frequency are not made.
        if (static_cast<double>(trigger_.Capacity()) * (fs / live_.frequency) > kLongestWindow) return false;
        if (tv::BeyondTolerance(fs, live_.frequency)) Rescale(fs);
        live_.frequency = fs;
        // Lengths that a block leaves no room for would run a detector that never triggers.
        if (!trigger_.CanProcess()) return false;

        const double t = server_.GetChannelTime(slots_[0]);
        live_.triggerPosition = 0;
        samplesSinceTrigger_ = 0;
        readTime_ = std::trunc(t * 10 + 0.5) * 0.1 + blockTime_;
        trigger_.Reset();
        live_.unit = server_.GetChannelUnit(slots_[0]);
        return true;
    }

    // The trigger's lengths follow the channels' frequency, and the filters are designed anew for it.
    void Rescale(double fs) {
        const auto r = static_cast<float>(fs / live_.frequency);
        const auto scaled = [r](int n) { return tv::TruncateToInt32Saturated(static_cast<float>(n) * r); };
        trigger_.SetBufferLength(std::max(scaled(trigger_.Capacity()), 1));
        trigger_.SetBlockSize(std::max(scaled(trigger_.BlockSize()), 1));
        trigger_.SetStaLength(scaled(trigger_.StaLength()));
        trigger_.SetLtaLength(scaled(trigger_.LtaLength()));
        live_.frequency = fs;
        live_.period = 1 / fs;
        // The read time advances by what a block holds at the new frequency.
        blockTime_ = trigger_.BlockSize() * live_.period;
        AllocateBlocks();
        // The cut-offs are held inside the band the new rate allows, as their setters would hold them: a band
        // beyond it cannot be designed, and every block would be passed over.
        lower_ = ClampCutoff(lower_);
        upper_ = ClampCutoff(upper_);
        DesignFilters();
    }

    // --- Read cycle -------------------------------------------------------------------------------------------

    void ReadCycle() {
        const int count = live_.channels;
        for (int c = 0; c < count; ++c) {
            const std::int32_t slot = slots_[static_cast<std::size_t>(c)];
            if (server_.HasWindow()) server_.KeepChannelInUse(slot);
            if (!(server_.GetChannelTime(slot) >= readTime_)) return;
        }
        const int b = trigger_.BlockSize();
        if (ReadBlocks(count, b)) {
            std::array<std::span<const float>, kAxes> spans;
            for (int c = 0; c < count; ++c)
                spans[static_cast<std::size_t>(c)] =
                    blocks_[static_cast<std::size_t>(c)].Floats().first(static_cast<std::size_t>(b));
            trigger_.Process(std::span(spans.data(), static_cast<std::size_t>(count)));
            if (live_.triggerPosition != 0) {
                live_.triggerPosition -= b;
                samplesSinceTrigger_ += b;
                if (samplesSinceTrigger_ >= trigger_.StaLength()) CopyEvent();
            }
        }
        readTime_ += blockTime_;
    }

    // A block that the server did not deliver, or that no filter can take, is skipped: the trigger does not see it.
    bool ReadBlocks(int count, int b) {
        if (b < 1) return false;
        for (int c = 0; c < count; ++c) {
            const tv::ArrayView& block = blocks_[static_cast<std::size_t>(c)];
            if (block.Count() < static_cast<std::size_t>(b)) return false;
            if (server_.GetData(slots_[static_cast<std::size_t>(c)], 0, readTime_, b, block) != 0) return false;
            if (!det::FilterBlock(*filters_[static_cast<std::size_t>(c)],
                                  block.WritableFloats().first(static_cast<std::size_t>(b)), scratch_))
                return false;
        }
        return true;
    }

    // The trigger's whole windows, which end at the block just read, for the worker; the event start's position in
    // them marks the end of the noise reference. An event while the worker still has the last one is dropped.
    void CopyEvent() {
        // The start's position in the windows as they are copied, after this block's shift, so that the noise
        // reference ends where the start sample's short window begins in them.
        const int position = live_.triggerPosition;
        live_.triggerPosition = 0;
        if (copyBusy_) return;
        const int s = trigger_.Capacity();
        copy_ = live_;
        copy_.triggerPosition = position;
        copy_.length = s;
        copy_.staLength = trigger_.StaLength();
        copy_.windowStart = readTime_ - (s - 1) * live_.period;
        copy_.windowStartDate = StartDate() + copy_.windowStart / 86400.0;
        copy_.arrays.resize(static_cast<std::size_t>(live_.channels));
        for (int c = 0; c < live_.channels; ++c) {
            const std::span<const float> window = trigger_.ChannelWindow(c);
            copy_.arrays[static_cast<std::size_t>(c)].assign(window.begin(), window.end());
        }
        copy_.folder.clear();
        if (copy_.dump) {
            tv::CDJovPath paths;
            if (paths.Create(this, this, kPathControlId)) copy_.folder = paths.GetPath(QStringLiteral("DirResult"));
            paths.Destroy();
        }
        copyBusy_ = worker_.Resume();
    }

    // The local date of the server's start, in whole seconds.
    double StartDate() {
        const double start = server_.GetServerStartTime();
        return start >= 0 ? det::LocalOleDate(std::floor(start)) : 0;
    }

    // The server time of a position of the trigger's windows, which end at the block just read: its last sample lies
    // at the read time of that block, one block time before the read time as it stands when the trigger's messages
    // arrive, as in the copy's window start.
    double TimeAt(int position) const {
        return readTime_ - blockTime_ - (trigger_.Capacity() - position - 1) * live_.period;
    }

    void OnTriggerStart(int position) {
        live_.triggerPosition = position;
        samplesSinceTrigger_ = -trigger_.BlockSize();
        SendValue(kEvent, HelpString(), 1, jov::kind::kInteger);
        SendDouble(kStartTime, HelpString(), jov::kind::kDouble, TimeAt(position));
    }

    // An end by the log-sum rule moves back over the detection values still above the threshold.
    void OnTriggerEnd(int position) {
        const std::span<const float> d = trigger_.Detection();
        const int sta = trigger_.StaLength();
        const int j = position - sta;
        if (j >= 0 && static_cast<std::size_t>(j) < d.size() && d[static_cast<std::size_t>(j)] > trigger_.Threshold()) {
            int k = j - 1;
            while (k > 0 && d[static_cast<std::size_t>(k)] > trigger_.Threshold())
                --k;
            position = std::max(k, 0) + sta;
        }
        SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        SendDouble(kEndTime, HelpString(), jov::kind::kDouble, TimeAt(position));
    }

    // --- Results of the worker ----------------------------------------------------------------------------------

    void OnCalcDone() {
        if (!copyBusy_) return;
        copyBusy_ = false;
        ReportUnwritten();
        SendDouble(kOnsetTime, HelpString(), jov::kind::kDouble, copy_.onsetTime);
        SendDouble(kOnsetDate, HelpString(), jov::kind::kDouble, copy_.onsetDate);
        copy_.arrays.clear();
    }

    void OnCalcFailed(int code) {
        if (!copyBusy_) return;
        copyBusy_ = false;
        ReportUnwritten();
        const QString path = tv::NativePath(copy_.folder + det::kErrorFile);
        QString error;
        if (!tv::WriteTextFile(path, det::CalculationErrorText(code), tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf,
                               &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
        SetsHelpString(QString());
        SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
        for (Pin pin : {kEndTime, kOnsetTime, kOnsetDate})
            SendDouble(pin, HelpString(), jov::kind::kDouble, 0.0);
        copy_.arrays.clear();
    }

    void ReportUnwritten() {
        for (const QString& text : copy_.unwritten)
            ReportFailure(text);
    }

    bool active_ = false;
    float lower_ = 1.0f;
    float upper_ = 30.0f;
    det::SeismicEventRecord live_;
    det::SeismicEventRecord copy_;  // the worker's from the copy until its message has been handled
    bool copyBusy_ = false;
    std::array<std::int32_t, kAxes> selection_{-1, -1, -1};  // the channels chosen on pins 1 to 3
    std::array<std::int32_t, kAxes> selectionIds_{};         // their server ids
    std::array<std::int32_t, kAxes> slots_{-1, -1, -1};      // the chosen ones in order, at the last start
    std::array<std::int32_t, kAxes> ids_{};                  // their server ids
    double readTime_ = 0;
    double blockTime_ = 0.1;
    int samplesSinceTrigger_ = 0;
    std::array<tv::ArrayView, kAxes> blocks_;
    std::vector<double> scratch_;
    std::array<std::unique_ptr<det::CIirFiltrBandDouble>, kAxes> filters_;
    det::CDetectorShiftSTA_LTA trigger_;
    tv::CDOstrel server_;
    det::CThreadCalc worker_;  // last: joined before the copy goes
};

JOV_COMPONENT(CJOVSeismicDetectorCtrl, {.progId = "JOV.SeismicDetector.1",
                                        .name = "Детектор сейсмических событий",
                                        .group = jov::Group::Detector,
                                        .icon = "≈",
                                        .help = "Обнаруживает сейсмические события на одном-трёх каналах сервера, "
                                                "выдаёт время их начала, конца и вступления",
                                        .classId = "{F403C97D-B08E-41CD-BF03-46C4B6FA6C86}"})
