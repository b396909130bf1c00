// The XYZ plotter: up to three float arrays from linked components drawn against each other, or against the point
// number, on the hosted XY plotter; a pulse writes the arrays to a result file.
#include "base/component.h"
#include "components/array/common/result_file.h"
#include "components/charts/common/xy_plotter_host.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"

#include <array>

namespace {

using namespace jov::charts;

// One input's array as it arrived: the view, the count the sender gave and its label.
struct Input {
    tv::ArrayView array;
    std::int32_t count = 0;
    QString label;
    // An array can be held and still have no readable value. GetPointCount then gives 0 points for
    // a system that needs it, while Exported leaves it out of the result file.
    bool Holds() const { return !array.IsNull(); }
    bool Exported() const { return Holds() && Readable() > 0; }
    // The values that may be read: never beyond the count nor beyond the array.
    std::size_t Readable() const {
        // A negative count is raised to 0 before the cast, because as an unsigned size it would
        // become huge and lose its effect as a limit. A count of 10 with 4 floats gives 4; a count
        // of -1 gives 0.
        return std::min<std::size_t>(array.Floats().size(), static_cast<std::size_t>(std::max(0, count)));
    }
};

}  // namespace

class CJovXYPlotCtrl final : public CXYPlotterComponent {
public:
    static void Describe(tv::Members<CJovXYPlotCtrl>& m) {
        using C = CJovXYPlotCtrl;
        m.Method(1, "PrintScreen", "Копировать рисунок в буфер обмена", &C::PrintScreen);
        DescribeXYShared(m, 2, 12);
        m.Property(11, "Autoscale", "Автомасштаб после каждой перерисовки", &C::GetAutoscale, &C::SetAutoscale);
        m.Method(18, "CopyData", "Копировать данные в буфер обмена", &CXYPlotterComponent::CopyData);
        m.Property(19, "FileName", "Имя файла для записи результатов", &C::GetFileName, &C::SetFileName);
    }

