// String table: the string arrays that linked components send, side by side as the columns of a list; each sender is
// one column, named after the label that comes with its array. A pulse clears the table; the widths the operator
// gives the columns are kept in a text property.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/JovStrViewer/string_columns.h"
#include "components/texts/common/list_text.h"
#include "platform/files/numbers.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableView>

#include <array>

namespace {

using jov::texts::StringColumns;

}  // namespace

class CJovStrViewerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStrViewerCtrl>& m) {
        using C = CJovStrViewerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Clear", "Очистить таблицу", &C::Clear);
        m.Property(2, "ColumnWidth", "Ширины столбцов в пикселях, каждая с \";\" в конце", &C::GetColumnWidth,
                   &C::SetColumnWidth);
    }

    // Without this fill the widths would start at 0, and a column given width 0 does not show.
    CJovStrViewerCtrl() { widths_.fill(StringColumns::kDefaultWidth); }

    void Clear() {
        // The widths must be read first: once the columns are cleared, Columns() is 0 and
        // TakeWidths would copy nothing. They stay in widths_ by position, so the first sender to
        // arrive after a clear gets the width of the former first column, whatever its label.
        TakeWidths();
        columns_.Clear();
    }
    QString GetColumnWidth() {
        // With a view, the operator may have dragged a header since the text was built, so the
        // text is made anew from the header. Without one, the text is returned as it was last set
        // or loaded.
        if (view_ != nullptr) {
            TakeWidths();
            RebuildWidthText();
        }
        return widthText_;
    }
    void SetColumnWidth(QString v) {
        widthText_ = std::move(v);
        // Positions the text does not reach fall back to the default rather than keep an earlier
        // width. "120;80;" sets positions 0 and 1 and leaves the other 98 at 100; in "120;80" the
        // 80 has no closing ";" and is dropped.
        widths_.fill(StringColumns::kDefaultWidth);
        const QStringList pieces = jov::texts::TerminatedPieces(widthText_);
        for (qsizetype i = 0; i < pieces.size() && i < StringColumns::kMaxColumns; ++i)
            widths_[static_cast<std::size_t>(i)] = tv::LeadingInteger(pieces[i]);
        ApplyWidths();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        // The fill reaches one pixel past each edge of the bounds. QColor::fromRgb ignores the
        // alpha byte, so the background is opaque.
        painter.fillRect(QRect(-1, -1, bounds.Width() + 2, bounds.Height() + 2),
                         QColor::fromRgb(jov::indicators::ArgbFromColorRef(BaseBackColor())));
    }

    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        view_ = new QTableView(parent);
        // The view does not take ownership of the model; columns_ stays a member of this
        // component, which changes it through Put and Clear.
        view_->setModel(&columns_);
        view_->setShowGrid(true);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setWordWrap(false);
        view_->setTextElideMode(Qt::ElideRight);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->hide();
        // Rows of one height, so that a long table is laid out without measuring its rows.
        view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
        view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        view_->setEnabled(RunFlag());
        // Arrays are accepted before a view exists, so there may already be columns waiting for
        // their widths.
        ApplyWidths();
        return view_;
    }

private:
    enum Pin { kArrays = 1, kReset };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Таблица"));
        ApplyStandardSize(115, 52, 350, 200, true);
        AddPin(jov::Input(kArrays, jov::PinType::IN_PARRAY_STRING, "{ Текст }", "Данные для отображения")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kStringArray)
                   .Flags(true, false));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "Очистка таблицы")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
        Clear();
    }

    // The widths are read from the text by the property's setter only.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        px.Exchange(QString(), widthText_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Arrays that are not strings, or come without a label, have no column.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kArrays || !IsOperatorInstance() || in.label.isEmpty()) return;
        if (in.kind != jov::kind::kStringArray || in.array.Kind() != tv::ElementKind::String) return;
        // Put resets the model, which can make the header rebuild its sections, so the operator's
        // widths are saved before it and put back by ApplyWidths after it. A new column gets the
        // width kept for its position in the same step.
        TakeWidths();
        // A new label is refused once all 100 columns are taken; known labels still update.
        if (!columns_.Put(in.label, in.array, in.count)) return;
        ApplyWidths();
        if (view_ != nullptr && columns_.Rows() > 0) view_->scrollToBottom();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Any non-zero value clears the table, and the base class gets the arrival whichever pin
        // it came on.
        if (in.pin == kReset && IsOperatorInstance() && in.bits != 0) Clear();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (view_ != nullptr) {
            view_->setEnabled(run);
            if (!run) {
                // DoPropExchange stores widthText_ as it stands, so the text is brought up to date
                // when the run stops. This has to come before Clear, which saves the widths but
                // does not rebuild the text.
                TakeWidths();
                RebuildWidthText();
            }
        }
        Clear();
    }

    // The widths of the columns shown, by position, as the operator left them.
    void TakeWidths() {
        if (view_ == nullptr) return;
        const QHeaderView* header = view_->horizontalHeader();
        // The header may have fewer sections than the model has columns; positions past either
        // count keep their earlier width.
        for (int c = 0; c < columns_.Columns() && c < header->count(); ++c)
            widths_[static_cast<std::size_t>(c)] = header->sectionSize(c);
    }
    void ApplyWidths() {
        if (view_ == nullptr) return;
        for (int c = 0; c < columns_.Columns(); ++c)
            view_->setColumnWidth(c, widths_[static_cast<std::size_t>(c)]);
    }
    void RebuildWidthText() {
        widthText_.clear();
        // All 100 positions are written, shown or not, so widths kept for columns that are not
        // there now survive. With nothing changed the text is "100;" a hundred times, 400
        // characters.
        for (const int w : widths_)
            widthText_ += QString::number(w) + u';';
    }

    StringColumns columns_;
    std::array<int, StringColumns::kMaxColumns> widths_{};
    QString widthText_;
    // The parent widget owns the table; QPointer turns null when the table is destroyed, which the
    // null checks in the other methods rely on.
    QPointer<QTableView> view_;
};

JOV_COMPONENT(CJovStrViewerCtrl, {.progId = "JOV.StrViewer.1",
                                  .name = "Таблица",
                                  .group = jov::Group::Text,
                                  .icon = "▦",
                                  .inOperate = true,
                                  .help = "Таблица строк: каждый массив строк на входе - свой столбец",
                                  .classId = "{322B3798-6B1E-4D0F-9E0B-0985E39D799E}"})
