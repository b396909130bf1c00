// Multichannel oscilloscope: up to 60 server channels chosen by name, each drawn as one graph of the hosted grid
// chart. The operator instance reads a block of every chosen channel on a 100 ms or 1 s timer, may align the blocks
// on a trigger level, keeps its visible window in step with the chart's own zoom both ways, and writes the blocks
// of one tick to a result file on request.
#include "base/component.h"
#include "components/channels/JovMultiOsc/result_file.h"
#include "components/channels/JovMultiOsc/scope_math.h"
#include "components/channels/common/decimation.h"
#include "components/channels/common/poll_list.h"
#include "components/channels/common/server_client.h"
#include "components/charts/common/hosted_chart.h"
#include "platform/files/numbers.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"
#include "suite/clients/grid_chart_ids.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <new>

namespace ch = jov::channels;
namespace sc = jov::scope;

namespace {

constexpr const char* kGridChartClassId = "{2C9986C7-18D6-4474-BD2D-DE6CA0362B99}";
constexpr int kServerControlId = 1000;
constexpr std::uint32_t kSelectionTimer = 1, kAcquisitionTimer = 2;
// Each server event starts this wait afresh, so a burst leads to one selection.
constexpr tv::Clock::Ms kSelectionDelay = 100;
// Position 0 is a real channel, so an empty slot needs a value outside the list.
constexpr std::int32_t kNoSlot = -1;
constexpr tv::DispId kChartColoursChanged = 2;
constexpr std::int32_t kChannelsChanged = 1;  // the server's event

// The longest read: the limit of one block, twice over for a triggered read.
constexpr std::size_t kLongestBlock = 500000;

using namespace tv::grid_chart;

// Red is in the lowest byte: Rgb(236, 233, 216) is 0xD8E9EC.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

}  // namespace

