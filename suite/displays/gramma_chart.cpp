// The gramma chart: a colour map of lines of equal length, the newest line first (at Y = 0) and each further one a
// line spacing on, or a whole picture replaced at once; the X axis spans a range or follows given (uneven) X values.
// The operator's click puts the cursor on a point of a line, which the host reads and whose line it can ask for; the
// content is written to a gramma file (docs/charts.md), and a gramma file or an image can stand as the picture
// shown while the chart holds no lines.
#include "platform/automation/library.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "suite/displays/gramma_file.h"
#include "suite/displays/plot/chart_control.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <deque>

namespace {

using namespace tv::plot;
using tv::FormatValues;

// At most this many lines are kept, whatever the line count asks.
constexpr int kMostLines = 4096;
// Holds lines of values in memory and shows them as a colour map with a dashed cursor cross and a
// caption. Setters and methods store their values and call Touch(); Sync() then rebuilds the map's
// cells, ranges and views from that state, taking the lines of the picture file when there are
// none of its own. A mouse press leaves its Y in lastClickY_, OnCursorMoved() turns the position
// into a point and a line number, and DrawOver() draws the cross from those. The points per line
// must be set before lines or X values are added, as both are cut to it.
constexpr int kMostPoints = 1'000'000;

// Every vector in lines_ holds exactly points_ values. AddLine() and ReplaceAll() build them so
// and SetPoints() drops them when the number changes; DrawOver() relies on this when it indexes a
// line by point.
class GrammaChart final : public ChartControl {
public:
    static void Describe(tv::Members<GrammaChart>& m) {
        using C = GrammaChart;
        m.Property(1, "XFirst", "Первое значение X", &C::GetXFirst, &C::SetXFirst);
        m.Property(2, "XLast", "Последнее значение X", &C::GetXLast, &C::SetXLast);
        m.Property(3, "BlackMode", "Черно-белый режим", &C::GetBlack, &C::SetBlack);
        m.Property(6, "LineSpacing", "Интервал между строками", &C::GetSpacing, &C::SetSpacing);
        m.Property(9, "XViewStart", "Начало видимой области X", &C::GetXViewStart, &C::SetXViewStart);
        m.Property(10, "XViewLength", "Длина видимой области X", &C::GetXViewLength, &C::SetXViewLength);
        m.Property(11, "YViewStart", "Начало видимой области Y", &C::GetYViewStart, &C::SetYViewStart);
        m.Property(12, "YViewLength", "Длина видимой области Y", &C::GetYViewLength, &C::SetYViewLength);
        m.Property(13, "PointsPerLine", "Количество точек в строке", &C::GetPoints, &C::SetPoints);
        m.Property(19, "ColourLevels", "Количество уровней цвета", &C::GetLevels, &C::SetLevels);
        m.Property(24, "UnevenX", "Неравномерная разметка оси X", &C::GetUneven, &C::SetUneven);
        m.Property(25, "LineCount", "Количество строк", &C::GetLines, &C::SetLines);
        m.Property(30, "Comment", "Комментарий файла", &C::comment_);
        m.Property(34, "CursorPoint", "Точка курсора", &C::GetCursorPoint, nullptr);
        m.Property(35, "CursorLine", "Строка курсора", &C::GetCursorLine, nullptr);
        m.Property(40, "LowerColour", "Нижний предел цвета", &C::GetLower, &C::SetLower);
        m.Property(41, "UpperColour", "Верхний предел цвета", &C::GetUpper, &C::SetUpper);
        m.Property(47, "ShowPicture", "Показывать картинку", &C::GetShowPicture, &C::SetShowPicture);
        m.Property(48, "PictureFile", "Файл картинки", &C::GetPicture, &C::SetPicture);
        m.Method(14, "AddLine", "Добавить строку", &C::AddLine);
        m.Method(26, "SetCursorFormat", "Формат подписи курсора", &C::SetCursorFormat);
        m.Method(28, "Clear", "Очистить", &C::Clear);
        m.Method(31, "WriteFile", "Записать файл граммы", &C::WriteFile);
        m.Method(33, "ApplyColourRange", "Применить диапазон цвета", &C::ApplyColourRange);
        m.Method(39, "SetXMarkup", "Разметка оси X", &C::SetXMarkup);
        m.Method(46, "SetPicture", "Заменить всю картину", &C::ReplaceAll);
        m.Method(50, "CopyPicture", "Копировать рисунок", &C::CopyPictureMethod);
        m.Method(51, "LineValues", "Значения строки", &C::LineValues);
        m.Method(52, "Place", "Положение и размер", &C::Place);
    }

