// The gramma: every array of the first input becomes one line of a colour map (a spectrum after another makes a
// spectrogram), drawn by the hosted gramma chart with a colour scale beside it. Lines are appended in order or, by
// index, written into a picture that the component keeps; the cursor's position and the line under it are sent on,
// and a pulse lets the chart write its content to a gramma file.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/charts/common/hosted_chart.h"
#include "platform/files/folders.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>

#include <bit>
#include <cmath>

namespace {

using namespace jov::charts;

// Two controls are hosted side by side, the chart and its colour scale; this class passes the
// limits between them.
constexpr const char* kGrammaChartClassId = "{2511D7FA-C6BF-4AA8-B5E3-5C7881D86892}";
constexpr const char* kColourScaleClassId = "{EA643268-8282-422A-B35D-9BA30547E983}";
constexpr int kScaleId = 1002;
constexpr std::uint32_t kCursorTimer = 1;
// A picture of this side is what an array labelled "XY" holds.
constexpr std::int32_t kSquareSide = 256;
// SetFillType compares with this text and GetFillType returns it, so the two must share one
// constant. Any other text selects sequential filling.
const QString kByIndex = QStringLiteral("по индексам");

enum Chart : tv::DispId {
    kXFirst = 1,
    kXLast = 2,
    kBlack = 3,
    kSpacing = 6,
    kXViewStart = 9,
    kXViewLength = 10,
    kYViewStart = 11,
    kYViewLength = 12,
    kPoints = 13,
    kAddLine = 14,
    kLevels = 19,
    kUneven = 24,
    kLines = 25,
    kCursorFormat = 26,
    kClear = 28,
    kComment = 30,
    kWriteFile = 31,
    kApplyRange = 33,
    kCursorPoint = 34,
    kCursorLine = 35,
    kMarkup = 39,
    kLower = 40,
    kUpper = 41,
    kReplaceAll = 46,
    kShowPicture = 47,
    kPictureFile = 48,
    kCopyPicture = 50,
    kLineValues = 51,
};
enum Scale : tv::DispId { kScaleLower = 1, kScaleUpper = 2, kScaleRedraw = 4, kScaleSmooth = 8 };
// The mouse-up number is OLE's stock event id, hence negative beside the scale's own event.
enum ScaleEvent : tv::DispId { kScaleChanged = 1, kScaleMouseUp = -607 };

// An array as it arrived, read no further than its own count.
struct Held {
    // The count is kept beside the view because RefreshData2 sets it to the number of floats that
    // FloatsOf really yields, which may differ from the count announced with the array.
    tv::ArrayView array;
    std::int32_t count = 0;
    bool Holds() const { return !array.IsNull() && count > 0; }
    std::span<const float> Values() const { return FloatsOf(array, count); }
};

}  // namespace

