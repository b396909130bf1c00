// The polar chart: up to 60 float arrays, named by their labels, drawn round a circle by the suite's polar chart
// (the element index is the angle, the value the radius). It scales the radial axis to the values, redraws on a
// sync pulse, clears on a pulse and appends what it shows to a result file on a write pulse.
#include "base/component.h"
#include "components/charts/common/hosted_chart.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

using namespace jov::charts;

// Class id of the hosted control: OnCreate passes it to CreateInnerControl, and polar_ then adopts
// what was created.
constexpr const char* kPolarChartClassId = "{BD059969-690A-4F19-840D-5272EBB2FF43}";

// The polar chart's dispatch ids.
enum Polar : tv::DispId {
    kAngleStart = 3,
    kAngleRange = 4,
    kPoints = 6,
    kPolar8 = 8,
    kPolar9 = 9,
    // Chooses the graph that the following calls act on. The data, the colour and the value format
    // go to the graph selected last, so the loops over the slots put kSelect first.
    kSelect = 10,
    kBack = 11,
    // The radial view is a start and a length, while this component keeps a start and an end, so
    // the code converts in both directions. A view from 2 to 10 is start 2 and length 8.
    kViewLength = 12,
    kViewStart = 13,
    kPolar18 = 18,
    kPolar19 = 19,
    kGridColour = 20,
    kPolar21 = 21,
    kPolar23 = 23,
    kGraphs = 27,
    kSelectedColor = 28,
    kValueFormat = 29,
    kAngleFormat = 30,
    kData = 32,
    kCopyPicture = 40,
    kCopyData = 41,
    kDataText = 42,
};

// SetRunMode(true) gives these to the first 24 slots in order, over any stored colour; slots from
// index 24 on keep the colours they had.
constexpr std::uint32_t kRunColours[24] = {
    0x000080, 0x008000, 0x800000, 0x0000FF, 0x00FF00, 0xFF0000, 0x008080, 0x808000,
    0x800080, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFF0080, 0x00FF80, 0xFF8000, 0x80FF00,
    0x8000FF, 0x0080FF, 0x80FF80, 0xFF8080, 0x8080FF, 0x80FFFF, 0xFFFF80, 0xFF80FF,
};

}  // namespace

