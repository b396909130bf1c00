// The array chart: up to 60 float arrays, named by their labels, over one X axis (point index, evenly spaced or real
// X values from an X array, or dates), drawn by the suite's grid chart in the operator instance. It paces redraws,
// exchanges the cursor with other components, lets the operator recolour the graphs in a legend panel and writes
// what it shows to a result file.
#include "base/component.h"
#include "components/charts/JOVChartGrid/graph_legend.h"
#include "components/charts/common/hosted_chart.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"
#include "suite/clients/grid_chart_ids.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace {

using namespace jov::charts;

constexpr const char* kGridChartClassId = "{2C9986C7-18D6-4474-BD2D-DE6CA0362B99}";
// Timer 0 repeats for the whole life of the component and polls the cursor. Timer 1 is armed by
// TakeY for one late redraw, and OnTimer kills it when it fires.
constexpr std::uint32_t kCursorTimer = 0, kPacedTimer = 1;
constexpr std::int32_t kPacing = 100;  // ms between redraws without a sync link

using namespace tv::grid_chart;

// The constructor copies these by index, one per graph slot. A list shorter than kGraphSlots would
// still compile and give the remaining slots colour 0.
constexpr std::uint32_t kDefaultColours[kGraphSlots] = {
    0x000080, 0x008000, 0x800000, 0x0000FF, 0x00FF00, 0xFF0000, 0x800040, 0x808000, 0x800080, 0xC08000,
    0x004000, 0xFF00FF, 0xFF0080, 0xFF8080, 0xFF8000, 0x808040, 0x8000FF, 0x000040, 0x000040, 0xFF8080,
    0x8080FF, 0xA00000, 0x400000, 0xFF80FF, 0x8B4027, 0x00CD66, 0x6363EE, 0x2626CD, 0x3333CD, 0x00458B,
    0x7610CD, 0x7832CD, 0x8B475D, 0xFFBF00, 0x9AFA00, 0x228B22, 0x2222B2, 0x9314FF, 0xD30094, 0x8B0000,
    0xCDCD00, 0x00CD66, 0x9314FF, 0xEE00EE, 0xFF309B, 0x4F4F4F, 0x8912EE, 0x8B0000, 0x8B8B00, 0x008B45,
    0xCD0000, 0x006400, 0x8515C7, 0x2F6B55, 0x4F4F2F, 0xD670DA, 0xCD5F3A, 0x3A3A8B, 0x8B008B, 0x08658B,
};

// The index is type_: 0 counts points, 1 takes the X array as evenly spaced, 2 uses dates, 3 uses
// the X values as they are. These texts are also the values of the XYState property and SetXYState
// compares them exactly, so changing one changes what callers must pass.
const char* const kGraphTypes[] = {"y(n)", "y(x) - evenly", "y(t) - long-term", "y(x) - real"};
const char* const kDateFormat = "%d:%02d:%02d %d/%02d/%02d";

}  // namespace

// The fields here hold the settings and the last arrays; the hosted chart exists only in the
// operator instance and is fed from them. TakeX and TakeY store what arrives, UpdateGrafs passes
// it on, and UpdateXAxis sets up the axis before the graphs get their data. A property setter
// therefore stores its value first and then forwards it or asks for a redraw, while OnCreate and
// SetRunMode send the stored values again.
class CJOVChartGridCtrl final : public CJovBasicOle {
public:
    // The first argument is the automation id, shared by methods and properties: methods have 1 to
    // 6 and 26, properties 7 to 25, so a new member needs a number not yet taken. -552 is the
    // standard id of AboutBox. Callers bind to these ids and names, spelling included.
    static void Describe(tv::Members<CJOVChartGridCtrl>& m) {
        using C = CJOVChartGridCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "ClearGrafs", "Очистить график", &C::ClearGrafs);
        m.Method(2, "CopyPicture", "Копировать рисунок в буфер обмена", &C::CopyPicture);
        m.Method(3, "CopyData", "Копировать данные в буфер обмена", &C::CopyData);
        m.Method(4, "UpdateGrafs", "Перерисовать графики", &C::UpdateGrafs);
        m.Method(5, "SetGrafCursorValue", "Поставить курсор на значение X", &C::SetGrafCursorValue);
        m.Method(6, "SetGrafCursorPosition", "Поставить курсор на точку с номером", &C::SetGrafCursorPosition);
        m.Method(26, "SaveGridToFile", "Сохранить график в файл", &C::SaveGridToFile);
        m.Property(7, "XAutoscale", "Автомасштаб по оси X", &C::GetXAutoscale, &C::SetXAutoscale);
        m.Property(8, "YAutoscale", "Автомасштаб по оси Y", &C::GetYAutoscale, &C::SetYAutoscale);
        m.Property(9, "XYState", "Тип графика: y(n), y(x) - evenly, y(t) - long-term, y(x) - real", &C::GetXYState,
                   &C::SetXYState);
        m.Property(10, "XString", "Единица измерения по оси X", &C::GetXString, &C::SetXString);
        m.Property(11, "YString", "Единица измерения по оси Y", &C::GetYString, &C::SetYString);
        m.Property(12, "Referense", "Значение для расчета уровней в дБ", &C::GetReferense, &C::SetReferense);
        m.Property(13, "Ystart", "Начало отображения по оси Y", &C::GetYstart, &C::SetYstart);
        m.Property(14, "Yfinish", "Конец отображения по оси Y", &C::GetYfinish, &C::SetYfinish);
        m.Property(15, "FileName", "Имя файла записи", &C::GetFileName, &C::SetFileName);
        m.Property(16, "XPrecision", "Точность отображения по оси X (1, 0.1 ... 0.000001)", &C::GetXPrecision,
                   &C::SetXPrecision);
        m.Property(17, "YPrecision", "Точность отображения по оси Y (1, 0.1 ... 0.000001)", &C::GetYPrecision,
                   &C::SetYPrecision);
        m.Property(18, "LineWidth", "Толщина линий графика", &C::GetLineWidth, &C::SetLineWidth);
        m.Property(19, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(20, "GridColor", "Цвет сетки", &C::GetGridColor, &C::SetGridColor);
        m.Property(21, "TypeLine", "Тип линий: Horizontal или Broken", &C::GetTypeLine, &C::SetTypeLine);
        m.Property(22, "TypeYAxis", "Шкала Y: Uniform, Logarithmic или Decibel", &C::GetTypeYAxis, &C::SetTypeYAxis);
        m.Property(23, "TypeXAxis", "Шкала X: Uniform, Logarithmic или HoH-octave", &C::GetTypeXAxis, &C::SetTypeXAxis);
        m.Property(24, "ColorAdjustment", "Разрешение настройки цветов графика", &C::GetColorAdjustment,
                   &C::SetColorAdjustment);
        m.Property(25, "GraphColors", "Цвета графиков через \";\"", &C::GetGraphColors, &C::SetGraphColors);
    }