    GrammaChart() {
        // Starts as a single cell; Sync() gives the map its real size and ranges.
        map_ = core_.AddColorMap(1, 1, {0, 1}, {0, 1}, QString());
        // The colour scale is a control of its own beside the chart.
        if (QCPColorScale* scale = map_->colorScale()) {
            // The map lets go of the scale first because remove() deletes it; simplify() then
            // closes the layout cell left empty.
            map_->setColorScale(nullptr);
            core_.Plot().plotLayout()->remove(scale);
            core_.Plot().plotLayout()->simplify();
        }
        map_->setInterpolate(false);
        // The core's own cursor is hidden, since DrawOver() draws a cross that snaps to a point
        // and a line.
        core_.ShowCursor(false);
        core_.SetBackground(Qt::white);
        Restyle();
    }

    double GetXFirst() const { return xFirst_; }
    void SetXFirst(double v) { xFirst_ = v, Touch(); }
    double GetXLast() const { return xLast_; }
    void SetXLast(double v) { xLast_ = v, Touch(); }
    std::int32_t GetBlack() const { return black_; }
    void SetBlack(std::int32_t v) { black_ = v, Restyle(); }
    double GetSpacing() const { return spacing_; }
    void SetSpacing(double v) {
        // Line numbers come from dividing by the spacing, so zero, negative and non-finite values
        // are ignored.
        if (std::isfinite(v) && v > 0) spacing_ = v, Touch();
    }
    double GetXViewStart() const { return xView_.lo; }
    // Moves the view and keeps its length: 0 to 10 with a new start of 5 becomes 5 to 15. While
    // the length is still 0, Sync() goes on showing the full X range.
    void SetXViewStart(double v) { xView_ = {v, v + xView_.Size()}, Touch(); }
    double GetXViewLength() const { return xView_.Size(); }
    void SetXViewLength(double v) {
        // The start stays and the end moves. Zero or less is ignored, as an empty view is the sign
        // for showing everything.
        if (v > 0) xView_.hi = xView_.lo + v, Touch();
    }
    double GetYViewStart() const { return yView_.lo; }
    void SetYViewStart(double v) { yView_ = {v, v + yView_.Size()}, Touch(); }
    double GetYViewLength() const { return yView_.Size(); }
    void SetYViewLength(double v) {
        if (v > 0) yView_.hi = yView_.lo + v, Touch();
    }
    std::int32_t GetPoints() const { return points_; }
    void SetPoints(std::int32_t v) {
        v = std::clamp(v, 0, kMostPoints);
        // Old lines have the wrong length for the new number and are dropped; setting the same
        // number again keeps them.
        if (v != points_) lines_.clear();
        points_ = v;
        Touch();
    }
    std::int32_t GetLevels() const { return levels_; }
    // A gradient needs at least two levels; values outside 2 to 350 are moved to the nearer limit.
    void SetLevels(std::int32_t v) { levels_ = std::clamp(v, 2, 350), Restyle(); }
    std::int32_t GetUneven() const { return uneven_; }
    void SetUneven(std::int32_t v) { uneven_ = v, Touch(); }
    std::int32_t GetLines() const { return lineCount_; }
    void SetLines(std::int32_t v) {
        lineCount_ = std::clamp(v, 0, kMostLines);
        // The oldest lines sit at the back, so lowering the count from 10 to 4 keeps the four
        // newest.
        while (static_cast<int>(lines_.size()) > lineCount_)
            lines_.pop_back();
        Touch();
    }
    std::int32_t GetCursorPoint() const { return cursorPoint_; }
    std::int32_t GetCursorLine() const { return cursorLine_; }
    float GetLower() const { return lower_; }
    void SetLower(float v) {
        // The limit is just stored. It reaches the map through ApplyColourRange(), so the two
        // limits can be set in either order without passing through a reversed range.
        if (std::isfinite(v)) lower_ = v;
    }
    float GetUpper() const { return upper_; }
    void SetUpper(float v) {
        if (std::isfinite(v)) upper_ = v;
    }
    std::int32_t GetShowPicture() const { return showPicture_; }
    void SetShowPicture(std::int32_t v) { showPicture_ = v, Touch(); }
    QString GetPicture() const { return pictureFile_; }
    void SetPicture(QString path) {
        pictureFile_ = std::move(path);
        LoadPicture();
        Touch();
    }