// Arrays and pulses take separate paths. RefreshData2 files an arriving array in graphs_ together
// with its range and draws nothing; a sync pulse in RefreshData then lets RedrawGraphs send the
// whole table to the chart. A slot's index in graphs_ is also its graph number in the chart, so
// slots must not be renumbered on the way.
class CJovPolarGridCtrl final : public CJovBasicOle {
public:
    // These ids are the component's own and unrelated to the chart's ids in Polar: 8 is BackColor
    // here, while the chart's background is kBack, 11.
    static void Describe(tv::Members<CJovPolarGridCtrl>& m) {
        using C = CJovPolarGridCtrl;
        // -552 is the standard automation dispatch id for an AboutBox method.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Autoscale", "Автомасштаб по радиусу", &C::GetAutoscale, &C::SetAutoscale).Alias("YAutoscale");
        m.Property(2, "YString", "Единица измерения значений", &C::GetYString, &C::SetYString);
        m.Property(3, "Ystart", "Начало отображения по радиусу", &C::GetYstart, &C::SetYstart);
        m.Property(4, "Yfinish", "Конец отображения по радиусу", &C::GetYfinish, &C::SetYfinish);
        m.Property(5, "FileName", "Имя файла записи", &C::GetFileName, &C::SetFileName);
        m.Property(6, "XPrecision", "Точность отображения угла (1, 0.1 ... 0.000001)", &C::GetXPrecision,
                   &C::SetXPrecision);
        m.Property(7, "YPrecision", "Точность отображения значений (1, 0.1 ... 0.000001)", &C::GetYPrecision,
                   &C::SetYPrecision);
        m.Property(8, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(9, "GridColor", "Цвет сетки", &C::GetGridColor, &C::SetGridColor);
        m.Method(10, "CopyPicture", "Копировать рисунок в буфер обмена", &C::CopyPicture);
        m.Method(11, "CopyData", "Копировать данные в буфер обмена", &C::CopyData);
    }

    CJovPolarGridCtrl() {
        // The same colour, 255, is the default in DoPropExchange, so a slot without a stored
        // colour starts out alike on both paths.
        for (int i = 0; i < kGraphSlots; ++i)
            graphs_[i].color = 0xFF;
    }

    tv::VBool GetAutoscale() const { return tv::VBool(autoscale_); }
    void SetAutoscale(tv::VBool v) {
        // Automation writes true as -1, so the test is for non-zero and not for 1.
        autoscale_ = v.raw != 0;
        SetModifiedFlag();
        // Switching autoscale on rescales at once while running. Switching it off sends the graphs
        // again but leaves the radial view where it was, because UpdateRadialAxis returns before
        // touching it.
        if (RunFlag()) RedrawGraphs();
    }
    QString GetYString() const { return yUnit_; }
    void SetYString(QString v) {
        // The unit is not sent from here: it reaches the chart inside the value format at the next
        // RedrawGraphs, and the file header at the next Export.
        yUnit_ = std::move(v);
        SetModifiedFlag();
    }
    float GetYstart() const { return start_; }
    void SetYstart(float v) {
        start_ = v;
        SetModifiedFlag();
        // Outside run mode the value is just kept; SetRunMode(true) sends it to the chart later.
        if (RunFlag()) Put(kViewStart, v);
    }
    float GetYfinish() const { return end_; }
    void SetYfinish(float v) {
        end_ = v;
        SetModifiedFlag();
        // An end at or below the start is stored but gives no usable length, so the chart keeps
        // the one it has. With start 2, an end of 10 sends 8 and an end of 1 sends nothing.
        if (RunFlag() && end_ - start_ > 0) Put(kViewLength, end_ - start_);
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) {
        fileName_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetXPrecision() const { return PrecisionText(xPrecision_); }
    void SetXPrecision(QString v) {
        // Kept as a number of decimals, which RedrawGraphs inserts into the printf-style format: 2
        // becomes "%.2f". A change shows at the next redraw.
        xPrecision_ = PrecisionFromText(v);
        SetModifiedFlag();
    }
    QString GetYPrecision() const { return PrecisionText(yPrecision_); }
    void SetYPrecision(QString v) {
        yPrecision_ = PrecisionFromText(v);
        SetModifiedFlag();
    }
    std::int32_t GetBackColor() const { return static_cast<std::int32_t>(back_); }
    void SetBackColor(std::int32_t v) {
        // The comma joins both actions under the if: an unchanged colour is not sent to the chart
        // again. The casts only reinterpret the bits, since automation passes the colour as a
        // signed number.
        if (static_cast<std::uint32_t>(v) != back_) back_ = static_cast<std::uint32_t>(v), Put(kBack, back_);
        SetModifiedFlag();
    }
    std::int32_t GetGridColor() const { return static_cast<std::int32_t>(gridColour_); }
    void SetGridColor(std::int32_t v) {
        if (static_cast<std::uint32_t>(v) != gridColour_)
            gridColour_ = static_cast<std::uint32_t>(v), Put(kGridColour, gridColour_);
        SetModifiedFlag();
    }
    void CopyPicture() {
        SetModifiedFlag();
        // The chart is created in the operator instance alone, so there is nothing to copy from
        // elsewhere.
        if (IsOperatorInstance()) polar_.Call(kCopyPicture);
    }
    void CopyData() {
        if (IsOperatorInstance()) polar_.Call(kCopyData);
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        FillPageBackground(p, bounds, backColor_);
    }

private:
    enum Pin { kY = 1, kSync, kClear, kWrite };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("График в полярных координатах"));
        ApplyStandardSize(115, 84, 200, 200, true);
        using jov::PinType;
        AddPin(jov::Input(kY, PinType::IN_PARRAY, "{ Y }", "Данные Y для отображения")
                   .At(0.2f)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kSync, PinType::IN_BOOL, "Синхро", "Синхронизация")
                   .At(0.4f)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kClear, PinType::IN_BOOL, "Сброс", "Очистка графика")
                   .At(0.6f)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Запись информации в файл")
                   .At(0.8f)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPropertyManagerPin();
        // The pins above are added in either kind of instance; everything below needs the chart
        // and is skipped when there is none.
        if (!IsOperatorInstance() || !CreateInnerControl(QString::fromLatin1(kPolarChartClassId), false)) return;
        // This has to come before the first Put, which goes through polar_.
        polar_.Adopt(InnerControl());
        Put(kPolar19, 0xC02020u);
        Put(kPolar18, 0x8000u);
        Put(kBack, 0xD8E9ECu);
        Put(kGridColour, 0xC0C0u);
        Put(kPolar8, 1);
        // A full turn, which with the angle start of 0 below spreads the elements over the whole
        // circle.
        Put(kAngleRange, 360.0f);
        // Start and length together make a view from -1000000 to 1000000, which holds until run
        // mode or autoscale sets a narrower one.
        Put(kViewStart, -1000000.0f);
        Put(kViewLength, 2000000.0f);
        Put(kPolar9, 1);
        Put(kPolar23, 0);
        Put(kAngleStart, 0.0f);
        Put(kPolar21, 0.0f);
        // The stored colours came before the chart did.
        Put(kBack, back_);
        Put(kGridColour, gridColour_);
    }

    // One sequence of calls serves both loading and saving. Names repeat, for each slot and for
    // the two colours at the end, so it is the order of the calls that ties a stored value to its
    // field: moving, adding or dropping one in the middle would shift those after it in existing
    // projects.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // With an older version on either side none of these fields is exchanged, and the members
        // keep the values they have.
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) {
            px.Exchange(QStringLiteral("Количество возможных графиков"), maxGraphs_, 60);
            // The table gives its count through a getter and a setter, so the value passes through
            // a local: on saving it goes out unchanged, on loading SetUsed takes the new one.
            std::int32_t used = graphs_.Used();
            px.Exchange(QStringLiteral("Количество нарисованных графиков"), used, 0);
            graphs_.SetUsed(used);
            for (int i = 0; i < kGraphSlots; ++i) {
                px.Exchange(QStringLiteral("Идентификатор графика"), graphs_[i].name, QString());
                std::int32_t colour = static_cast<std::int32_t>(graphs_[i].color);
                px.Exchange(QStringLiteral("Цвет графика"), colour, 255);
                graphs_[i].color = static_cast<std::uint32_t>(colour);
            }
            px.Exchange(QStringLiteral("Автомасштаб по оси Y"), autoscale_, true);
            px.Exchange(QStringLiteral("Единица измерения по оси Y"), yUnit_, QString());
            px.Exchange(QStringLiteral("Начало отображения по оси Y"), start_, 0.0f);
            px.Exchange(QStringLiteral("Конец отображения по оси Y"), end_, 1.0f);
            px.Exchange(QStringLiteral("Имя файла записи"), fileName_, QString());
            px.Exchange(QStringLiteral("Точность отображения по оси X"), xPrecision_, 2);
            px.Exchange(QStringLiteral("Точность отображения по оси Y"), yPrecision_, 2);
            // Two settings under one name, as stored projects have them: the background, then the grid.
            px.Exchange(QStringLiteral("Цвет фона"), back_, 0xD8E9ECu);
            px.Exchange(QStringLiteral("Цвет фона"), gridColour_, 0xC0C0u);
        }
        // Loading can also happen when the chart already exists; the opposite order is covered at
        // the end of OnCreate, which puts the same two colours.
        if (px.IsLoading()) Put(kBack, back_), Put(kGridColour, gridColour_);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Names are dropped on starting and on stopping, so no graph carries over from one run to the
    // next. The view travels both ways: stored values go to the chart on start, and the chart's
    // values come back on stop.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        polar_.Enable(run);
        graphs_.ClearNames();
        Put(kGraphs, 0);
        if (run && IsOperatorInstance()) {
            for (int i = 0; i < 24; ++i)
                graphs_[i].color = kRunColours[i];
            ApplyGraphColours();
        }
        // The names are gone already; what this adds on starting is the reset of points_, so that
        // a sync pulse before the first array draws nothing.
        if (run) ClearGraphs();
        if (IsOperatorInstance()) {
            if (run) {
                Put(kViewStart, start_);
                if (end_ - start_ > 0) Put(kViewLength, end_ - start_);
            } else {
                // Autoscale may have moved the view during the run, so the last one shown becomes
                // the stored range. Start 2 and length 8 come back as 2 and 10.
                const double s = polar_.GetDouble(kViewStart);
                start_ = static_cast<float>(s);
                end_ = static_cast<float>(polar_.GetDouble(kViewLength) + s);
            }
        }
    }

    // Stores the array and its range, without drawing. An array that is null or has no label
    // reaches no slot, yet its count still goes into points_.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kY) return;
        // A count of 5 stays 5, and 0 becomes 1. RedrawGraphs does nothing at 1 or less, so a sync
        // pulse right after an empty array leaves the picture as it is.
        const std::int32_t counted = in.count > 0 ? in.count : in.count + 1;
        // An empty array keeps its place in the count but is read nothing from.
        const std::int32_t readable = in.count > 0 ? in.count : 0;
        if (!in.array.IsNull() && !in.label.isEmpty()) {
            const auto outcome = graphs_.Set(in.label, in.array, readable);
            // The table is searched by label again because Set returns an outcome and not the
            // slot. The range is worked out here once per array, so that a redraw need not go
            // through the values.
            for (int i = 0; i < kGraphSlots; ++i) {
                GraphSlot& s = graphs_[i];
                if (s.name != in.label) continue;
                const auto values = FloatsOf(s.data, s.count);
                // minmax_element on an empty range would give iterators that must not be
                // dereferenced. The slot keeps its earlier range then, and UpdateRadialAxis passes
                // over it because its count is 0.
                if (!values.empty()) {
                    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
                    s.min = *lo, s.max = *hi;
                }
                break;
            }
            // Other outcomes leave the number of graphs as the chart knows it, so an ordinary
            // update of a known label costs no calls to the chart.
            if (outcome == GraphTable::Outcome::Added || outcome == GraphTable::Outcome::Full) {
                Put(kGraphs, graphs_.Used());
                ApplyGraphColours();
            }
        }
        // One point count serves all the graphs: the latest arrival on the pin sets it, whichever
        // label it had.
        points_ = counted;
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kSync:
                // Sync and clear react to any non-zero bits, while the write pulse below must be
                // exactly 1 and needs run mode as well.
                if (in.bits != 0 && IsOperatorInstance()) RedrawGraphs();
                break;
            case kClear:
                if (in.bits != 0) ClearGraphs();
                break;
            case kWrite:
                if (RunFlag() && IsOperatorInstance() && in.AsInt() == 1) Export();
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // Sends the axis first and then each used slot: select, data, angle format, value format.
    void RedrawGraphs() {
        // 0 means cleared or nothing received yet, 1 also stands for an empty array; neither gives
        // a curve.
        if (points_ <= 1) return;
        UpdateRadialAxis();
        for (int i = 0; i < kGraphSlots; ++i) {
            const GraphSlot& s = graphs_[i];
            if (s.Free()) continue;
            Put(kSelect, i);
            // Only the first s.count elements belong to the graph, so the view is cut to that
            // length before it is handed over.
            polar_.Call(kData, {s.data.WithCount(static_cast<std::size_t>(s.count))});
            polar_.Call(kAngleFormat,
                        {QStringLiteral("Угол = %.") + QString::number(xPrecision_) + QStringLiteral("f°")});
            // The name and unit become part of a format string, so their percent signs are escaped
            // or the chart would read them as conversions. Name "U", precision 3 and unit "В" give
            // "U = %.3f В".
            polar_.Call(kValueFormat,
                        {tv::EscapePercent(s.name) + QStringLiteral(" = %.") + QString::number(yPrecision_) +
                         QStringLiteral("f ") + tv::EscapePercent(yUnit_)});
        }
    }

    void UpdateRadialAxis() {
        // Read first, so that the chart is written to only when the number of points has really
        // changed.
        if (polar_.GetInt(kPoints) != points_) Put(kPoints, points_);
        if (!autoscale_) return;
        // The limits start the wrong way round, so if no graph takes part hi stays below lo and
        // the test further down leaves the view alone.
        float hi = -1000000.0f, lo = 1000000.0f;
        // A graph whose last array was empty shows nothing, so its range (a new slot's 0 to 10, or the values it
        // showed before) takes no part in the scale.
        for (int i = 0; i < kGraphSlots; ++i) {
            if (graphs_[i].Free() || graphs_[i].count <= 0) continue;
            hi = std::max(hi, graphs_[i].max);
            lo = std::min(lo, graphs_[i].min);
        }
        // Adds a tenth of the span on each side. Values from 0 to 10 give length 12 and start -1,
        // so the view runs from -1 to 11. When all values are equal there is no span, and the view
        // stays.
        if (hi > lo) {
            Put(kViewLength, (hi - lo) * 1.2f);
            Put(kViewStart, lo - (hi - lo) * 0.1f);
        }
    }

    void ClearGraphs() {
        graphs_.ClearNames();
        Put(kGraphs, 0);
        // With zero points RedrawGraphs returns at once, now and on each sync pulse, until another
        // array arrives.
        points_ = 0;
        RedrawGraphs();
    }

    // Goes through all slots, used or not, and leaves the last one selected; a caller that wants
    // another graph must select it itself.
    void ApplyGraphColours() {
        for (int i = 0; i < kGraphSlots; ++i) {
            Put(kSelect, i);
            Put(kSelectedColor, graphs_[i].color);
        }
    }

    // Appends one block (header and the chart's data, taken at the pulse) to the result file.
    void Export() {
        // The last argument is the file name offered for when fileName_ does not settle it; an
        // empty result means there is nothing to write to, and the pulse is dropped.
        const QString path = ResultFileToWrite(*this, fileName_, QStringLiteral("polar.dtu"));
        if (path.isEmpty() || !polar_.Exists()) return;
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        const bool valid = now.isValid();
        // Pads to two digits: 7 becomes "07".
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        QString text = QStringLiteral("Данные эксперимента\n");
        text += QStringLiteral("Дата:   ") +
                (valid ? two(now.date().year()) + u'-' + two(now.date().month()) + u'-' + two(now.date().day())
                       : QStringLiteral("-1--1--1")) +
                u'\n';
        text += QStringLiteral("Время:  ") +
                (valid ? two(now.time().hour()) + u':' + two(now.time().minute()) + u':' + two(now.time().second())
                       : QStringLiteral("-1:-1:-1")) +
                u'\n';
        // Names and units grow side by side, one tab-separated column per used slot in slot order,
        // so the two header lines stay aligned.
        QString names = QStringLiteral("Угол"), units = QStringLiteral("°");
        for (int i = 0; i < kGraphSlots; ++i) {
            if (graphs_[i].Free()) continue;
            names += u'\t' + graphs_[i].name;
            units += u'\t' + yUnit_;
        }
        text += names + u'\n' + units + u'\n';
        // The table itself comes from the chart as text. If the answer is no text, the block
        // consists of the header alone.
        text += polar_.Call(kDataText).ToText().value_or(QString());
        QFile file(tv::NativePath(path));
        // A byte order mark belongs only at the very start of a file, so blocks appended to a file
        // with content are encoded without one.
        const bool fresh = !file.exists() || file.size() == 0;
        // A failure reaches nobody else: it is only recorded in the event log.
        const QByteArray bytes =
            tv::EncodeText(text, fresh ? tv::TextEncoding::Utf8WithBom : tv::TextEncoding::Utf8, tv::LineEnds::CrLf);
        // Evaluated left to right, so each step runs only if the one before succeeded; a short
        // write counts as a failure too. Append keeps the blocks of earlier pulses.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush())
            ReportFailure(tv::FileNotWrittenText(path, file.errorString()));
    }

    void Put(tv::DispId id, tv::Variant v) const { polar_.Put(id, std::move(v)); }

    HostedChart polar_;
    GraphTable graphs_;
    // points_ is 0 after a clear; the two precisions are numbers of decimals.
    std::int32_t maxGraphs_ = 60, points_ = 0, xPrecision_ = 2, yPrecision_ = 2;
    bool autoscale_ = true;
    QString yUnit_, fileName_;
    // While running the chart may show another view than this pair; SetRunMode(false) brings them
    // together again.
    float start_ = 0, end_ = 1;
    std::uint32_t back_ = 0xD8E9EC, gridColour_ = 0xC0C0;
};

JOV_COMPONENT(CJovPolarGridCtrl,
              {.progId = "JOV.PolarGrid.1",
               .name = "График в полярных координатах",
               .group = jov::Group::Chart,
               .icon = "◎",
               .inOperate = true,
               .help = "Графики массивов в полярных координатах: номер элемента — угол, значение — радиус",
               .classId = "{89C85A85-70B7-48C3-8D0D-A940D52B1C0A}"})