    void PrintScreen() { plotter_.Call(kXYCopyPicture); }
    tv::VBool GetAutoscale() const { return tv::VBool(autoscale_ != 0); }
    void SetAutoscale(tv::VBool on) {
        autoscale_ = on ? 1 : 0;
        // The operator instance rescales at once instead of waiting for the next UpdatePlot;
        // switching the property off leaves the current scale as it is.
        if (on && IsOperatorInstance()) plotter_.Call(kXYAutoscale);
        SetModifiedFlag();
    }

private:
    // The three array pins must stay consecutive and in this order, since RefreshData2 turns a pin
    // into an index of inputs_ by subtracting kX.
    enum Pin { kX = 1, kY, kZ, kClear, kWrite };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("XYZ плоттер"));
        ApplyStandardSize(115, 100, 100, 100, true);
        using jov::PinType;
        AddPin(jov::Input(kX, PinType::IN_PARRAY, "Канал X", "Зеначения по каналу X")
                   .At(1.f / 6)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kY, PinType::IN_PARRAY, "Канал Y", "Значения по каналу Y")
                   .At(1.f / 3)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kZ, PinType::IN_PARRAY, "Канал Z", "Значения по каналу Z")
                   .At(1.f / 2)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kClear, PinType::IN_BOOL, "Очистка", "Очистить координатную сетку")
                   .At(2.f / 3)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Сохранить запись в файл")
                   .At(5.f / 6)
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        // The pins are added before this point, so the component has its connections even when the
        // plotter cannot be made; the settings below are then skipped.
        if (!CreatePlotter()) return;
        PutAllColours();
        plotter_.Put(kXYPersistent, tv::VBool(false));
        plotter_.Put(kXYLines, tv::VBool(true));
        plotter_.Put(kXYMarks, tv::VBool(false));
        plotter_.Put(kXYPoints, 1);
        plotter_.Put(kXYStep, 1.0f);
        PutOuterLimits(1.0f);
        // The starting window is that of a single point: GetPointCount would put the same -1 and 1
        // for a count of 1.
        plotter_.Put(kXYTStart, -1.0f);
        plotter_.Put(kXYTLength, 1.0f);
        plotter_.Put(kXYSystem, system_);
        plotter_.Put(kXYGridKind, gridKind_);
        PutViewStarts();
        PutViewLengths();
        Layout();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ExchangeColours(px);
        ExchangeViews(px);
        px.Exchange(QStringLiteral("Автомасштаб"), autoscale_);
        px.Exchange(QStringLiteral("Имя файла для записи результатов"), fileName_);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        plotter_.Enable(run);
        // The base has taken the new mode and the plotter has been disabled by the time the view
        // is read back.
        if (!run) ReadBackView();
    }

    void OnSystemChanged() override {
        // The system decides which inputs are needed, so the point count has to be worked out
        // again from the arrays already held.
        if (IsOperatorInstance()) UpdatePlot();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin < kX || in.pin > kZ) return;
        // The new arrival replaces array, count and label together, so a label never stays beside
        // another sender's values. It is stored in every instance, though only the operator's
        // draws it.
        inputs_[static_cast<std::size_t>(in.pin - kX)] = {in.array, in.count, in.label};
        if (IsOperatorInstance()) UpdatePlot();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Clearing needs exactly 1, whereas writing accepts any non-zero bits but also asks for
        // run mode and the operator instance. Clearing drops the labels with the arrays. In every
        // case the arrival goes on to the base at the end.
        if (in.pin == kClear && in.AsInt() == 1) {
            inputs_ = {};
            if (IsOperatorInstance()) UpdatePlot();
        } else if (in.pin == kWrite && RunFlag() && IsOperatorInstance() && in.bits != 0) {
            // An empty path means that no file was chosen, and nothing is written.
            const QString path = ResultFileToWrite(*this, fileName_, QStringLiteral("xyzplot.dtu"));
            if (!path.isEmpty()) WriteResultFile(path);
        }
        CJovBasicOle::RefreshData(in);
    }

    // The points the coordinate system can draw: the least readable count of the inputs it needs.
    std::int32_t GetPointCount() {
        // Indexed by the coordinate system, with flags for X, Y and Z. Rows not set here, 0, 7 and
        // 11 to 15, stay all false and give no points.
        static constexpr std::array<std::array<bool, 3>, 17> kNeeds = [] {
            std::array<std::array<bool, 3>, 17> t{};
            t[1] = {true, false, false}, t[2] = {false, true, false}, t[3] = {false, false, true};
            t[4] = t[8] = {true, true, false}, t[5] = t[9] = {true, false, true}, t[6] = t[10] = {false, true, true};
            t[16] = {true, true, true};
            return t;
        }();
        if (system_ < 0 || system_ > 16 || kNeeds[system_] == std::array<bool, 3>{}) return 0;
        // SIZE_MAX stands for "no limit yet". A needed input without an array sets n to 0, and the
        // later minimums cannot raise it again.
        std::size_t n = SIZE_MAX;
        for (std::size_t i = 0; i < 3; ++i)
            if (kNeeds[system_][i]) n = inputs_[i].Holds() ? std::min(n, inputs_[i].Readable()) : 0;
        if (n == 0 || n == SIZE_MAX) return 0;
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(n, jov::kArrayCapacity));
        // Besides returning the count, this sets the plotter's point number and time range, so it
        // has to run before the arrays are sent. With system 5, 200 values in X and 150 in Z,
        // count is 150 and the range runs from -150 to 0; Y plays no part.
        plotter_.Put(kXYPoints, count);
        plotter_.Put(kXYTimeStart, static_cast<float>(-count));
        plotter_.Put(kXYTimeEnd, 0.0f);
        plotter_.Put(kXYTStart, static_cast<float>(-count));
        plotter_.Put(kXYTLength, static_cast<float>(count));
        return count;
    }

    void UpdatePlot() {
        const std::int32_t n = GetPointCount();
        if (n > 0) {
            constexpr tv::DispId kData[] = {kXYDataX, kXYDataY, kXYDataZ};
            // Every held array is sent, even one the system does not need, with its own readable
            // count and not the common n.
            for (std::size_t i = 0; i < 3; ++i)
                if (inputs_[i].Holds()) plotter_.Call(kData[i], {inputs_[i].array.WithCount(inputs_[i].Readable())});
        } else {
            // With no points to draw, the plotter gets this call in place of any data; the labels
            // below are still refreshed.
            plotter_.Call(kXYNothing);
        }
        // The labels are text inside the plotter's formats: a percent sign of theirs stays a percent sign.
        const QString suffix = QStringLiteral(" = %f ");
        // The label is escaped before the suffix is added, as the suffix's own %f must stay a live
        // format.
        plotter_.Call(kXYLabelX, {tv::EscapePercent(inputs_[0].label) + suffix});
        plotter_.Call(kXYLabelY, {tv::EscapePercent(inputs_[1].label) + suffix});
        plotter_.Call(kXYLabelZ, {tv::EscapePercent(inputs_[2].label) + suffix});
        plotter_.Call(kXYLabelT, {QStringLiteral("Точка = %.0f ")});
        // Scaling comes last, once the plotter has the new data.
        if (autoscale_ != 0) plotter_.Call(kXYAutoscale);
    }

    void WriteResultFile(const QString& path) {
        // Columns: the inputs that hold values; rows: the least of their counts. An empty array is no column.
        std::size_t n = SIZE_MAX;
        // Names and values are gathered by two loops with the same Exported test over the same
        // order, which keeps headings above their columns. The coordinate system is not consulted.
        // With 5 values in X, none in Y and 3 in Z, the file has the point number, X and Z, and 3
        // rows.
        QString names = QStringLiteral("Точка");
        for (const Input& in : inputs_)
            if (in.Exported()) n = std::min(n, in.Readable()), names += u'\t' + in.label;
        // Without any array the heading still ends in its tab: "Точка\t".
        if (n == SIZE_MAX) n = 0, names += u'\t';
        // The header quotes n, so the SIZE_MAX marker must already have been turned into 0 here. A
        // file without arrays is still written, with its header and heading but no rows.
        QString text = jov::array::ResultFileHeader(QStringLiteral("XYZ-плоттер\nКоличество точек = %1").arg(n),
                                                    tv::Clock::WallNow().toLocalTime());
        text += names + u'\n';
        std::vector<double> row;
        for (std::size_t i = 0; i < n; ++i) {
            // The first column is the point number counted from 1; assign also empties the row
            // left from the previous point.
            row.assign(1, static_cast<double>(i + 1));
            for (const Input& in : inputs_)
                if (in.Exported()) row.push_back(in.array.Floats()[i]);
            jov::array::AppendResultRow(text, row);
        }
        // A failed write is reported with the path and the error text.
        if (QString error; !jov::array::WriteResultFile(path, text, &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }

    std::array<Input, 3> inputs_;
    std::int32_t autoscale_ = 0;
};

JOV_COMPONENT(CJovXYPlotCtrl,
              {.progId = "JOV.XYZPlot.1",
               .name = "XYZ плоттер",
               .group = jov::Group::Chart,
               .icon = "⌗",
               .inOperate = true,
               .help = "Плоттер: до трёх массивов друг против друга или по номеру точки, с записью в файл",
               .classId = "{D753E54E-B6D2-4EBC-9DC7-7218A74441D9}"})