    // One line, newest first; it holds the points per line, padded with NaN where the array is shorter.
    std::int32_t AddLine(tv::ArrayView data) {
        // points_ starts at 0, so lines are refused with 0 until the points per line are set or a
        // whole picture is given.
        if (points_ <= 0 || lineCount_ <= 0) return 0;
        lines_.push_front(Line(data.Floats(), static_cast<std::size_t>(points_)));
        while (static_cast<int>(lines_.size()) > lineCount_)
            lines_.pop_back();
        Touch();
        return 1;
    }
    void SetCursorFormat(QString format) { cursorFormat_ = std::move(format), Touch(); }
    void Clear() {
        lines_.clear();
        Touch();
    }
    std::int32_t ApplyColourRange() {
        // An empty or reversed range is refused and the colours stay as they were.
        if (upper_ <= lower_) return 0;
        map_->setDataRange(QCPRange(lower_, upper_));
        // From here on Sync() stops fitting the colours to the values shown; Clear() does not undo
        // this.
        rangeGiven_ = true;
        Touch();
        return 1;
    }
    void SetXMarkup(tv::ArrayView data) {
        const auto f = data.Floats();
        // Takes at most points_ values: five values with three points per line keep the first
        // three, and with no points set nothing is kept.
        markup_.assign(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                  f.size(), static_cast<std::size_t>(std::max(0, points_)))));
        Touch();
    }
    // The whole picture: `lines` lines of `points` values, line after line.
    std::int32_t ReplaceAll(tv::ArrayView data, std::int32_t points, std::int32_t lines) {
        // Refused before anything is changed, so a bad size leaves the present picture in place.
        if (points <= 0 || lines <= 0 || points > kMostPoints || lines > kMostLines) return 0;
        const auto f = data.Floats();
        points_ = points;
        // The line count follows the picture, so a later AddLine() pushes out its last line
        // instead of making it grow.
        lineCount_ = lines;
        lines_.clear();
        for (std::size_t k = 0; k < static_cast<std::size_t>(lines); ++k) {
            // The offset stops at the end of the array, so a short array gives padded lines and
            // not a read past it. Four values for two lines of three give v0 v1 v2 and v3 NaN NaN.
            const std::size_t at = std::min(f.size(), k * static_cast<std::size_t>(points));
            lines_.push_back(Line(f.subspan(at), static_cast<std::size_t>(points)));
        }
        Touch();
        return 1;
    }
    void CopyPictureMethod() { CopyPicture(); }
    // A copy of one line's values, which the caller may keep; empty outside the lines held.
    tv::ArrayView LineValues(std::int32_t line, std::int32_t points) {
        if (line < 0 || line >= static_cast<int>(lines_.size()) || points <= 0) return {};
        const std::vector<float>& l = lines_[static_cast<std::size_t>(line)];
        return tv::ArrayView::FromFloats(std::span(l).first(std::min(l.size(), static_cast<std::size_t>(points))));
    }
    std::int32_t WriteFile(QString path) {
        if (path.isEmpty()) return 0;
        tv::displays::GrammaContent content;
        content.comment = comment_;
        content.xFirst = xFirst_, content.xLast = xLast_, content.spacing = spacing_;
        // The X values are written just when they are in use; without them a reader has the first
        // and last X.
        if (uneven_ != 0) content.markup = markup_;
        content.points = points_;
        // The chart's own lines are written, newest first, and not those of a picture file on
        // display.
        content.lines.assign(lines_.begin(), lines_.end());
        return tv::WriteTextFile(path, tv::displays::GrammaText(content)) ? 1 : 0;
    }