// Turns the channel text into selection_, and on each acquisition tick copies that into slots_,
// reads a block per slot and hands it to the chart. The slots are filled without gaps from 0 and
// emptied when the tick ends, so slot 0 tells whether there is anything to read and also sets the
// common rate. The X view lives both here and in the chart; savedXStart_ and savedXLength_ let
// FollowChart tell which side moved. Only the operator instance has a chart and a timer.
class CJovMultiOscCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovMultiOscCtrl>& m) {
        using C = CJovMultiOscCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Установить список каналов", "Выбрать каналы по списку имён через \";\"", &C::SetChannelList);
        m.Method(2, "Копирование рисунка в буфер обмена", "Копировать рисунок осциллографа в буфер обмена",
                 &C::CopyPicture);
        m.Method(3, "Копирование данных в буфер обмена", "Копировать данные осциллографа в буфер обмена", &C::CopyData);
        m.Property(4, "Interval", "Интервал отображения, с", &C::GetInterval, &C::SetInterval);
        m.Property(5, "Xstart", "Начало отображения по оси X, с", &C::GetXstart, &C::SetXstart);
        m.Property(6, "XInterval", "Длина отображения по оси X, с", &C::GetXInterval, &C::SetXInterval);
        m.Property(7, "YStart", "Начало отображения по оси Y", &C::GetYStart, &C::SetYStart);
        m.Property(8, "YInterval", "Длина отображения по оси Y", &C::GetYInterval, &C::SetYInterval);
        m.Property(9, "Update", "Период обновления: \"0.1 sec\" или \"1 sec\"", &C::GetUpdate, &C::SetUpdate);
        m.Property(10, "Synchro", "Синхронизация по уровню", &C::GetSynchro, &C::SetSynchro);
        m.Property(11, "SynchroLevel", "Уровень синхронизации", &C::GetSynchroLevel, &C::SetSynchroLevel);
        m.Property(12, "Activate", "Осциллограф включён", &C::GetActivate, &C::SetActivate);
        m.Property(13, "Autoscale", "Автомасштаб по оси Y", &C::GetAutoscale, &C::SetAutoscale);
        m.Property(14, "FreqRange", "Не используется", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(15, "FileName", "Имя файла для записи результатов", &C::GetFileName, &C::SetFileName);
        m.Property(16, "GraphColors", "Цвета графиков через \";\"", &C::GetGraphColors, &C::SetGraphColors);
        m.Property(17, "Decimation", "Коэффициент децимации: 1, 10, 100, 1000 или 10000", &C::GetDecimation,
                   &C::SetDecimation);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    CJovMultiOscCtrl() {
        EnableConnectToServer();
        // The array starts as zeros, and 0 would mean channel 0 in every slot.
        slots_.fill(kNoSlot);
        colours_.fill(0);
    }

    // Methods.
    void SetChannelList(QString text) {
        channelText_ = std::move(text);
        SelectChannels();
        // The event carries the parent's handle, so without a parent it is not fired.
        if (ReportFlag() && Parent() != nullptr)
            tv::Fire(*this, jov::event::kPinValueInt, static_cast<std::int32_t>(Parent()->Handle()), 1, 0);
    }
    void CopyPicture() {
        if (IsOperatorInstance()) chart_.Call(kCopyPicture);
    }
    void CopyData() {
        if (IsOperatorInstance()) chart_.Call(kCopyData);
    }
    void ApplyChannels() {
        // The base goes first, and the stored text is then matched again with the channel lists.
        CJovBasicOle::applyChannels();
        SelectChannels();
    }

    // Properties.
    float GetInterval() const { return interval_; }
    // The new range goes to the chart at once, so FollowChart finds no difference in kXMax and
    // leaves the visible window alone. An interval from the pin is not sent here and does reset
    // the window.
    void SetInterval(float v) {
        interval_ = v;
        Modified();
        Put(kXMin, 0.0);
        Put(kXMax, static_cast<double>(v));
    }
    float GetXstart() const { return xStart_; }
    // With an interval of 10 and a length of 4, a start of 8 is pulled back to 6. With a length of
    // 20, which does not fit, the 8 is kept.
    void SetXstart(float v) {
        xStart_ = v;
        // A length that does not fit the interval is one still to be set, as when a project is read (the interval,
        // the start, then the length): the start is held back only by a length that fits.
        if (xLength_ <= interval_ && xLength_ + xStart_ > interval_) xStart_ = interval_ - xLength_;
        Modified();
        PushX();
    }
    float GetXInterval() const { return xLength_; }
    void SetXInterval(float v) {
        xLength_ = v;
        // Here the length gives way, not the start: with an interval of 10 and a start of 7, a
        // length of 5 becomes 3.
        if (xStart_ + xLength_ > interval_) xLength_ = interval_ - xStart_;
        Modified();
        PushX();
    }
    float GetYStart() const { return yStart_; }
    void SetYStart(float v) {
        yStart_ = v;
        Modified();
        Put(kYViewStart, static_cast<double>(v));
    }
    float GetYInterval() const { return yLength_; }
    void SetYInterval(float v) {
        yLength_ = v;
        Modified();
        Put(kYViewLength, static_cast<double>(v));
    }
    QString GetUpdate() const { return update_ != 0 ? QStringLiteral("1 sec") : QStringLiteral("0.1 sec"); }
    void SetUpdate(QString text) {
        // Any text other than exactly "0.1 sec" selects the 1 s period.
        const std::int32_t update = text != QStringLiteral("0.1 sec") ? 1 : 0;
        // Compared before update_ is overwritten. The running timer is not touched here; the next
        // ReadCycle sees the mark and restarts it with the new period.
        if (update != update_) restartTimer_ = 1;
        update_ = update;
        Modified();
    }
    tv::VBool GetSynchro() const { return tv::VBool(synchro_); }
    void SetSynchro(tv::VBool v) {
        synchro_ = static_cast<bool>(v);
        Modified();
    }
    float GetSynchroLevel() const { return synchroLevel_; }
    void SetSynchroLevel(float v) {
        synchroLevel_ = v;
        Modified();
    }
    tv::VBool GetActivate() const { return tv::VBool(activate_ != 0); }
    void SetActivate(tv::VBool v) {
        activate_ = static_cast<bool>(v) ? 1 : 0;
        Modified();
    }
    tv::VBool GetAutoscale() const { return tv::VBool(autoscale_); }
    void SetAutoscale(tv::VBool v) {
        autoscale_ = static_cast<bool>(v);
        Modified();
    }
    QString GetFreqRange() const { return {}; }
    void SetFreqRange(QString) { Modified(); }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) {
        fileName_ = std::move(v);
        Modified();
    }
    QString GetGraphColors() const {
        QString text;
        // Every item is closed by ";", the last one too, since SetGraphColors would leave out an
        // unclosed one.
        for (std::int32_t c : colours_)
            text += QString::number(c) + u';';
        return text;
    }
    // Only items closed by ";" count; a last item without one is left out.
    void SetGraphColors(QString text) {
        const QStringList items = text.split(u';');
        // "255;128" gives two items, of which only the 255 is taken. Slots that the text does not
        // reach keep their colours, and items beyond kSlots are ignored.
        for (qsizetype i = 0; i + 1 < items.size() && i < sc::kSlots; ++i) {
            colours_[static_cast<std::size_t>(i)] = sc::ColourFromNumber(tv::LeadingNumber(items[i]));
        }
        Modified();
    }
    // Rounded rather than cut, because pow may come out just below the whole number and 1000 would
    // then read as 999.
    QString GetDecimation() const { return QString::asprintf("%d", static_cast<int>(std::lround(std::pow(10.0, k_)))); }
    // A text that is not a positive number, or names a decimation beyond 10^±9, keeps the exponent in use.
    void SetDecimation(QString text) {
        if (const auto k = jov::channels::DecimationExponent(text)) k_ = *k;
        Modified();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (IsOperatorInstance()) jov::charts::FillPageBackground(painter, bounds, BaseBackColor());
    }