// A line at the Y pin travels through RefreshData2 either into matrix_, which is then sent whole,
// or straight to the chart after SyncChartSettings has matched the chart's shape and axes to the
// fields. The index and the X markup are stored when they arrive and used by the next Y line, so
// they must come before it. The way back is polled: a timer reads the chart's cursor and sends
// position and line out. Range changes on the scale come in as child events.
class CJovGrammaCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovGrammaCtrl>& m) {
        using C = CJovGrammaCtrl;
        m.Property(1, "allowPicture", "Отображать картинку", &C::GetShowPicture, &C::SetShowPicture);
        m.Property(2, "PictureFile", "Имя картинки (рисунок или файл граммы)", &C::GetPictureFile, &C::SetPictureFile);
        m.Property(3, "LineQuantity", "Количество строк", &C::GetLineQuantity, &C::SetLineQuantity);
        m.Property(4, "DeltaT", "Интервал между строками в единицах измерения по оси Y", &C::GetDeltaT, &C::SetDeltaT);
        m.Property(5, "XAutoscale", "Автомасштаб по оси X", &C::GetXAuto, &C::SetXAuto);
        m.Property(6, "YAutoscale", "Автомасштаб по оси Y", &C::GetYAuto, &C::SetYAuto);
        m.Property(7, "XString", "Единица измерения по оси X", &C::GetXUnit, &C::SetXUnit);
        m.Property(8, "YString", "Единица измерения по оси Y", &C::GetYUnit, &C::SetYUnit);
        m.Property(9, "ZString", "Единица измерения по оси Z", &C::GetZUnit, &C::SetZUnit);
        m.Property(10, "BlackMode", "Отображение в черно-белом режиме", &C::GetBlack, &C::SetBlack);
        m.Property(11, "XAxis", "Использование разметки по оси X", &C::GetUseMarkup, &C::SetUseMarkup);
        m.Property(12, "FileName", "Имя файла сохранения", &C::GetFileName, &C::SetFileName);
        m.Method(13, "CopyPicture", "Копировать рисунок в буфер обмена", &C::CopyPicture);
        m.Property(14, "FillType", "Заполнение: \"последовательное\" или \"по индексам\"", &C::GetFillType,
                   &C::SetFillType);
    }

    // The flags are held as integers of 0 or 1, the form in which the chart takes them, and become
    // booleans at the property interface alone.
    tv::VBool GetShowPicture() const { return tv::VBool(showPicture_ != 0); }
    void SetShowPicture(tv::VBool v) {
        showPicture_ = v ? 1 : 0;
        chart_.Put(kShowPicture, showPicture_);
        SetModifiedFlag();
    }
    QString GetPictureFile() const { return pictureFile_; }
    void SetPictureFile(QString v) {
        pictureFile_ = std::move(v);
        chart_.Put(kPictureFile, pictureFile_);
        SetModifiedFlag();
    }
    std::int32_t GetLineQuantity() const { return lineCount_; }
    // The count must be stored before AllocIndexedMatrix reads it. In indexed mode the call starts
    // the kept picture over with zeros, even when the same count is set again.
    void SetLineQuantity(std::int32_t v) {
        lineCount_ = v;
        chart_.Put(kLines, v);
        AllocIndexedMatrix();
        SetModifiedFlag();
    }
    float GetDeltaT() const { return spacing_; }
    void SetDeltaT(float v) {
        spacing_ = v;
        chart_.Put(kSpacing, static_cast<double>(v));
        SetModifiedFlag();
    }
    tv::VBool GetXAuto() const { return tv::VBool(xAuto_ != 0); }
    // Stored without telling the chart: SyncChartSettings reads this at the next sequential line.
    // The Y autoscale, the units, the black mode and the use of the markup wait for it in the same
    // way.
    void SetXAuto(tv::VBool v) { xAuto_ = v ? 1 : 0, SetModifiedFlag(); }
    tv::VBool GetYAuto() const { return tv::VBool(yAuto_ != 0); }
    void SetYAuto(tv::VBool v) { yAuto_ = v ? 1 : 0, SetModifiedFlag(); }
    QString GetXUnit() const { return xUnit_; }
    void SetXUnit(QString v) { xUnit_ = std::move(v), SetModifiedFlag(); }
    QString GetYUnit() const { return yUnit_; }
    void SetYUnit(QString v) { yUnit_ = std::move(v), SetModifiedFlag(); }
    QString GetZUnit() const { return zUnit_; }
    void SetZUnit(QString v) { zUnit_ = std::move(v), SetModifiedFlag(); }
    tv::VBool GetBlack() const { return tv::VBool(black_ != 0); }
    void SetBlack(tv::VBool v) { black_ = v ? 1 : 0, SetModifiedFlag(); }
    tv::VBool GetUseMarkup() const { return tv::VBool(useMarkup_ != 0); }
    void SetUseMarkup(tv::VBool v) { useMarkup_ = v ? 1 : 0, SetModifiedFlag(); }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) { fileName_ = std::move(v), SetModifiedFlag(); }
    void CopyPicture() {
        if (IsOperatorInstance()) chart_.Call(kCopyPicture);
        SetModifiedFlag();
    }
    QString GetFillType() const { return indexed_ ? kByIndex : QStringLiteral("последовательное"); }
    // The mode must be set before the matrix is rebuilt: switching to indexed allocates it when
    // the shape is known, switching back frees the picture.
    void SetFillType(QString v) {
        indexed_ = v == kByIndex;
        AllocIndexedMatrix();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        // The rectangle reaches one pixel past each edge, and the colour keeps red in its lowest
        // byte.
        p.fillRect(QRect(-1, -1, bounds.Width() + 2, bounds.Height() + 2),
                   QColor(backColor_ & 0xFF, (backColor_ >> 8) & 0xFF, (backColor_ >> 16) & 0xFF));
    }