private:
    static std::vector<float> Line(std::span<const float> values, std::size_t points) {
        // NaN marks a missing value; the gradient paints it transparent, so the gap shows the
        // background and not a colour of the scale.
        std::vector<float> line(points, NAN);
        std::copy_n(values.begin(), std::min(points, values.size()), line.begin());
        return line;
    }

    void Restyle() {
        // The gradient is built anew each time, so levels and NaN handling have to be set again
        // whenever the colours change.
        QCPColorGradient g(black_ != 0 ? QCPColorGradient::gpGrayscale : QCPColorGradient::gpJet);
        g.setLevelCount(levels_);
        g.setNanHandling(QCPColorGradient::nhTransparent);
        map_->setGradient(g);
        Touch();
    }

    void LoadPicture() {
        // Both are emptied first, so at most one of them is filled and a file that cannot be read
        // leaves neither, not the previous picture.
        picture_ = {};
        image_ = {};
        if (pictureFile_.isEmpty()) return;
        const QString path = tv::NativePath(pictureFile_);
        // The ending alone decides, in any letter case: .gru is parsed as a gramma file,
        // everything else is loaded as an image. The file is read when the property is set, not at
        // each redraw.
        if (pictureFile_.endsWith(QLatin1String(".gru"), Qt::CaseInsensitive)) {
            if (auto text = tv::ReadTextFileUtf8(path)) picture_ = tv::displays::ParseGramma(*text);
        } else {
            image_.load(path);
        }
    }

    // What the map shows: the own lines, else the picture file's when it is to be shown.
    void Sync() override {
        // Room above the plot for the cursor's read-out, which is drawn there.
        const int band = cursorFormat_.isEmpty() ? 0 : QFontMetrics(CaptionFont()).height() + 2;
        core_.SetTopBand(band);
        // picture_ is dereferenced below just when this is false, which requires it to hold a
        // value. The chart's own lines win over a picture file even when showing it is switched
        // on.
        const bool own = !lines_.empty() || !showPicture_ || !picture_;
        const std::size_t points = own ? static_cast<std::size_t>(points_) : static_cast<std::size_t>(picture_->points);
        const std::size_t rows = own ? lines_.size() : picture_->lines.size();
        const double x0 = own ? xFirst_ : picture_->xFirst, x1 = own ? xLast_ : picture_->xLast;
        // QCustomPlot puts the ends of a data range at the centres of the outer cells, hence the
        // half spacing in the Y range below: four lines two apart get 1 to 7, and their bands fill
        // 0 to 8.
        const double dy = own ? spacing_ : picture_->spacing;
        QCPColorMapData* d = map_->data();
        // The map keeps at least one cell each way; with no lines that cell stays NaN and nothing
        // is coloured.
        d->setSize(static_cast<int>(std::max<std::size_t>(points, 1)),
                   static_cast<int>(std::max<std::size_t>(rows, 1)));
        // Each line a band of the line spacing, the first at Y = 0.
        d->setRange(QCPRange(x0, x1 > x0 ? x1 : x0 + 1), QCPRange(dy / 2, std::max(dy / 2, (double(rows) - 0.5) * dy)));
        // Clears what the previous rebuild left, so cells that get no value below are blank.
        d->fill(NAN);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::vector<float>& line = own ? lines_[r] : picture_->lines[r];
            for (std::size_t c = 0; c < points && c < line.size(); ++c)
                d->setCell(static_cast<int>(c), static_cast<int>(r), line[c]);
        }
        // Until the colour range is given, the colours span the values shown.
        if (!rangeGiven_) map_->rescaleDataRange(true);
        // A view length of 0 means show everything: the whole X range, or one unit when the last X
        // is not above the first. In Y, four lines two apart show 0 to 8, and the height is at
        // least 1.
        core_.SetXView(xView_.Size() > 0 ? xView_ : Range{x0, x1 > x0 ? x1 : x0 + 1});
        core_.SetYView(yView_.Size() > 0 ? yView_ : Range{0, std::max(1.0, double(rows) * dy)});
    }

    void OnCursorMoved() override {
        const double x = core_.CursorX();
        if (points_ <= 0) return;
        int point = 0;
        if (uneven_ != 0 && !markup_.empty()) {
            // With uneven X the nearest given value wins. The comparison is strict, so of two
            // equally near the first is taken, and a NaN among them can't win.
            double gap = INFINITY;
            for (std::size_t i = 0; i < markup_.size(); ++i)
                if (const double g = std::abs(markup_[i] - x); g < gap) gap = g, point = static_cast<int>(i);
        } else if (points_ > 1 && xLast_ != xFirst_) {
            // Rounds to the nearest evenly spaced point: with X from 0 to 10 and 11 points, 3.4
            // gives point 3. A position outside the range is brought to the first or last point
            // below.
            point = static_cast<int>(std::lround((x - xFirst_) / (xLast_ - xFirst_) * (points_ - 1)));
        }
        cursorPoint_ = std::clamp(point, 0, points_ - 1);
        cursorLine_ = std::max(0, static_cast<int>(std::floor(lastClickY_ / spacing_)));
    }

    bool OnMouse(const tv::MouseInput& input) override {
        // Taken before the base class sees the press, while the axis still matches what the
        // operator clicked on and before OnCursorMoved() needs it.
        if (input.type == tv::MouseInput::Type::Press) lastClickY_ = core_.YAxis().pixelToCoord(input.y);
        const bool handled = ChartControl::OnMouse(input);
        // The base class may have moved the core's view; without copying it back, the next Sync()
        // would put the old one in its place.
        xView_ = core_.XView(), yView_ = core_.YView();
        return handled;
    }

    void DrawOver(QPainter& p, QSize size) override {
        const QRect area = core_.AxisRect();
        // An image is the last choice, drawn when there are neither own lines nor a parsed gramma
        // file, and under the cursor cross.
        if (lines_.empty() && showPicture_ && !picture_ && !image_.isNull()) p.drawImage(area, image_);
        if (points_ <= 0) return;
        // The cursor's point is turned back into X, from the given values if it has one there,
        // else by even spacing: X from 0 to 10 with 11 points puts point 3 at 3.
        const double x = uneven_ != 0 && cursorPoint_ < static_cast<int>(markup_.size())
                             ? markup_[static_cast<std::size_t>(cursorPoint_)]
                             : xFirst_ + (points_ > 1 ? (xLast_ - xFirst_) * cursorPoint_ / (points_ - 1) : 0);
        const double px = core_.XAxis().coordToPixel(x),
                     py = core_.YAxis().coordToPixel((cursorLine_ + 0.5) * spacing_);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        // A chart narrower than 140 pixels gets the cross without the caption.
        if (cursorFormat_.isEmpty() || size.width() < 140) return;
        double z = NAN;
        // The cursor may point past the lines held, or past the points after their number was
        // lowered, so both are checked before indexing.
        if (cursorLine_ < static_cast<int>(lines_.size()) && cursorPoint_ < points_)
            z = lines_[static_cast<std::size_t>(cursorLine_)][static_cast<std::size_t>(cursorPoint_)];
        const double values[] = {x, cursorLine_ * spacing_, std::isfinite(z) ? z : 0.0};
        p.setFont(CaptionFont());
        p.setPen(QColor(20, 20, 20));
        // The text goes into the strip from the top edge to the plot, the room that Sync()
        // reserves when a format is set.
        p.drawText(QRect(area.left(), 0, area.width(), area.top()), Qt::AlignLeft | Qt::AlignVCenter,
                   FormatValues(cursorFormat_, values));
    }

    static QFont CaptionFont() {
        QFont font;
        font.setPointSizeF(8);
        return font;
    }

    // Belongs to the plot, which deletes it; this is just a way to reach it.
    QCPColorMap* map_ = nullptr;
    bool rangeGiven_ = false;
    std::deque<std::vector<float>> lines_;
    std::vector<float> markup_;
    std::optional<tv::displays::GrammaContent> picture_;
    QImage image_;
    QString comment_, cursorFormat_, pictureFile_;
    // Equal ends mean that no view has been chosen and Sync() shows the full extent.
    Range xView_{0, 0}, yView_{0, 0};
    double xFirst_ = 0, xLast_ = 1, spacing_ = 1, lastClickY_ = 0;
    float lower_ = 0, upper_ = 1;
    std::int32_t black_ = 0, points_ = 0, lineCount_ = 10, levels_ = 100, uneven_ = 0, showPicture_ = 0;
    std::int32_t cursorPoint_ = 0, cursorLine_ = 0;
};

}  // namespace

TV_CONTROL_LIBRARY(GrammaChart, {.progId = "Suite.GrammaChart.1", .classId = "{2511D7FA-C6BF-4AA8-B5E3-5C7881D86892}"})