private:
    enum Pin { kChannels = 1, kOnOff, kInterval, kXStartPin, kXLengthPin, kYStartPin, kYLengthPin, kWrite };

    void OnCreate() override {
        const QString caption = QStringLiteral("Многоканальный осциллограф");
        SetNumberedCaption(caption);
        ApplyStandardSize(115, 148, 160, 160, true);
        using jov::PinType;
        // The y of each pin in ninths of the height, as the pins were always laid out.
        const auto input = [this](std::int32_t n, PinType type, const char* name, const char* description, int ninths,
                                  std::int32_t kind) {
            AddPin(jov::Input(n, type, name, description)
                       .At(0, static_cast<float>(ninths) / 9.0f)
                       .Kind(kind)
                       .Flags(false, false));
        };
        input(kChannels, PinType::IN_POLYSIGNAL, "Каналы", "Список каналов", 1, 0);
        input(kOnOff, PinType::IN_BOOL, "Вкл/выкл", "Включение осциллографа", 7, 0);
        input(kInterval, PinType::IN_SIGNAL, "Интервал", "Интервал отображения", 2, 1);
        input(kXStartPin, PinType::IN_SIGNAL, "X-смещение", "Смещение отображения по оси Х", 3, 1);
        input(kXLengthPin, PinType::IN_SIGNAL, "X-интервал", "Длина отображения по оси Х", 4, 1);
        input(kYStartPin, PinType::IN_SIGNAL, "Y-смещение", "Начало отображения по оси Y", 5, 1);
        input(kYLengthPin, PinType::IN_SIGNAL, "Y-интервал", "Длина отображения по оси Y", 6, 1);
        input(kWrite, PinType::IN_BOOL, "Запись", "Запись в файл", 8, 0);
        AddPropertyManagerPin();

        ch::CreateServerControl(*this, server_, this, this, kServerControlId);
        // The chart is made for the operator instance only, and making it may fail; Layout,
        // FollowChart and the colour methods therefore ask Exists() first.
        if (IsOperatorInstance() && chart_.Create(this, this, kGridChartClassId, tv::Rect{}, true)) {
            // The chart takes no input until SetRunMode enables it.
            chart_.Enable(false);
            Put(kCursorColour, Rgb(32, 32, 192));
            Put(kBandColour, Rgb(0, 128, 0));
            Put(kBack, Rgb(236, 233, 216));
            Put(kGridColour, Rgb(192, 192, 0));
            Put(kTextColour, Rgb(0, 0, 96));
            Put(kReserved21, 0);
            PushRangeAndView();
            // A starting value; FollowChart replaces it with the real block length on the first
            // tick that differs.
            Put(kPoints, 100);
            Put(kLineType, 2);
            Put(kCursor, 0);
            chart_.Call(kXFormat, {QStringLiteral("Время %.6f c")});
            Put(kXUnit, QStringLiteral("t"));
            Put(kYUnit, QStringLiteral("y"));
            Layout();
        }
        if (server_.HasWindow()) {
            // The frequency comes first because Limits() divides it.
            UpdateFrequency();
            limits_ = Limits();
        }
        // Starting from equal values means that no change by the component is pending when
        // FollowChart first compares.
        savedXStart_ = xStart_;
        savedXLength_ = xLength_;
        ch::RegisterForPolls(Handle());
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        const auto at = [&](std::uint32_t version) {
            return LoadedVersion() >= version && DefaultVersion() >= version;
        };
        if (at(0x10000)) {
            // The exponent in use is kept aside because the exchange overwrites k_;
            // StoredDecimationExponent then decides from both.
            const std::int32_t inUse = k_;
            px.Exchange(QStringLiteral("Частота"), k_, 0);
            k_ = jov::channels::StoredDecimationExponent(k_, inUse);
            px.Exchange(QStringLiteral("Обновление"), update_, 0);
            px.Exchange(QStringLiteral("Интервал"), interval_, 1.0f);
            px.Exchange(QStringLiteral("Начало отображения по Х"), xStart_, 0.0f);
            px.Exchange(QStringLiteral("Длина отображения по Х"), xLength_, 1.0f);
            px.Exchange(QStringLiteral("Начало отображения по Y"), yStart_, 0.0f);
            px.Exchange(QStringLiteral("Длина отображения по Y"), yLength_, 1.0f);
            // All slots use the same stored name, so their order is what tells them apart. The
            // default 255 is pure red in the layout of Rgb.
            for (std::int32_t& colour : colours_)
                px.Exchange(QStringLiteral("Цвет графика"), colour, 255);
        }
        if (at(0x10001)) {
            px.Exchange(QStringLiteral("Синхронизация"), synchro_, false);
            px.Exchange(QStringLiteral("Уровень Синхронизации"), synchroLevel_, 0.0f);
        }
        if (at(0x10002)) px.Exchange(QStringLiteral("Состояние работы"), activate_, 1);
        if (at(0x10003)) px.Exchange(QStringLiteral("Автомасштаб"), autoscale_, false);
        px.Exchange(QStringLiteral("Имя файла для записи результатов"), fileName_, QString());
        PushRangeAndView();
        ClearExchangeBaseFlag();
        Modified();
    }

    // The server's events and the polls are ended before the chart goes, and the base closes last
    // because the writer still reports its failures through this window.
    void OnClose() override {
        if (server_.HasWindow()) server_.Detach();
        ch::UnregisterFromPolls(Handle());
        selection_.clear();
        chart_.Close();
        // The files still queued are written while the window lives, so that a failure among them is recorded.
        writer_.Drain();
        CJovBasicOle::OnClose();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == ch::kServerPoll) {
            if (ch::IsPollFor(wParam, Handle())) {
                // Every listed channel is kept in use, not just the chosen ones. HasWindow is
                // asked again on each pass, so the loop ends if the server control goes meanwhile.
                const std::size_t listed = ChannelLists().newChannels.size();
                for (std::size_t i = 0; i < listed && server_.HasWindow(); ++i)
                    server_.KeepChannelInUse(static_cast<std::int32_t>(i));
            }
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl() && event == kChannelsChanged) {
            // Starting the wait again merges a burst: events at 0, 40 and 80 ms lead to one
            // selection at about 180 ms.
            KillTimer(kSelectionTimer);
            SetTimer(kSelectionTimer, kSelectionDelay);
        } else if (&child == chart_.Control() && event == kChartColoursChanged) {
            // Colours that the operator picks on the chart are copied back, so that they are
            // stored with the project and given to graphs added later.
            TakeColoursFromChart();
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void OnTimer(std::uint32_t id) override {
        // The selection timer is a one-shot in every instance, so that an idle one does not keep waking.
        if (id == kSelectionTimer) KillTimer(kSelectionTimer);
        // A timer that fires after a stop, or in the scheme instance, does no work here.
        if (IsOperatorInstance() && RunFlag()) {
            if (id == kSelectionTimer) SelectChannels();
            if (id == kAcquisitionTimer) Acquire();
        }
        CJovBasicOle::OnTimer(id);
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        Layout();
    }
    void PublishPins() override {
        CJovBasicOle::PublishPins();
        Layout();
    }
    void Layout() {
        if (!chart_.Exists()) return;
        chart_.Move(0, 0, width_, height_);
        if (tv::Control* c = chart_.Control()) c->Invalidate();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        chart_.Enable(run);
        // Colours travel to the chart at the start of a run and back at its end, so colours_ holds
        // what was last seen on the chart.
        if (run) {
            if (activate_ != 0) StartAcquisition();
            GiveColoursToChart();
        } else {
            KillTimer(kAcquisitionTimer);
            TakeColoursFromChart();
        }
        if (IsOperatorInstance()) SetComponentSize(width_, height_);
    }

    // Only the operator instance reads; the scheme instance has no timer that would wake it for nothing.
    void StartAcquisition() {
        if (IsOperatorInstance()) SetTimer(kAcquisitionTimer, update_ != 0 ? 1000 : 100);
    }

    void GiveColoursToChart() {
        for (std::int32_t i = 0; chart_.Exists() && i < chart_.GetInt(kGraphs) && i < sc::kSlots; ++i) {
            // The chart applies graph properties to the selected graph, so the selection has to
            // come before each colour. The loop ends at the smaller of the chart's graph count and
            // kSlots.
            Put(kSelect, i);
            Put(kGraphColour, static_cast<std::uint32_t>(colours_[static_cast<std::size_t>(i)]));
        }
    }
    void TakeColoursFromChart() {
        for (std::int32_t i = 0; chart_.Exists() && i < chart_.GetInt(kGraphs) && i < sc::kSlots; ++i) {
            Put(kSelect, i);
            // An answer that is not a number leaves the slot's colour as it was.
            if (const auto c = chart_.Get(kGraphColour).ToDouble())
                colours_[static_cast<std::size_t>(i)] = sc::ColourFromNumber(*c);
        }
    }

    // The on/off pin wants exactly 1: a 2 switches the oscilloscope off, although IsNonZero would
    // accept it for the write pin.
    static bool IsOne(const tv::Arrival& in) {
        return in.kind == jov::kind::kFloat ? in.AsFloat() == 1.0f : in.AsInt() == 1;
    }
    // A float is compared as a float because -0.0 has a bit set and would count as non-zero by its
    // bits.
    static bool IsNonZero(const tv::Arrival& in) {
        return in.kind == jov::kind::kFloat ? in.AsFloat() != 0.0f : in.bits != 0;
    }

    void RefreshData(const tv::Arrival& in) override {
        // The interval and axis pins act on float arrivals only; an integer is passed to the base
        // and changes nothing here.
        const bool number = in.kind == jov::kind::kFloat;
        const float v = in.AsFloat();
        switch (in.pin) {
            case kChannels:
                if (IsOperatorInstance()) {
                    channelText_ = in.label;
                    SelectChannels();
                }
                break;
            case kOnOff:
                activate_ = IsOne(in) ? 1 : 0;
                // While stopped only the state is kept, and SetRunMode starts the timer from it.
                if (RunFlag()) {
                    if (activate_ != 0)
                        StartAcquisition();
                    else
                        KillTimer(kAcquisitionTimer);
                }
                break;
            case kInterval:
                if (number && RunFlag()) {
                    // The old view is saved before it is overwritten; the difference tells
                    // FollowChart that the component, not the operator, made the change.
                    savedXLength_ = xLength_;
                    savedXStart_ = xStart_;
                    interval_ = v;
                    xLength_ = v;
                    xStart_ = 0;
                }
                break;
            case kXStartPin:
                if (number && xStart_ < interval_) {
                    savedXStart_ = xStart_;
                    xStart_ = v;
                    // Unlike the Xstart property, the pin keeps the start and shortens the length:
                    // with an interval of 10 and a length of 4, a start of 8 leaves a length of 2.
                    if (xLength_ > interval_ - v) {
                        savedXLength_ = xLength_;
                        xLength_ = interval_ - v;
                    }
                }
                break;
            case kXLengthPin:
                if (number && xLength_ <= interval_) {
                    savedXLength_ = xLength_;
                    xLength_ = v;
                    // Here the start gives way: with an interval of 10 and a start of 7, a length
                    // of 5 moves the start to 5.
                    if (xStart_ > interval_ - v) {
                        savedXStart_ = xStart_;
                        xStart_ = interval_ - v;
                    }
                }
                break;
            case kYStartPin:
            case kYLengthPin:
                if (number) {
                    (in.pin == kYStartPin ? yStart_ : yLength_) = v;
                    if (RunFlag() && activate_ != 0) {
                        // Y goes to the chart at once because FollowChart always takes the chart's
                        // Y view; a value left waiting would be overwritten on the next tick.
                        Put(kYViewLength, static_cast<double>(yLength_));
                        Put(kYViewStart, static_cast<double>(yStart_));
                    }
                }
                break;
            case kWrite:
                if (RunFlag() && IsOperatorInstance() && IsNonZero(in)) {
                    // The path is settled now, but the data comes from the next ReadCycle, which
                    // finds writeRequest_ set.
                    resultPath_ = jov::charts::ResultFileToWrite(*this, fileName_, QStringLiteral("osc.dtu"));
                    writeRequest_ = true;
                }
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // The selection holds positions in the current channel list, so it has to be made again from
    // the text whenever that list changes.
    void SelectChannels() { selection_ = sc::SelectChannels(channelText_, ChannelLists().newChannels); }

    // The frequency of the first filled slot, else of channel 0, and the limits of a read at it.
    void UpdateFrequency() {
        frequency_ = server_.GetChannelFrequency(0);
        if (slots_[0] != kNoSlot) frequency_ = server_.GetChannelFrequency(slots_[0]);
    }
    // Uses frequency_, so UpdateFrequency must have run. Decimation divides the rate: 10000 with
    // k_ = 2 gives 100 samples a second.
    sc::IntervalLimits Limits() { return sc::LimitsFor(server_.GetBufferLength(k_), frequency_ / std::pow(10.0, k_)); }

    void Acquire() {
        if (!server_.HasWindow()) return;
        // A selection longer than kSlots is cut, and the channels beyond it are not read.
        const std::size_t chosen = std::min<std::size_t>(selection_.size(), sc::kSlots);
        for (std::size_t i = 0; i < chosen; ++i) {
            slots_[i] = selection_[i].position;
            slotNames_[i] = selection_[i].name;
        }
        // Called after the slots are filled because it looks at slot 0.
        UpdateFrequency();
        if (slots_[0] == kNoSlot) {
            // One graph; the hiding goes to graph 1, which is not there, so the chart keeps its first graph as it was.
            Put(kGraphs, 1);
            Put(kSelect, 1);
            Put(kShown, 0);
        } else {
            ReadCycle();
        }
        // Emptied so that a shorter selection on the next tick leaves no old channels behind it.
        slots_.fill(kNoSlot);
    }

    void ReadCycle() {
        // The new update period takes effect here, inside a tick of the old timer.
        if (activate_ != 0 && restartTimer_ != 0) {
            KillTimer(kAcquisitionTimer);
            StartAcquisition();
            restartTimer_ = 0;
        }
        const double rate = frequency_ / std::pow(10.0, k_);
        // Without a rate (a channel gone from the server) nothing is read, and the interval is left as it was.
        std::int32_t m = 0;
        if (rate > 0 && std::isfinite(rate)) {
            limits_ = Limits();
            interval_ = sc::ClampInterval(interval_, limits_);
            // A rate of 5000 over 2 s gives 10000 samples. The limit is applied to the double,
            // before the cast, so a huge product cannot overflow; it also keeps the doubled read
            // within samples_.
            m = static_cast<std::int32_t>(std::min<double>(rate * interval_, kLongestBlock));
        }
        // Runs even when m is 0, so the view stays in step without data. The point count and the
        // graph count are set before any block is handed over.
        FollowChart(m);
        ShowGraphCount();

        // Taken once for the whole tick, so that the columns of one file belong together.
        const bool writing = writeRequest_;
        sc::ResultRecord record;
        // Declared outside the loop: a channel without a trigger point is drawn from the offset
        // last found in an earlier slot, or from 0.
        std::int32_t offset = 0;
        // A triggered read is twice as long so that a full block remains after the trigger: with m
        // = 1000 and an offset of 300, samples 300 to 1299 of the 2000 are drawn.
        const std::size_t read = static_cast<std::size_t>(synchro_ ? 2 * m : m);
        for (std::size_t i = 0; i < sc::kSlots && slots_[i] != kNoSlot; ++i) {
            const std::int32_t p = slots_[i];
            const double t = server_.GetChannelTime(p);
            const QString unit = server_.GetChannelUnit(p);
            // A block the server did not deliver is not drawn: the buffer still holds another channel's samples.
            const bool filled =
                m > 0 && server_.GetData(p, k_, t, static_cast<std::int32_t>(read), samples_.WithCount(read)) == 0;
            if (filled && synchro_) {
                if (const auto found = sc::TriggerOffset(samples_.Floats(), m, synchroLevel_)) offset = *found;
            }
            // The file's block is not shifted by the trigger: AddColumn is given m and the time t,
            // not the offset.
            if (writing && m > 0) AddColumn(record, i, p, t, m);
            // Visibility, data and format below all go to the selected graph.
            Put(kSelect, static_cast<std::int32_t>(i));
            Put(kShown, filled ? 1 : 0);
            if (filled)
                chart_.Call(kData, {samples_.Sub(static_cast<std::size_t>(filled && synchro_ ? offset : 0),
                                                 static_cast<std::size_t>(m))});
            // The text is a format in which only %.2f may act, so a percent sign in a name or
            // unit, such as "%" for a load, has to be escaped.
            chart_.Call(kGraphFormat,
                        {tv::EscapePercent(slotNames_[i]) + QStringLiteral(" = %.2f ") + tv::EscapePercent(unit)});
        }
        // Done once, after every graph has its new block.
        if (autoscale_) chart_.Call(kAutoscaleY);
        if (writing) {
            // A file dialog that was cancelled leaves no path, and then nothing is written.
            if (!resultPath_.isEmpty()) {
                record.count = m;
                record.interval = interval_;
                record.path = resultPath_;
                // The rate after decimation: a channel at 50000 with k_ = 1 is recorded as about
                // 5000.
                record.frequency = static_cast<float>(server_.GetChannelFrequency(slots_[0]) *
                                                      std::pow(static_cast<double>(0.1f), k_));
                record.written = tv::Clock::WallNow();
                // The record is moved to the writer and must not be used after this.
                writer_.Submit(std::move(record));
            }
            // Cleared after a cancelled dialog as well, or each later tick would treat the request
            // as still open.
            writeRequest_ = false;
        }
    }

    // The block of slot i for the file, read afresh; a channel whose read fails has no column.
    void AddColumn(sc::ResultRecord& record, std::size_t i, std::int32_t p, double t, std::int32_t m) {
        sc::ResultColumn column;
        tv::ArrayView block;
        try {
            // A separate buffer is needed: samples_ holds the block that ReadCycle draws after
            // this call, and reading into it would overwrite that block. If memory runs out, only
            // this column is lost and drawing goes on.
            block = tv::ArrayView::NewFloats(static_cast<std::size_t>(m));
            if (server_.GetData(p, k_, t, m, block) != 0) return;
            const std::span<const float> got = block.Floats();
            column.samples.assign(got.begin(), got.end());
        } catch (const std::bad_alloc&) {
            return;
        }
        column.unit = server_.GetChannelUnit(p);
        column.name = slotNames_[i];
        record.columns.push_back(std::move(column));
    }

    // Brings the component's view and the chart's into step: what the component changed since they last agreed
    // goes to the chart, what the operator changed on the chart comes back.
    void FollowChart(std::int32_t m) {
        if (!chart_.Exists()) return;
        // Suppose both sides agreed on a start of 2. If a pin then sets 3, xStart_ differs from
        // savedXStart_ and the 3 is sent to the chart; if the operator scrolls to 5, xStart_ still
        // equals the saved 2 and the 5 is taken over.
        if (tv::BeyondTolerance(chart_.GetDouble(kXViewStart), static_cast<double>(xStart_))) {
            if (tv::BeyondTolerance(xStart_, savedXStart_)) {
                if (xStart_ + xLength_ > interval_) xLength_ = interval_ - xStart_;
                PushX();
            } else {
                xStart_ = static_cast<float>(chart_.GetDouble(kXViewStart));
            }
        }
        if (tv::BeyondTolerance(chart_.GetDouble(kXViewLength), static_cast<double>(xLength_))) {
            if (tv::BeyondTolerance(xLength_, savedXLength_)) {
                // A new length keeps its value and moves the start, the reverse of the start's
                // case above.
                if (xStart_ + xLength_ > interval_) xStart_ = interval_ - xLength_;
                PushX();
            } else {
                xLength_ = static_cast<float>(chart_.GetDouble(kXViewLength));
            }
        }
        // For Y no earlier value is saved, so the chart's view always wins.
        if (tv::BeyondTolerance(chart_.GetDouble(kYViewStart), static_cast<double>(yStart_)))
            yStart_ = static_cast<float>(chart_.GetDouble(kYViewStart));
        if (tv::BeyondTolerance(chart_.GetDouble(kYViewLength), static_cast<double>(yLength_)))
            yLength_ = static_cast<float>(chart_.GetDouble(kYViewLength));
        if (chart_.GetInt(kPoints) != m) Put(kPoints, m);
        // Met when the interval came from the pin or was changed by ClampInterval. It stands last
        // so that showing the whole new interval overrides the start and length settled above.
        if (tv::BeyondTolerance(chart_.GetDouble(kXMax), static_cast<double>(interval_))) {
            Put(kXMax, static_cast<double>(interval_));
            xLength_ = interval_;
            xStart_ = 0;
            Put(kXViewStart, 0.0);
            Put(kXViewLength, static_cast<double>(xLength_));
        }
        // Component and chart agree now; the next change of either is told from this.
        savedXStart_ = xStart_;
        savedXLength_ = xLength_;
    }

    void ShowGraphCount() {
        const auto count = static_cast<std::int32_t>(
            std::count_if(slots_.begin(), slots_.end(), [](std::int32_t s) { return s != kNoSlot; }));
        // With an unchanged count the chart keeps its graphs and colours; otherwise the colours
        // are given again, since added graphs do not have theirs yet.
        if (chart_.GetInt(kGraphs) == count) return;
        Put(kGraphs, count);
        GiveColoursToChart();
    }

    // The X range and the whole visible window, as the component holds them.
    void PushRangeAndView() {
        Put(kXMin, 0.0);
        Put(kXMax, static_cast<double>(interval_));
        Put(kXViewStart, static_cast<double>(xStart_));
        Put(kXViewLength, static_cast<double>(xLength_));
        Put(kYViewStart, static_cast<double>(yStart_));
        Put(kYViewLength, static_cast<double>(yLength_));
    }
    void PushX() {
        Put(kXViewLength, static_cast<double>(xLength_));
        Put(kXViewStart, static_cast<double>(xStart_));
    }

    void Put(tv::DispId id, tv::Variant v) const { chart_.Put(id, std::move(v)); }
    void Modified() { SetModifiedFlag(); }

    jov::charts::HostedChart chart_;
    tv::CDOstrel server_;
    // 0 is the 100 ms period, any other value 1 s.
    std::int32_t update_ = 0;
    // The decimation as a power of ten: 3 stands for 1000.
    std::int32_t k_ = 0;
    float interval_ = 1;
    bool synchro_ = false;
    float synchroLevel_ = 0;
    std::int32_t restartTimer_ = 0;
    std::vector<sc::Selected> selection_;
    std::array<QString, sc::kSlots> slotNames_;
    // Channel positions for the current tick only; between ticks all are kNoSlot.
    std::array<std::int32_t, sc::kSlots> slots_{};
    std::int32_t activate_ = 0;
    float xStart_ = 0, xLength_ = 0, yStart_ = 0, yLength_ = 0;
    // The X view as component and chart last agreed on it, or as it was before a pin changed it.
    float savedXStart_ = 0, savedXLength_ = 0;
    std::array<std::int32_t, sc::kSlots> colours_{};
    sc::IntervalLimits limits_;
    double frequency_ = 0;
    // Twice the longest block, for a triggered read; its pages cost memory only once they are read into.
    tv::ArrayView samples_ = tv::ArrayView::NewFloats(2 * kLongestBlock);
    bool writeRequest_ = false;
    QString fileName_, resultPath_;
    bool autoscale_ = true;
    // Kept as text so that the selection can be made again when the server's channels change.
    QString channelText_;
    // Last, so that it is joined before the rest goes.
    sc::ResultWriter writer_{[this](const QString& failure) { PostFailure(failure); }};
};

JOV_COMPONENT(CJovMultiOscCtrl, {.progId = "JOV.MultiOsc.1",
                                 .name = "Многоканальный осциллограф",
                                 .group = jov::Group::Channel,
                                 .icon = "≋",
                                 .inOperate = true,
                                 .help = "Осциллограммы до 60 каналов сервера на одном графике с синхронизацией по "
                                         "уровню и записью в файл результатов",
                                 .classId = "{4CFD1325-AF44-423A-8CB9-B33183A41DA9}"})