    CJOVChartGridCtrl() {
        for (int i = 0; i < kGraphSlots; ++i)
            graphs_[i].color = kDefaultColours[i];
    }

    // Methods.
    void ClearGrafs() {
        graphs_.ClearNames();
        Grid(kGraphs, 0);
        xCount_ = 0;
        xArray_ = {};
        yCount_ = 0;
        dates_.clear();
        xName_ = QStringLiteral("x");
        // yCount_ is 0 by now, so n is below 2 for every type and UpdateGrafs takes the branch
        // that hides all the slots. The counts must be reset before this call.
        UpdateGrafs();
    }
    void CopyPicture() {
        if (IsOperatorInstance()) grid_.Call(kCopyPicture);
    }
    void CopyData() {
        if (IsOperatorInstance()) grid_.Call(kCopyData);
    }
    void UpdateGrafs() {
        if (!grid_.Exists()) return;
        // yCount_ belongs to the last Y array that arrived and serves all graphs. Types that need
        // X data are cut to the shorter side: 500 X values and 400 Y values give n = 400.
        int n = yCount_;
        if (type_ == 1 || type_ == 3) n = std::min(xCount_, yCount_);
        if (type_ == 2) n = std::min(static_cast<int>(dates_.size()), yCount_);
        // An axis needs two points, because UpdateXAxis divides by n - 1. With fewer, all graphs
        // are hidden and the axis is left as it was.
        if (n > 1) {
            UpdateXAxis(n);
            for (int i = 0; i < kGraphSlots; ++i) {
                const GraphSlot& s = graphs_[i];
                if (s.Free()) continue;
                // kSelect chooses the graph that the following settings apply to, so it has to
                // come first in each round.
                Grid(kSelect, i);
                // The branch for too few points hides every slot, so a graph has to be shown again
                // here.
                Grid(kShown, 1);
                Grid(kLineWidth, lineWidth_);
                // The chart takes no more of a graph than its own count; the rest of the common count is padded.
                grid_.Call(kData, {s.data.WithCount(static_cast<std::size_t>(std::max(0, s.count)))});
                // The text is a printf-style format that the chart fills with the value, which is
                // why percent signs in the name and unit are escaped. Name U, precision 2 and unit
                // V give "U = %.2f V".
                grid_.Call(kGraphFormat,
                           {tv::EscapePercent(s.name) + QStringLiteral(" = %.") + QString::number(yPrecision_) +
                            QStringLiteral("f ") + tv::EscapePercent(yUnit_)});
            }
        } else {
            for (int i = 0; i < kGraphSlots; ++i) {
                Grid(kSelect, i);
                Grid(kShown, 0);
            }
            grid_.Call(kRefresh);
        }
        // Scaling comes last, when the chart already has the new data.
        if (yAutoscale_) grid_.Call(kAutoscaleY);
    }
    // Finds the interval that holds v, with its lower end included and its upper end not: for X
    // values 0, 10, 20 and v = 12 the cursor goes to index 1. A value in no interval, or an X
    // array with fewer than two values, leaves index 0.
    void SetGrafCursorValue(float v) {
        int index = 0;
        const auto x = FloatsOf(xArray_, xCount_);
        if (x.size() >= 2) {
            for (std::size_t i = 0; i + 1 < x.size(); ++i) {
                if (x[i] <= v && v < x[i + 1]) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
        Grid(kCursor, index);
    }
    void SetGrafCursorPosition(std::int32_t i) { Grid(kCursor, i); }
    // The grid's answer goes to no caller: a refusal is only recorded in the event log.
    void SaveGridToFile(QString text) {
        // A refused call with an empty path is not reported, as there is no file to name.
        if (!grid_.CallToWrite(kSaveToFile, text) && !text.isEmpty()) ReportNotWritten(text);
    }
    void ReportNotWritten(const QString& path) {
        ReportFailure(tv::FileNotWrittenText(path, QStringLiteral("график его не записал")));
    }

    // Properties.
    tv::VBool GetXAutoscale() const { return tv::VBool(xAutoscale_); }
    void SetXAutoscale(tv::VBool v) {
        // An automation "true" is -1, so the test is against zero and not against 1.
        xAutoscale_ = v.raw != 0;
        Modified();
        if (RunFlag()) UpdateGrafs();
    }
    tv::VBool GetYAutoscale() const { return tv::VBool(yAutoscale_); }
    void SetYAutoscale(tv::VBool v) {
        yAutoscale_ = v.raw != 0;
        Modified();
        if (RunFlag()) UpdateGrafs();
    }
    // type_ is loaded from the stored project without a range check; the clamp keeps the index
    // inside the table.
    QString GetXYState() const { return QString::fromLatin1(kGraphTypes[std::clamp(type_, 0, 3)]); }
    void SetXYState(QString text) {
        // Type 3 is the fallback, so the loop needs to compare only the first three texts. A text
        // that matches none of them also ends as type 3.
        type_ = 3;
        for (int i = 0; i < 3; ++i)
            if (text == QLatin1String(kGraphTypes[i])) type_ = i;
        // The dates belong to the X data of the former type. After a change to type 2 the list is
        // empty, n becomes 0, and the graphs stay hidden until an X array brings new dates.
        dates_.clear();
        Modified();
        if (RunFlag()) UpdateGrafs();
    }
    QString GetXString() const { return xUnit_; }
    void SetXString(QString v) {
        xUnit_ = std::move(v);
        Modified();
        if (RunFlag()) Grid(kXUnit, xUnit_);
    }
    QString GetYString() const { return yUnit_; }
    void SetYString(QString v) {
        yUnit_ = std::move(v);
        Modified();
        if (RunFlag()) Grid(kYUnit, yUnit_);
    }
    float GetReferense() const { return reference_; }
    void SetReferense(float v) {
        reference_ = v;
        Modified();
        if (RunFlag()) Grid(kReference, static_cast<double>(v));
    }
    float GetYstart() const { return yStart_; }
    void SetYstart(float v) {
        yStart_ = v;
        Modified();
        if (RunFlag()) Grid(kYViewStart, static_cast<double>(v));
    }
    float GetYfinish() const { return yEnd_; }
    void SetYfinish(float v) {
        yEnd_ = v;
        Modified();
        // The chart takes a start and a length, not an end: start 2 and end 10 are sent as length
        // 8. A zero or negative length is stored but not sent.
        if (RunFlag() && yEnd_ - yStart_ > 0) Grid(kYViewLength, static_cast<double>(yEnd_ - yStart_));
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) {
        fileName_ = std::move(v);
        Modified();
    }
    QString GetXPrecision() const { return PrecisionText(xPrecision_); }
    void SetXPrecision(QString v) {
        // The field holds a number of decimals, because TakeX writes it after "%." in the axis
        // format. A new value is used when the next X array arrives.
        xPrecision_ = PrecisionFromText(v);
        Modified();
    }
    QString GetYPrecision() const { return PrecisionText(yPrecision_); }
    void SetYPrecision(QString v) {
        // Also a number of decimals; UpdateGrafs puts it into the graph formats at its next redraw
        // with two or more points.
        yPrecision_ = PrecisionFromText(v);
        Modified();
    }
    std::int32_t GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(std::int32_t v) {
        // The comma ties both actions to the condition, so an unchanged width causes no write to
        // the chart.
        if (v != lineWidth_) lineWidth_ = v, Grid(kLineWidth, v);
        Modified();
    }
    std::int32_t GetBackColor() const { return static_cast<std::int32_t>(back_); }
    void SetBackColor(std::int32_t v) {
        // The property type is signed and the field unsigned; the casts keep the same bits, so the
        // comparison is exact.
        if (static_cast<std::uint32_t>(v) != back_) back_ = static_cast<std::uint32_t>(v), Grid(kBack, back_);
        Modified();
    }
    std::int32_t GetGridColor() const { return static_cast<std::int32_t>(gridColour_); }
    void SetGridColor(std::int32_t v) {
        if (static_cast<std::uint32_t>(v) != gridColour_)
            gridColour_ = static_cast<std::uint32_t>(v), Grid(kGridColour, gridColour_);
        Modified();
    }
    QString GetTypeLine() const { return lineType_ == 0 ? QStringLiteral("Horizontal") : QStringLiteral("Broken"); }
    void SetTypeLine(QString v) {
        // Any text other than "Horizontal" counts as Broken.
        lineType_ = v == QLatin1String("Horizontal") ? 0 : 1;
        Grid(kLineType, lineType_);
        Modified();
    }
    QString GetTypeYAxis() const {
        return QString::fromLatin1(yScale_ == 0 ? "Uniform" : yScale_ == 1 ? "Logarithmic" : "Decibel");
    }
    void SetTypeYAxis(QString v) {
        // The last scale is the fallback: a text that is neither Uniform nor Logarithmic selects
        // Decibel. SetTypeXAxis treats its texts the same way, with HoH-octave as the last.
        yScale_ = v == QLatin1String("Uniform") ? 0 : v == QLatin1String("Logarithmic") ? 1 : 2;
        Grid(kYScale, yScale_);
        Modified();
    }
    QString GetTypeXAxis() const {
        return QString::fromLatin1(xScale_ == 0 ? "Uniform" : xScale_ == 1 ? "Logarithmic" : "HoH-octave");
    }
    void SetTypeXAxis(QString v) {
        xScale_ = v == QLatin1String("Uniform") ? 0 : v == QLatin1String("Logarithmic") ? 1 : 2;
        Grid(kXScale, xScale_);
        Modified();
    }
    tv::VBool GetColorAdjustment() const { return tv::VBool(colourAdjust_); }
    void SetColorAdjustment(tv::VBool v) {
        colourAdjust_ = v.raw != 0;
        // The legend panel takes its width from the chart, so the chart is resized before the
        // component repaints the area that is gained or lost.
        Layout();
        Invalidate();
        Modified();
    }
    QString GetGraphColors() const { return graphs_.ColoursText(); }
    void SetGraphColors(QString text) {
        // This changes the table only. The chart gets the colours when ApplyGraphColours runs
        // next, for example when a new graph is added.
        graphs_.SetColoursText(text);
        Modified();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int w = bounds.Width(), h = bounds.Height();
        // backColor_ is the page colour from the base class; back_ is a separate setting that goes
        // to the chart alone.
        FillPageBackground(p, bounds, backColor_);
        if (!colourAdjust_ || !RunFlag()) return;
        legend_.Paint(p, w, h, graphs_);
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Press && in.button == tv::button::kLeft) {
            // Press tells whether the legend changed and needs a repaint. The press counts as
            // handled either way, and the colour question waits for the release.
            if (legend_.Press(in.x, in.y, width_, height_, graphs_)) Invalidate();
            return true;
        }
        if (in.type == Type::Wheel) {
            legend_.Wheel(in.wheel);
            Invalidate();
            return true;
        }
        if (in.type == Type::Release && in.button == tv::button::kLeft) {
            const int slot = legend_.SwatchAt(in.x, in.y, width_, graphs_);
            // A negative slot means that the release was not on a colour swatch.
            if (slot < 0) return true;
            // An empty answer means that no colour was chosen, and the slot keeps its own.
            if (const auto c = tv::Questions::Current().ChooseColor(Handle(), graphs_[slot].color)) {
                graphs_[slot].color = *c;
                ApplyGraphColours();
                Invalidate();
            }
            return true;
        }
        return false;
    }

private:
    // Arrivals carry these numbers in in.pin, and RefreshData and RefreshData2 choose their action
    // by them.
    enum Pin { kY = 1, kX, kSync, kClear, kWrite, kCursorOut, kCursorIn };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("График"));
        ApplyStandardSize(115, 100, 350, 200, true);
        using jov::PinType;
        // The inputs stand at sevenths of the edge in the order Y, X, cursor, sync, clear, write.
        // This differs from the numbering, as kCursorIn has the highest number but stands at 3/7.
        AddPin(jov::Input(kY, PinType::IN_PARRAY, "{ Y }", "Данные Y для отображения")
                   .At(1.f / 7)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kX, PinType::IN_PARRAY, "{ X }", "Формат оси X")
                   .At(2.f / 7)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(0, 0));
        AddPin(jov::Input(kSync, PinType::IN_BOOL, "Синхро", "Синхронизация")
                   .At(4.f / 7)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kClear, PinType::IN_BOOL, "Сброс", "Очистка графика")
                   .At(5.f / 7)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Запись информации в файл")
                   .At(6.f / 7)
                   .Kind(jov::kind::kInteger)
                   .Flags(0, 0));
        AddPin(jov::Output(kCursorOut, PinType::OUT_SIGNAL, "Курсор", "Положение курсора на графике")
                   .At(1.0f, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(1, 1));
        AddPin(jov::Input(kCursorIn, PinType::IN_SIGNAL, "Курсор", "Положение курсора на графике")
                   .At(3.f / 7)
                   .Kind(jov::kind::kFloat)
                   .Flags(1, 1));
        AddPropertyManagerPin();
        dates_.clear();
        // The chart starts with an empty rectangle and gets its real one from Layout at the end of
        // this block.
        if (IsOperatorInstance() && grid_.Create(this, this, kGridChartClassId, tv::Rect{}, true)) {
            // The chart takes no input until SetRunMode enables it.
            grid_.Enable(false);
            Grid(kCursorColour, 0xC02020u);
            Grid(kBandColour, 0x8000u);
            Grid(kBack, 0xD8E9ECu);
            Grid(kGridColour, 0xC0C0u);
            Grid(kTextColour, 0x600000u);
            Grid(kReserved51, 0);
            Grid(kReserved42, 0);
            Grid(kYScale, 0);
            Grid(kXScale, 0);
            Grid(kLineType, lineType_);
            Grid(kReserved62, tv::VBool(false));
            // The stored settings came before the chart did.
            Grid(kGridColour, gridColour_);
            Grid(kBack, back_);
            Layout();
        }
        // The timer starts in every instance; OnTimer checks that the chart exists before it reads
        // the cursor.
        SetTimer(kCursorTimer, 100);
        lastCursor_ = 0;
    }

    void OnClose() override {
        // The chart is closed before the base class closes the component that hosts it.
        grid_.Close();
        CJovBasicOle::OnClose();
    }

    // Names repeat here, both in the loop over the slots and between blocks, so the order of the
    // calls is what tells the values apart. New settings belong at the end, in a block with a
    // higher threshold and with the version in the first line raised to match.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        if (!px.IsLoading()) Grid(kXMode, 0);
        // A block is exchanged only if both versions reach its threshold. When an older project is
        // loaded, the fields of later blocks keep their present values: version 0x10003 stops
        // after reference_.
        auto at = [&](std::uint32_t threshold) {
            return LoadedVersion() >= threshold && DefaultVersion() >= threshold;
        };
        if (at(0x10000)) {
            px.Exchange(QStringLiteral("Количество возможных графиков"), maxGraphs_, 60);
            // The number of used slots lives in the table, so it passes through a local variable
            // and is handed back after the exchange.
            std::int32_t used = graphs_.Used();
            px.Exchange(QStringLiteral("Количество нарисованных графиков"), used, 0);
            graphs_.SetUsed(used);
            // These two old fields are exchanged only to keep their place in the stored sequence.
            // The axis uses yStart_ and yEnd_ from the 0x10004 block, which repeats the name of
            // the first one.
            px.Exchange(QStringLiteral("Начало отображения по оси Y"), oldYStart_, -7.5f);
            px.Exchange(QStringLiteral("Длина отображения по оси Y"), oldYLength_, 14.0f);
            for (int i = 0; i < kGraphSlots; ++i) {
                px.Exchange(QStringLiteral("Идентификатор графика"), graphs_[i].name, QString());
                std::int32_t colour = static_cast<std::int32_t>(graphs_[i].color);
                px.Exchange(QStringLiteral("Цвет графика"), colour);
                graphs_[i].color = static_cast<std::uint32_t>(colour);
            }
            px.Exchange(QStringLiteral("Тип графика"), type_, 0);
        }
        if (at(0x10001)) {
            px.Exchange(QStringLiteral("Автомасштаб по оси X"), xAutoscale_, true);
            px.Exchange(QStringLiteral("Автомасштаб по оси Y"), yAutoscale_, true);
        }
        if (at(0x10002)) {
            px.Exchange(QStringLiteral("Единица измерения по оси X"), xUnit_, QString());
            px.Exchange(QStringLiteral("Единица измерения по оси Y"), yUnit_, QString());
        }
        if (at(0x10003)) px.Exchange(QStringLiteral("Значение для расчета уровней в дБ"), reference_, 0.001f);
        if (at(0x10004)) {
            px.Exchange(QStringLiteral("Начало отображения по оси Y"), yStart_, 0.0f);
            px.Exchange(QStringLiteral("Конец отображения по оси Y"), yEnd_, 1.0f);
        }
        if (at(0x10005)) px.Exchange(QStringLiteral("Имя файла записи"), fileName_, QString());
        if (at(0x10006)) {
            px.Exchange(QStringLiteral("Точность отображения по оси X"), xPrecision_, 2);
            px.Exchange(QStringLiteral("Точность отображения по оси Y"), yPrecision_, 2);
        }
        if (at(0x30000)) {
            px.Exchange(QStringLiteral("Толщина линий графика"), lineWidth_, 1);
            // Two settings under one name, as stored projects have them: the background, then the grid.
            px.Exchange(QStringLiteral("Цвет фона"), back_, 0xD8E9ECu);
            px.Exchange(QStringLiteral("Цвет фона"), gridColour_, 0xC0C0u);
        }
        if (at(0x30001)) {
            px.Exchange(QStringLiteral("Тип линий"), lineType_, 0);
            px.Exchange(QStringLiteral("Разрешение настройки цветов графика"), colourAdjust_, false);
        }
        // A load can also come while the chart is already there, so the loaded look is sent at
        // once.
        if (px.IsLoading()) {
            Grid(kGridColour, gridColour_);
            Grid(kBack, back_);
            Grid(kLineType, lineType_);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnSize(int type, int cx, int cy) override {
        // Layout works from the base class's width_ and height_, so it follows the base call.
        CJovBasicOle::OnSize(type, cx, cy);
        Layout();
    }
    void PublishPins() override {
        CJovBasicOle::PublishPins();
        Layout();
    }

    // Entering run mode starts with an empty chart and the stored Y view; leaving it keeps the
    // view that the chart has at that moment. The names are cleared on both changes, so graphs are
    // added anew as arrays arrive.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Outside run mode the X axis works in mode 0, as UpdateXAxis also sets it when the
        // component is not operating.
        if (!run && (type_ == 2 || type_ == 3)) Grid(kXMode, 0);
        grid_.Enable(run);
        graphs_.ClearNames();
        Grid(kGraphs, 0);
        if (run && IsOperatorInstance()) {
            ApplyGraphColours();
            Grid(kXUnit, xUnit_);
            Grid(kYUnit, yUnit_);
            Grid(kReference, static_cast<double>(reference_));
            SetComponentSize(width_, height_);
            Layout();
        }
        if (run) ClearGrafs();
        if (IsOperatorInstance() && grid_.Exists()) {
            if (run) {
                // This follows ClearGrafs on purpose: UpdateGrafs may autoscale Y there and would
                // replace the stored view.
                Grid(kYViewStart, static_cast<double>(yStart_));
                if (yEnd_ - yStart_ > 0) Grid(kYViewLength, static_cast<double>(yEnd_ - yStart_));
            } else {
                // Reads back the view, which may have changed during the run, and turns the length
                // into an end: start 1 and length 4 give yStart_ = 1 and yEnd_ = 5. The next run
                // starts from these values.
                const double start = grid_.GetDouble(kYViewStart);
                yStart_ = static_cast<float>(start);
                yEnd_ = static_cast<float>(grid_.GetDouble(kYViewLength) + start);
            }
        }
        dates_.clear();
        xName_ = QStringLiteral("x");
        lastPaced_ = 0;
        // A redraw still waiting from the previous mode is dropped together with its timer.
        KillTimer(kPacedTimer);
        redrawDue_ = false;
        Invalidate();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        // Arrays are kept only while the operator instance runs; the base class gets every
        // arrival.
        if (RunFlag() && IsOperatorInstance()) {
            if (in.pin == kY)
                TakeY(in);
            else if (in.pin == kX)
                TakeX(in);
        }
        CJovBasicOle::RefreshData2(in);
    }

    // Stores one Y array under its label and then draws now, later or not at all: with the sync
    // pin connected the sync signal draws, otherwise redraws keep a distance of kPacing.
    void TakeY(const tv::ArrayArrival& in) {
        // Remembered so that a newly occupied slot can be noticed after Set.
        const int firstFree = graphs_.FirstFree();
        if (!in.array.IsNull() && in.count > 0 && !in.label.isEmpty()) {
            const auto outcome = graphs_.Set(in.label, in.array, in.count);
            // With any other outcome the graph count and colours in the chart stay as they are,
            // which spares resending them for every array.
            if (outcome == GraphTable::Outcome::Added || outcome == GraphTable::Outcome::Full) {
                Grid(kGraphs, graphs_.Used());
                ApplyGraphColours();
            }
        }
        // The last array sets the common count even if it was not stored: after arrays of 100 and
        // 50 points the axis is built for 50.
        yCount_ = in.count;
        if (graphs_.FirstFree() != firstFree) {
            Layout();  // a longer name may widen the legend
            Invalidate();
        }
        if (!Pins().empty() && !IsPinConnected(kSync)) {
            const auto now = static_cast<std::uint32_t>(tv::Clock::Now());
            // The unsigned difference, read as signed, stays right when the 32-bit clock wraps:
            // from 0xFFFFFFF0 to 0x00000010 it is 32 ms.
            const auto since = static_cast<std::int32_t>(now - lastPaced_);
            if (since > kPacing) {
                UpdateGrafs();
                lastPaced_ = now;
            } else if (!redrawDue_) {
                // An array that comes too soon is drawn as soon as the pause is over: the last arrays of a burst,
                // such as a fit that follows its data, are not left undrawn.
                redrawDue_ = true;
                // Waits for the rest of the pause plus 1 ms, since the test above needs more than
                // kPacing: 30 ms after the last redraw the timer is set to 71 ms. A negative
                // difference counts as 0 and gives 101 ms.
                SetTimer(kPacedTimer, std::max(1, kPacing + 1 - std::max(0, since)));
            }
        }
    }

    void TakeX(const tv::ArrayArrival& in) {
        const QString format = [&] {
            return tv::EscapePercent(in.label) + QStringLiteral(" = %.") + QString::number(xPrecision_) +
                   QStringLiteral("f ") + tv::EscapePercent(xUnit_);
        }();
        // The kind decides how the array is read: 101 as floats, 0 as doubles that are already
        // dates. Other kinds leave the X data unchanged.
        if (in.kind == 101) {
            xArray_ = in.array;
            xCount_ = in.count;
            xName_ = in.label;
            grid_.Call(kXFormat, {format});
            if (type_ == 2) {
                // In date mode this replaces the number format that was just set.
                grid_.Call(kXFormat, {QString::fromLatin1(kDateFormat)});
                dates_.clear();
                for (float f : FloatsOf(in.array, in.count)) {
                    // Each float slot carries the bits of a 32-bit count of seconds since 1970, so
                    // the bits are reinterpreted and not converted. As a float number, a count
                    // near 1,000,000,000 could only be held in steps of 64 seconds.
                    const auto seconds = std::bit_cast<std::int32_t>(f);
                    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
                    dates_.push_back(OleDateOf(local));
                }
            }
        } else if (in.kind == 0) {
            // Dates take the place of the X array, so SetGrafCursorValue finds no interval in this
            // mode and uses index 0.
            xArray_ = {};
            xCount_ = in.count;
            // An array of doubles switches the chart to dates by itself, whatever XYState was set
            // to.
            type_ = 2;
            grid_.Call(kXFormat, {format});
            grid_.Call(kXFormat, {QString::fromLatin1(kDateFormat)});
            dates_.clear();
            const auto doubles = in.array.Doubles();
            // The count is limited to what the array holds and a negative one becomes 0: a count
            // of 10 with 8 values gives 8 dates.
            const std::size_t n =
                std::min<std::size_t>(doubles.size(), static_cast<std::size_t>(std::max(0, in.count)));
            dates_.assign(doubles.begin(), doubles.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        // Every arrival with a nonzero value acts; no earlier state is kept, so a repeated "on"
        // repeats the action.
        const bool on = in.bits != 0;
        switch (in.pin) {
            case kSync:
                if (on) UpdateGrafs();
                break;
            case kClear:
                if (on) ClearGrafs();
                break;
            case kWrite:
                if (on && RunFlag() && IsOperatorInstance()) Export();
                break;
            case kCursorIn:
                // The position is cut to a whole point number: 12.9 becomes 12.
                if (RunFlag() && IsOperatorInstance()) Grid(kCursor, tv::TruncateToInt32(in.AsFloat()));
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    void Export() {
        const QString path = ResultFileToWrite(*this, fileName_, QStringLiteral("graph.dtu"));
        // An empty path means that there is no file to write.
        if (path.isEmpty() || !grid_.Exists()) return;
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        const bool valid = now.isValid();
        QString names = xName_, units = xUnit_;
        for (int i = 0; i < graphs_.Used() && i < kGraphSlots; ++i) {
            names += u'\t' + graphs_[i].name;
            units += u'\t' + yUnit_;
        }
        // An invalid clock time is written as zeros in the date and -1 in the time. The hour is
        // padded with a blank and the other two-digit fields with zeros, as in " 9:07:05".
        const QString lines[] = {
            QStringLiteral("Реализация сигнала"),
            QStringLiteral("\n"),
            QStringLiteral("Дата:   %1-%2-%3\n")
                .arg(valid ? now.date().day() : 0, 2, 10, QChar(u'0'))
                .arg(valid ? now.date().month() : 0, 2, 10, QChar(u'0'))
                .arg(valid ? now.date().year() : 0, 4),
            QStringLiteral("Время:  %1:%2:%3\n")
                .arg(valid ? now.time().hour() : -1, 2)
                .arg(valid ? now.time().minute() : -1, 2, 10, QChar(u'0'))
                .arg(valid ? now.time().second() : -1, 2, 10, QChar(u'0')),
            names,
            units,
        };
        // The bound is the length of lines and has to change with it. The index must be set before
        // the text, as it chooses the header line that the text goes to.
        for (int i = 0; i < 6; ++i) {
            Grid(kHeaderIndex, i);
            Grid(kHeaderText, lines[i]);
        }
        if (!grid_.CallToWrite(kWriteFile, path)) ReportNotWritten(path);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kPacedTimer) {
            // The platform timer repeats, so it is stopped here to fire once for each delayed
            // redraw.
            KillTimer(kPacedTimer);
            if (redrawDue_ && RunFlag()) {
                UpdateGrafs();
                // The next pause counts from this redraw, just as it does after a direct one in
                // TakeY.
                lastPaced_ = static_cast<std::uint32_t>(tv::Clock::Now());
            }
            redrawDue_ = false;
        }
        if (id == kCursorTimer && grid_.Exists()) {
            const std::int32_t cursor = grid_.GetInt(kCursor);
            // Only a change is sent. A position set through the cursor input also shows up here as
            // a change and is passed on once; setting the same position again sends nothing, so
            // charts linked in both directions come to rest.
            if (cursor != lastCursor_) {
                lastCursor_ = cursor;
                // The value is the point number as a float, sent as its raw bits: position 5 goes
                // out as 0x40A00000, with the kind telling the receiver to read a float.
                SendValue(kCursorOut, HelpString(), std::bit_cast<std::int32_t>(static_cast<float>(cursor)),
                          jov::kind::kFloat);
            }
        }
        CJovBasicOle::OnTimer(id);
    }

    // Sets the point count, range and view of the X axis for n points, which UpdateGrafs
    // guarantees to be at least 2. Types 1 and 3 may lower n further and then leave the axis as it
    // is if fewer than two points remain.
    void UpdateXAxis(int n) {
        const auto x = FloatsOf(xArray_, xCount_);
        // An X array that holds fewer values than its count gives no more points than it holds.
        if ((type_ == 1 || type_ == 3) && !x.empty()) n = std::min(n, static_cast<int>(x.size()));
        if ((type_ == 1 || type_ == 3) && n < 2) return;
        const bool operating = RunFlag() && IsOperatorInstance();
        auto putCount = [&] {
            if (grid_.GetInt(kPoints) != n) Grid(kPoints, n);
            if (grid_.GetInt(kPoints2) != n) Grid(kPoints2, n);
        };
        // The view is written only if it really differs, so rounding in the chart does not cause a
        // write at every redraw.
        auto putIfDiffers = [&](tv::DispId id, double v) {
            if (tv::BeyondTolerance(grid_.GetDouble(id), v)) Grid(id, v);
        };
        switch (type_) {
            case 0:
                putCount();
                // 100 points give a range from 1 to 101 and, with autoscale, a view from 0 with
                // length 101.
                Grid(kXMin, 1.0);
                Grid(kXMax, n + 1.0);
                if (xAutoscale_) putIfDiffers(kXViewStart, 0.0), putIfDiffers(kXViewLength, n + 1.0);
                break;
            case 1: {
                if (x.empty()) return;
                putCount();
                const double x0 = x[0], xl = x[static_cast<std::size_t>(n - 1)];
                // The mean step comes from the first and last values alone. For X values 0, 1, 2,
                // 3, 4 it is 1, the range ends at 5, one step past the last point, and the view
                // length is 4 + 1.5 = 5.5.
                const double step = (xl - x0) / (n - 1);
                Grid(kXMin, x0);
                if (xl + step > x0) Grid(kXMax, xl + step);
                Grid(kXMode, 0);
                if (xAutoscale_ && xl > x0) {
                    putIfDiffers(kXViewStart, x0);
                    putIfDiffers(kXViewLength, (xl - x0) + 1.5 * (static_cast<double>(x[1]) - x0));
                }
                break;
            }
            case 2: {
                if (n != 0 && grid_.GetInt(kPoints) != n) Grid(kPoints, n);
                // Range and view are set only for at least two dates with the last later than the
                // first, so the axis never gets an empty or reversed span.
                const bool range = dates_.size() >= 2 && dates_.back() > dates_.front();
                if (range) Grid(kXMin, dates_.front()), Grid(kXMax, dates_.back());
                // The chart works with dates only in a running operator instance; otherwise the
                // axis stays in mode 0.
                Grid(kXMode, operating ? 2 : 0);
                auto storage = tv::ArrayView::NewDoubles(dates_.size());
                std::copy(dates_.begin(), dates_.end(), storage.WritableDoubles().begin());
                grid_.Call(kXDates, {storage});
                if (xAutoscale_ && range)
                    Grid(kXViewStart, dates_.front()), Grid(kXViewLength, dates_.back() - dates_.front());
                break;
            }
            default: {
                if (x.empty()) return;
                putCount();
                const double x0 = x[0], xl = x[static_cast<std::size_t>(n - 1)];
                if (xl > x0) Grid(kXMin, x0), Grid(kXMax, xl);
                Grid(kXMode, operating ? 1 : 0);
                // The X values are cut to the n points in use, so they match the count sent by
                // putCount.
                grid_.Call(kXValues, {xArray_.WithCount(static_cast<std::size_t>(n))});
                if (xAutoscale_ && xl > x0) Grid(kXViewStart, x0), Grid(kXViewLength, xl - x0);
                break;
            }
        }
    }

    void ApplyGraphColours() {
        for (int i = 0; i < kGraphSlots; ++i) {
            if (graphs_[i].Free()) continue;
            // As in UpdateGrafs, the selection must come before the setting that it applies to.
            Grid(kSelect, i);
            Grid(kGraphColour, graphs_[i].color);
        }
    }

    void Layout() {
        if (!grid_.Exists()) return;
        // With colour adjustment on, the chart ends where the legend begins. That edge depends on
        // the graph names, which is why TakeY calls this again when a slot is taken.
        grid_.Move(0, 0, colourAdjust_ ? GraphLegend::Left(width_, graphs_) : width_, height_);
    }

    bool IsPinConnected(std::int32_t number) const {
        for (const jov::PinRecord& pin : Pins())
            if (pin.number == number) return pin.connected;
        // A pin that is not in the list counts as unconnected, and TakeY then paces the redraws
        // itself.
        return false;
    }

    void Grid(tv::DispId id, tv::Variant v) const { grid_.Put(id, std::move(v)); }
    void Modified() { SetModifiedFlag(); }

    HostedChart grid_;
    GraphTable graphs_;
    // maxGraphs_ is only loaded and stored; the slot loops run to kGraphSlots.
    std::int32_t maxGraphs_ = 60, type_ = 0, yCount_ = 0, xCount_ = 0;
    tv::ArrayView xArray_;
    // Used by type 2 in place of xArray_: filled from either kind of X array and emptied whenever
    // the type is set or the run mode changes.
    std::vector<double> dates_;
    QString xName_ = QStringLiteral("x"), xUnit_, yUnit_, fileName_;
    // yEnd_ is the end of the view, not its length, so it has to be converted in each exchange
    // with the chart.
    float reference_ = 0.001f, yStart_ = 0, yEnd_ = 1, oldYStart_ = -7.5f, oldYLength_ = 14.0f;
    std::int32_t xPrecision_ = 2, yPrecision_ = 2, lineWidth_ = 1, lineType_ = 0, yScale_ = 0, xScale_ = 0;
    // The same two defaults also stand in OnCreate and DoPropExchange; a change must be made in
    // all three places.
    std::uint32_t back_ = 0xD8E9EC, gridColour_ = 0xC0C0;
    bool xAutoscale_ = true, yAutoscale_ = true, colourAdjust_ = false;
    GraphLegend legend_;
    std::int32_t lastCursor_ = 0;
    std::uint32_t lastPaced_ = 0;
    bool redrawDue_ = false;
};

// progId and classId are the component's identity for those who create it by name or id, so they
// must stay the same for existing users.
JOV_COMPONENT(CJOVChartGridCtrl,
              {.progId = "JOV.ChartGrid.1",
               .name = "График",
               .group = jov::Group::Chart,
               .icon = "∿",
               .inOperate = true,
               .help = "Графики до 60 массивов по общей оси X с курсором и записью в файл результатов",
               .classId = "{4B4683FF-E770-429F-9ED4-FCFF6D5EF260}"})