private:
    // Number 5 is left out between the reset and the index, just where OnCreate adds the property
    // manager's pin.
    enum Pin { kY = 1, kX, kWrite, kReset, kIndex = 6, kCursorX, kCursorY, kLine };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Грамма"));
        ApplyStandardSize(115, 84, 330, 250, true);
        using jov::PinType;
        AddPin(jov::Input(kY, PinType::IN_PARRAY, "{ Y }", "Массив для отображения")
                   .At(1.f / 6)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kX, PinType::IN_PARRAY, "{ X }", "Массив для разметки оси X")
                   .At(1.f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 0));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Запись в файл")
                   .At(2.f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(1, 0));
        AddPin(
            jov::Input(kReset, PinType::IN_BOOL, "Сброс", "Сброс").At(5.f / 6).Kind(jov::kind::kInteger).Flags(1, 0));
        AddPropertyManagerPin();
        AddPin(
            jov::Input(kIndex, PinType::IN_SIGNAL, "Индекс", "Индекс").At(1.f / 2).Kind(jov::kind::kFloat).Flags(1, 0));
        AddPin(jov::Output(kCursorX, PinType::OUT_SIGNAL, "X", "Координата курсора по оси X")
                   .At(1.0f, 1.f / 4)
                   .Kind(jov::kind::kFloat)
                   .Flags(1, 1));
        AddPin(jov::Output(kCursorY, PinType::OUT_SIGNAL, "Y", "Координата курсора по оси Y")
                   .At(1.0f, 1.f / 2)
                   .Kind(jov::kind::kFloat)
                   .Flags(1, 1));
        AddPin(jov::Output(kLine, PinType::OUT_PARRAY, "Текущий", "Массив значений на заданном уровне")
                   .At(1.0f, 3.f / 4)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(1, 1));
        // Every instance asks the host for a float buffer, as array readers do; the gramma keeps its own lines.
        std::int32_t bufferIndex = -1;
        tv::ArrayView buffer;
        jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, buffer, bufferIndex);
        // Other instances get the pins but no hosted controls, so code that runs in both tests
        // chart_.Exists() or the instance first.
        if (IsOperatorInstance()) {
            if (chart_.Create(this, this, kGrammaChartClassId, tv::Rect{}, true)) {
                // Both controls start disabled and are enabled by SetRunMode when running begins.
                chart_.Enable(false);
                chart_.Show(true);
                // DoPropExchange fills these two fields without passing them to the chart, so a
                // new chart has to be given them here.
                chart_.Put(kShowPicture, showPicture_);
                chart_.Put(kPictureFile, pictureFile_);
            }
            if (scale_.Create(this, this, kColourScaleClassId, tv::Rect{}, true, kScaleId)) {
                scale_.Enable(false);
                scale_.Show(true);
            }
            Layout();
        }
        // Started in every instance; OnTimer finds no chart in those that host none and sends
        // nothing.
        SetTimer(kCursorTimer, 100);
    }

    // The hosted controls are closed while this object, which was given to them as their parent,
    // is still whole; the base class closes after them.
    void OnClose() override {
        chart_.Close();
        scale_.Close();
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        const std::uint32_t loaded = LoadedVersion(), own = DefaultVersion();
        // Both versions have to reach 0x10000 for the first group, and exceed it for the file name
        // below. Data saved at exactly 0x10000 therefore loads everything but the name.
        if (loaded >= 0x10000 && own >= 0x10000) {
            Bool(px, QStringLiteral("Отображать картинку"), showPicture_, false);
            px.Exchange(QStringLiteral("Имя картинки"), pictureFile_, QString());
            px.Exchange(QStringLiteral("Количество строк"), lineCount_, 10);
            px.Exchange(QStringLiteral("Интервал между строками в единицах измерения по оси Y"), spacing_, 1.0f);
            Bool(px, QStringLiteral("Автомасштаб по оси X"), xAuto_, true);
            Bool(px, QStringLiteral("Автомасштаб по оси Y"), yAuto_, true);
            px.Exchange(QStringLiteral("Название оси X"), xName_, QStringLiteral("Частота"));
            px.Exchange(QStringLiteral("Название оси Y"), yName_, QStringLiteral("Время"));
            px.Exchange(QStringLiteral("Единица измерения по оси X"), xUnit_, QStringLiteral("Гц"));
            px.Exchange(QStringLiteral("Единица измерения по оси Y"), yUnit_, QStringLiteral("с"));
            px.Exchange(QStringLiteral("Единица измерения по оси Z"), zUnit_, QStringLiteral("мВ"));
            Bool(px, QStringLiteral("Отображение в черно-белом режиме"), black_, false);
            Bool(px, QStringLiteral("Использование разметки по оси X"), useMarkup_, false);
        }
        if (loaded > 0x10000 && own > 0x10000)
            px.Exchange(QStringLiteral("Имя файла сохранения"), fileName_, QString());
        // The fill mode lives only as long as the instance: an opened one starts sequential, while saving (at every
        // save and view switch) leaves the live instance's mode and picture as they are.
        if (px.IsLoading()) {
            // Must precede the call below, which then drops the picture instead of allocating a
            // new one for the loaded line count.
            indexed_ = false;
            AllocIndexedMatrix();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
    // Lets an integer flag pass through an exchange of bool type. The field comes back as 0 or 1,
    // whatever nonzero value it held before.
    static void Bool(tv::PropExchange& px, const QString& name, std::int32_t& field, bool fallback) {
        bool v = field != 0;
        px.Exchange(name, v, fallback);
        field = v ? 1 : 0;
    }

    // The two controls overlap a little. At width 330 the chart covers x 0 to 260, and the scale
    // starts at 258 and runs to 333, so it covers the chart's last 2 pixels and passes the
    // window's right edge by 3; it also starts 2 pixels above the top and ends 3 below the bottom.
    void Layout() const {
        chart_.Move(0, 0, width_ - 70, height_);
        scale_.Move(width_ - 72, -2, 75, height_ + 5);
    }
    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        Layout();
    }
    void PublishPins() override {
        CJovBasicOle::PublishPins();
        Layout();
    }

    // The chart is cleared on every switch, at the start of a run as well as at its end, so a run
    // begins with an empty picture on the screen.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        chart_.Enable(run);
        chart_.Call(kClear);
        scale_.Enable(run);
    }

    // A whole picture in indexed mode, zeroed at every change of its shape; none in sequential mode.
    void AllocIndexedMatrix() {
        // Clearing comes before the test, so that sequential mode or a shape without lines or
        // points leaves the matrix empty; RefreshData2 takes an empty matrix to mean there is no
        // picture to send. The factors are widened before multiplying, since 70000 lines of 40000
        // points would overflow 32 bits.
        matrix_.clear();
        if (indexed_ && lineCount_ > 0 && points_ > 0)
            matrix_.assign(static_cast<std::size_t>(lineCount_) * static_cast<std::size_t>(points_), 0.0f);
    }

    // Stores first and draws second: length, label and array are recorded even when there is no
    // chart yet. The two inputs share points_, so a new length at either one changes the line
    // length and, in indexed mode, starts the picture over.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (!IsOperatorInstance() || (in.pin != kY && in.pin != kX)) return;
        const Held held{in.array, static_cast<std::int32_t>(FloatsOf(in.array, in.count).size())};
        // An empty array is read nowhere and leaves the picture as it is.
        if (!held.Holds()) return;
        const std::int32_t n = held.count;
        if (in.pin == kX) {
            // Kept for later lines; the chart learns of a new markup when SyncChartSettings runs
            // for the next Y array.
            markup_ = held;
            xName_ = in.label;
            if (n != points_) points_ = n, AllocIndexedMatrix();
            return;
        }
        display_ = held;
        // The matrix must have the new row length before the line is copied below.
        if (n != points_) points_ = n, AllocIndexedMatrix();
        zName_ = in.label;
        if (!chart_.Exists()) return;
        if (indexed_) {
            // index_ can be -1 when there are no lines, and can lie past the end after the line
            // count was lowered, so it is tested again here.
            if (index_ >= 0 && index_ < lineCount_ && !matrix_.empty()) {
                const auto values = held.Values();
                // points_ equals the length of this array by now, so the copy fills exactly one
                // row: index 3 with 256 points writes elements 768 to 1023.
                std::copy(values.begin(), values.end(),
                          matrix_.begin() + static_cast<std::ptrdiff_t>(index_) * points_);
            }
            if (!matrix_.empty()) {
                // The shape goes ahead of the data, and the whole picture is sent for each line
                // that arrives.
                chart_.Put(kPoints, points_);
                chart_.Put(kLines, lineCount_);
                chart_.Call(kReplaceAll, {tv::ArrayView::FromFloats(matrix_), points_, lineCount_});
            }
        } else if (zName_ == QStringLiteral("XY")) {
            // A square picture, only when the array holds one.
            if (n != kSquareSide * kSquareSide) return;
            // Both axes are set to start at 1 with a length of 256, for the 65536 values of the
            // square. The line count, spacing and markup of the properties play no part here; the
            // next ordinary line brings them back through SyncChartSettings.
            chart_.Put(kPoints, kSquareSide);
            chart_.Put(kXFirst, 1.0);
            chart_.Put(kXLast, double(kSquareSide));
            chart_.Put(kXViewStart, 1.0);
            chart_.Put(kXViewLength, double(kSquareSide));
            chart_.Put(kLines, kSquareSide);
            chart_.Put(kYViewStart, 1.0);
            chart_.Put(kYViewLength, double(kSquareSide));
            chart_.Call(kReplaceAll, {in.array.WithCount(static_cast<std::size_t>(n)), kSquareSide, kSquareSide});
        } else if (SyncChartSettings() == 0) {
            // Reached when SyncChartSettings returned 0; a line whose required markup is missing
            // is not added.
            chart_.Call(kAddLine, {in.array.WithCount(static_cast<std::size_t>(n))});
        }
    }

    // Compares with what the chart itself holds, not with a remembered value, because other
    // branches write the same properties. After a square picture the chart has 256 lines, and this
    // notices that.
    void PutIfChanged(tv::DispId id, std::int32_t v) const {
        if (chart_.GetInt(id) != v) chart_.Put(id, v);
    }
    void PutIfChanged(tv::DispId id, double v) const {
        if (chart_.GetDouble(id) != v) chart_.Put(id, v);
    }

    // Brings the chart's shape and X axis in step; 1 when the markup is to be used but it or the line is missing.
    int SyncChartSettings() {
        PutIfChanged(kLines, lineCount_);
        PutIfChanged(kPoints, points_);
        PutIfChanged(kSpacing, static_cast<double>(spacing_));
        PutIfChanged(kBlack, black_);
        // Without a markup the axis counts points: 512 points give 0 to 512. The visible part is
        // touched under autoscale alone, which otherwise leaves the user's view as it is.
        if (useMarkup_ == 0) {
            if (points_ > 0) {
                chart_.Put(kXFirst, 0.0);
                chart_.Put(kXLast, double(points_));
                if (xAuto_ != 0) chart_.Put(kXViewStart, 0.0), chart_.Put(kXViewLength, double(points_));
            }
        } else {
            // A markup shorter than the line counts as missing.
            if (!display_.Holds() || !markup_.Holds() || markup_.count < points_) return 1;
            // Elements beyond the line's length are ignored. The tests above guarantee that there
            // are enough of them and at least one, so front and back exist.
            const auto x = markup_.Values().first(static_cast<std::size_t>(points_));
            const double first = x.front(), last = x.back();
            const bool uneven = IsMarkupNonUniform(x);
            PutIfChanged(kUneven, uneven ? 1 : 0);
            if (uneven) {
                // An uneven markup is handed over whole, and the axis ends at its last value.
                chart_.Call(kMarkup, {markup_.array.WithCount(x.size())});
                // A markup that falls or stays level has no usable length, so the axis keeps its
                // former limits.
                if (last > first) {
                    chart_.Put(kXFirst, first), chart_.Put(kXLast, last);
                    if (xAuto_ != 0) chart_.Put(kXViewStart, first), chart_.Put(kXViewLength, last - first);
                }
            } else {
                // An even markup ends one step past its last value: 0, 10, 20 give 0 to 30, just
                // as three points without markup give 0 to 3. A single point has no step and takes
                // 1, so 5 gives 5 to 6.
                const double step = x.size() > 1 ? double(x[1]) - first : 1.0;
                if (last + step > first) {
                    chart_.Put(kXFirst, first), chart_.Put(kXLast, last + step);
                    if (xAuto_ != 0) chart_.Put(kXViewStart, first), chart_.Put(kXViewLength, last + step - first);
                }
            }
        }
        // Ten lines at a spacing of 0.5 show a Y range of 0 to 5.
        if (yAuto_ != 0) chart_.Put(kYViewStart, 0.0), chart_.Put(kYViewLength, double(lineCount_) * spacing_);
        // Names and units are text inside the chart's format.
        const QString f = QStringLiteral(" %f ");
        // The three placeholders stand in the order X, Y, Z. Escaping matters for a unit such as
        // the percent sign, which the format would otherwise take for the start of a placeholder.
        chart_.Call(kCursorFormat, {tv::EscapePercent(xName_) + f + tv::EscapePercent(xUnit_) + QStringLiteral("  ") +
                                    tv::EscapePercent(yName_) + f + tv::EscapePercent(yUnit_) + QStringLiteral("  ") +
                                    tv::EscapePercent(zName_) + f + tv::EscapePercent(zUnit_)});
        return 0;
    }

    // Compares each step with the one after it and allows 1 percent: beside a step of 10, the one
    // before may be 9.9 to 10.1. Neighbours alone are compared, so a slow drift passes as even.
    // Fewer than three values have no two steps to compare.
    static bool IsMarkupNonUniform(std::span<const float> x) {
        if (x.size() < 3) return false;
        for (std::size_t i = 1; i + 1 < x.size(); ++i) {
            const double d = double(x[i + 1]) - x[i], p = double(x[i]) - x[i - 1];
            // The min and max put the bounds in order for a falling markup too, where 1.01 * d is
            // the smaller one. The test is negated as a whole so that a NaN, which fails every
            // comparison, counts as uneven.
            if (!(p >= std::min(0.99 * d, 1.01 * d) && p <= std::max(0.99 * d, 1.01 * d))) return true;
        }
        return false;
    }

    // Handles the pins that carry single values; the base class gets every arrival afterwards,
    // used here or not.
    void RefreshData(const tv::Arrival& in) override {
        if (IsOperatorInstance()) {
            // Any nonzero bits start a write, but only during a run, whereas the reset below wants
            // exactly 1 and works at any time.
            if (in.pin == kWrite && RunFlag() && in.bits != 0 && chart_.Exists()) {
                WriteGrammaFile();
            } else if (in.pin == kReset && in.AsInt() == 1 && chart_.Exists()) {
                chart_.Call(kClear);
            } else if (in.pin == kIndex && in.kind == 1) {
                // The fraction is dropped and the result limited to the lines there are: with 10
                // lines, 12.7 becomes 12 and then 9. The upper limit is applied last, so with no
                // lines the index ends at -1, which RefreshData2 rejects.
                std::int32_t index = tv::TruncateToInt32(in.AsFloat());
                if (index < 0) index = 0;
                if (index > lineCount_ - 1) index = lineCount_ - 1;
                index_ = index;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // A name set in the properties is used without asking; with none, the user is asked, and a
    // cancelled question leaves the path empty and ends the write.
    void WriteGrammaFile() {
        QString path = tv::MakeGrammaFilePath(fileName_);
        if (fileName_.isEmpty()) {
            tv::FileQuestion q;
            q.title = QStringLiteral("Сохранить");
            q.fileName = QStringLiteral("gramma.gru");
            q.filter = QStringLiteral("Файл результатов (*.gru);;Все файлы (*.*)");
            q.defaultSuffix = QStringLiteral("gru");
            path = tv::Questions::Current().SaveFile(Handle(), q).value_or(QString());
        }
        if (path.isEmpty()) return;
        // The folder is seen to when the file is not there yet, since an existing file already has
        // one.
        if (!tv::FileExists(path)) tv::EnsureFileFolder(path);
        // Read once, so that the date and the time in the comment belong to the same moment.
        const QDateTime now = tv::Clock::WallNow().toLocalTime();
        const bool valid = now.isValid();
        // Pads to at least two digits, so 7 becomes 07 while a year keeps all four. An invalid
        // time prints -1 in every place.
        auto two = [&](int v) { return QStringLiteral("%1").arg(valid ? v : -1, 2, 10, QChar(u'0')); };
        const QString when = two(now.date().day()) + u'.' + two(now.date().month()) + u'.' + two(now.date().year()) +
                             QStringLiteral(" - ") + two(now.time().hour()) + u':' + two(now.time().minute()) + u':' +
                             two(now.time().second());
        // Set before the write call, so that the chart already has the comment when it writes the
        // file.
        chart_.Put(kComment, QStringLiteral("Файл записан из программы Talvane\nДата и время создания:\t") + when);
        // The chart's answer reaches no caller: a refusal is only recorded in the event log.
        if (!chart_.CallToWrite(kWriteFile, path))
            ReportFailure(tv::FileNotWrittenText(path, QStringLiteral("грамма его не записала")));
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kCursorTimer && chart_.Exists()) SendCursor();
        CJovBasicOle::OnTimer(id);
    }

    // Sends the position when it has changed, but the line at every tick, since its values can
    // change under a cursor that stands still.
    void SendCursor() {
        const std::int32_t cx = chart_.GetInt(kCursorPoint), cy = chart_.GetInt(kCursorLine);
        // X goes out on any movement, even when Y alone moved, and always ahead of Y; Y goes out
        // when it changed itself. Both remembered positions start at 0, so a cursor at 0, 0 sends
        // nothing at first.
        if (cx != lastX_ || cy != lastY_) {
            lastX_ = cx;
            // The value travels as the bits of a float in a 32-bit integer: 1 is sent as
            // 0x3F800000. A plain conversion would send the integer 1, which a receiver of floats
            // would read as a tiny number.
            SendValue(kCursorX, HelpString(), std::bit_cast<std::int32_t>(static_cast<float>(cx)), jov::kind::kFloat);
            if (cy != lastY_) {
                lastY_ = cy;
                SendValue(kCursorY, HelpString(), std::bit_cast<std::int32_t>(static_cast<float>(cy)),
                          jov::kind::kFloat);
            }
        }
        if (points_ <= 0 || lineCount_ <= 0) return;
        // Each line sent is a copy of its own, which receivers may keep as long as they like.
        if (!indexed_) {
            // The cursor may stand outside the lines, and then no line is asked for.
            if (cy < 0 || cy >= lineCount_) return;
            // p points into this variant, so it has to stay alive until SendArray has returned.
            const tv::Variant line = chart_.Call(kLineValues, {cy, points_});
            if (const tv::ArrayView* p = line.Get<tv::ArrayView>(); p != nullptr && p->Count() > 0)
                SendArray(kLine, HelpString(), *p, static_cast<std::int32_t>(p->Count()), jov::kind::kFloatArray);
        } else if (index_ == cy) {
            // In indexed mode the chart is asked for its line while the cursor stands on the line
            // that the index pin last chose. On any other line the branch below sends a fresh
            // array of points_ elements, so the output keeps its length.
            const tv::Variant line = chart_.Call(kLineValues, {cy, points_});
            if (const tv::ArrayView* p = line.Get<tv::ArrayView>(); p != nullptr && p->Count() > 0)
                SendArray(kLine, HelpString(), *p, static_cast<std::int32_t>(p->Count()), jov::kind::kFloatArray);
        } else {
            SendArray(kLine, HelpString(), tv::ArrayView::NewFloats(static_cast<std::size_t>(points_)), points_,
                      jov::kind::kFloatArray);
        }
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Both hosted controls report to this method, so the sender is checked by its address
        // before the event number is looked at.
        if (&child == scale_.Control() && chart_.Exists()) {
            if (event == kScaleMouseUp) OnScaleMouseUp();
            if (event == kScaleChanged) OnScaleChanged();
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }
    // Takes over the limits while they are being changed on the scale. Both are put before the
    // range is applied, so the chart does not work with one new and one old limit.
    void OnScaleChanged() const {
        chart_.Put(kUpper, static_cast<float>(scale_.GetDouble(kScaleUpper)));
        chart_.Put(kLower, static_cast<float>(scale_.GetDouble(kScaleLower)));
        chart_.Call(kApplyRange);
    }
    // Does the same when the mouse is released and then goes the other way: the limits the chart
    // holds after applying the range are copied back, so that scale and chart agree.
    void OnScaleMouseUp() const {
        chart_.Put(kUpper, static_cast<float>(scale_.GetDouble(kScaleUpper)));
        chart_.Put(kLower, static_cast<float>(scale_.GetDouble(kScaleLower)));
        // Has to come before the range is applied, so that the new levels are in place when the
        // chart does so.
        if (scale_.GetInt(kScaleSmooth) == 1) chart_.Put(kLevels, 100);
        chart_.Call(kApplyRange);
        scale_.Put(kScaleUpper, chart_.GetDouble(kUpper));
        scale_.Put(kScaleLower, chart_.GetDouble(kLower));
        // Comes last, so that the scale is redrawn with both limits already set.
        scale_.Call(kScaleRedraw);
    }

    HostedChart chart_, scale_;
    QString pictureFile_ = QStringLiteral("Имя картинки");
    std::int32_t showPicture_ = 1;
    // The last array of each input. SyncChartSettings reads the values of the markup, and of the
    // displayed line no more than whether there is one.
    Held display_, markup_;
    // Line after line without gaps, lineCount_ times points_ values, or empty when no picture is
    // kept.
    std::vector<float> matrix_;
    std::int32_t lineCount_ = 0, points_ = 0, index_ = 0, lastX_ = 0, lastY_ = 0;
    float spacing_ = 0;
    bool indexed_ = false;
    // These starting values differ in part from the fallbacks in DoPropExchange, where black_ and
    // useMarkup_ fall back to false and lineCount_ to 10.
    std::int32_t xAuto_ = 1, yAuto_ = 1, black_ = 1, useMarkup_ = 1;
    QString xName_, yName_, zName_, xUnit_, yUnit_, zUnit_, fileName_;
};

JOV_COMPONENT(CJovGrammaCtrl, {.progId = "JOV.GrammaCtrl.1",
                               .name = "Грамма",
                               .group = jov::Group::Chart,
                               .icon = "▦",
                               .inOperate = true,
                               .help = "Грамма: каждый массив становится строкой цветовой карты (спектрограмма)",
                               .classId = "{3E869B82-E843-4AEC-884B-DAF105F9077D}"})
