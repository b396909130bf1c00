// PID regulator from a table: the set point follows a table of values and times on a clock of its own that a start
// pulse starts; the operator instance regulates and shows the table, the progress and the measured value.
#include "components/scalar/JOVPIDRegulatorFromTable/setpoint_table.h"
#include "components/scalar/JOVPIDRegulatorFromTable/table_view.h"
#include "components/scalar/common/pid_regulator.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using jov::scalar::SetPointTable;

class CJOVPIDRegulatorFromTableCtrl final : public jov::scalar::CPidRegulatorCtrl {
public:
    CJOVPIDRegulatorFromTableCtrl() : CPidRegulatorCtrl(1e8) {}
    ~CJOVPIDRegulatorFromTableCtrl() override { KillTimer(kClock); }

    static void Describe(tv::Members<CJOVPIDRegulatorFromTableCtrl>& m) {
        using C = CJOVPIDRegulatorFromTableCtrl;
        DescribePid(m, {.enabled = 1, .prop = 2, .integr = 3, .diff = 4, .max = 5, .min = 6});
        m.Property(7, "ProcessVisible", "Показывать таблицу и ход процесса", &C::GetProcessVisible,
                   &C::SetProcessVisible);
    }

    tv::VBool GetProcessVisible() const { return tv::VBool(processVisible_); }
    void SetProcessVisible(tv::VBool v) {
        DropTrace();
        processVisible_ = static_cast<bool>(v);
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        const std::uint32_t ref = BaseBackColor();
        const QRgb background = qRgb(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
        if (!processVisible_) {
            jov::scalar::PaintBackground(painter, bounds, background);
            return;
        }
        if (!running_) DropTrace();
        const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        const QSize size(static_cast<int>(std::ceil(bounds.Width() * ratio)),
                         static_cast<int>(std::ceil(bounds.Height() * ratio)));
        if (trace_.size() != size || trace_.devicePixelRatio() != ratio) {
            trace_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            trace_.setDevicePixelRatio(ratio);
            QPainter panel(&trace_);
            jov::scalar::PaintTablePanel(panel, bounds, background);
        }
        {
            QPainter process(&trace_);
            jov::scalar::PaintTableProcess(process, bounds,
                                           {.table = table_, .elapsedMs = elapsedMs_, .measured = measured_});
        }
        painter.drawImage(QPointF(0, 0), trace_);
    }

private:
    enum Pin { kPulse = 1, kValues, kTimes, kControl, kOutput, kReset };
    static constexpr std::uint32_t kClock = 1;
    // The clock counts its ticks, not measured time: stored tables were timed against this count.
    static constexpr std::int32_t kTickMs = 20;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("ПИД-регулятор из таблицы"));
        ApplyStandardSize(180, 100, 130, 70, true);
        AddPin(Pulse(kPulse).At(1.0f / 6));
        AddPin(jov::Input(kValues, jov::PinType::IN_PARRAY, "Значения", "На входе массив значений")
                   .At(1.0f / 3)
                   .Flags(false, false));
        AddPin(jov::Input(kTimes, jov::PinType::IN_PARRAY, "Время", "На входе массив времени, с")
                   .At(0.5f)
                   .Flags(false, false));
        AddPin(Control(kControl).At(2.0f / 3));
        AddPin(Output(kOutput));
        AddPin(Reset(kReset).At(5.0f / 6));
        AddPropertyManagerPin();
    }

    void OnClose() override {
        KillTimer(kClock);
        CPidRegulatorCtrl::OnClose();
    }

    void OnSize(int type, int cx, int cy) override {
        CPidRegulatorCtrl::OnSize(type, cx, cy);
        DropTrace();
        Invalidate();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        const tv::LResult result = CPidRegulatorCtrl::WindowProc(message, wParam, lParam);
        if (message == tv::msg::kMove) {
            DropTrace();
            Invalidate();
        }
        return result;
    }

    void OnEnabledChanged() override { DropTrace(); }

    void RefreshData(const tv::Arrival& in) override {
        if (enabled_) {
            switch (in.pin) {
                case kPulse:
                    law_.Reset();
                    firstStep_ = true;
                    running_ = in.bits != 0;
                    // Every run starts at the first segment, so that a second run does not continue the first.
                    segment_ = 1;
                    if (table_.Complete()) {
                        StartClock();
                        Regulate();
                    }
                    break;
                case kControl:
                    measured_ = in.AsFloat();
                    Regulate();
                    break;
                case kReset:
                    if (in.bits != 0) {
                        segment_ = 1;
                        law_.ResetIntegral();
                    }
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (!enabled_ || in.count <= 0 || in.array.Kind() != tv::ElementKind::Float) return;
        // Read in place: a sender that sends again rewrites the table.
        const tv::ArrayView rows = in.array.WithCount(static_cast<std::size_t>(in.count));
        if (in.pin == kValues) table_.SetValues(rows);
        if (in.pin == kTimes) table_.SetTimes(rows);
        if ((in.pin == kValues || in.pin == kTimes) && table_.Complete()) {
            DropTrace();
            Invalidate();
        }
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kClock) {
            CPidRegulatorCtrl::OnTimer(id);
            return;
        }
        if (running_ && enabled_ && IsOperatorInstance())
            elapsedMs_ += kTickMs;
        else
            KillTimer(kClock);
    }

    void StartClock() {
        if (!IsOperatorInstance()) return;
        elapsedMs_ = 0;
        SetTimer(kClock, kTickMs);
    }

    void Regulate() {
        if (!IsOperatorInstance()) return;
        if (!running_ || !enabled_ || !table_.Complete()) {
            law_.Reset();
            return;
        }
        if (firstStep_) {
            firstStep_ = false;
            Send(kOutput, jov::scalar::ClampOutput(table_.Value(0), gains_));
            return;
        }
        const auto seconds = static_cast<float>(elapsedMs_ / 1000);
        if (seconds > table_.Time(table_.UpperRow(segment_)))
            FindSegment();  // the set point stays as it was for this step
        else
            setPoint_ = table_.SetPointAt(segment_, seconds);
        const float out = law_.Step(setPoint_, measured_, gains_);
        if (running_) Send(kOutput, out);
        if (processVisible_) Invalidate();
    }

    // Past the table's end the run is over: nothing more is sent and the clock stops at its next tick.
    void FindSegment() {
        const auto segment = table_.FindSegment(static_cast<float>((elapsedMs_ + kTickMs) / 1000));
        if (segment)
            segment_ = *segment;
        else
            running_ = false;
    }

    // The next paint starts again from the bare panel.
    void DropTrace() { trace_ = QImage(); }

    SetPointTable table_;
    float setPoint_ = 0.0f;
    std::int32_t elapsedMs_ = 0;
    bool firstStep_ = true;
    std::int32_t segment_ = 1;
    bool processVisible_ = false;
    // The picture of the current run: each paint draws over it, until a stop, a new table, a move or a change of the
    // view drops it.
    QImage trace_;
};

JOV_COMPONENT(CJOVPIDRegulatorFromTableCtrl, {.progId = "JOV.PIDRegulatorFromTable.1",
                                              .name = "ПИД регулятор из таблицы",
                                              .group = jov::Group::Scalar,
                                              .icon = "PIDt",
                                              .inOperate = true,
                                              .help = "Ведёт измеряемое значение по таблице уставок с ПИД-законом"})
