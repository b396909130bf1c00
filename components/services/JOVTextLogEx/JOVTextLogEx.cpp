// The extended log: a run-screen table of messages without a file. Each text is cut at a delimiter into the cells of
// a new row, optionally after a running number; Unix times show as local dates; rows holding a keyword are painted
// in a highlight colour.
#include "base/component.h"
#include "components/services/JOVTextLogEx/ext_log_rows.h"
#include "components/services/common/log_list_view.h"
#include "components/services/common/log_table.h"
#include "platform/files/numbers.h"

#include <QPointer>
#include <QWidget>

namespace sv = jov::services;

namespace {

// Text from the input goes through RefreshDataU to AddExtLogLine, where ExtLogRow cuts it into
// cells and the row joins the table that the view shows. Columns are rebuilt from titles, widths
// and delimiter at each run start, so those settings are kept as plain text and parsed when
// needed. Only the operator instance has a view and stores rows, though any instance counts them.
// The three constants are the lowest project versions that have the widths, the numbering with
// highlights, and the two inputs.
constexpr std::uint32_t kWidthsVersion = 0x30003;
constexpr std::uint32_t kNumberingVersion = 0x30004;
constexpr std::uint32_t kPinsVersion = 0x30002;

// Red is the lowest byte, then green, then blue: the default 0xFFFF gives red 255, green 255, blue
// 0, which is yellow.
QColor FromColorRef(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

class CJOVTextLogExCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVTextLogExCtrl>& m) {
        using C = CJOVTextLogExCtrl;
        m.Property(1, "Columns", "Заголовки столбцов через разделитель", &C::GetColumns, &C::SetColumns);
        m.Property(2, "Delimiter", "Символ-разделитель", &C::GetDelimiter, &C::SetDelimiter);
        m.Property(3, "Widths", "Ширина столбцов через разделитель", &C::GetWidths, &C::SetWidths);
        m.Property(4, "Автоинкремент первого столбца", "Номер строки в первом столбце: Да; Нет;", &C::GetAutoincrement,
                   &C::SetAutoincrement)
            .Alias("Autoincrement");
        m.Property(5, "Ключевые слова для выделения цветом", "Ключевые слова через \";\"", &C::GetSpecialKey,
                   &C::SetSpecialKey)
            .Alias("SpecialKey");
        m.Property(6, "Цвет выделения ключевых слов", "Цвет строк с ключевыми словами", &C::GetSpecialColor,
                   &C::SetSpecialColor)
            .Alias("SpecialColor");
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJOVTextLogExCtrl() {
        // The callback reads the current keywords and colour whenever it is called, so the setters
        // need only a repaint and no row has to store its colour.
        table_.SetRowColour([this](const sv::LogTable::Row& row) -> std::optional<QColor> {
            if (keywordsText_.isEmpty() || !sv::HoldsKeyword(row, keywords_)) return std::nullopt;
            return FromColorRef(colour_);
        });
    }

    QString GetColumns() const { return titles_; }
    void SetColumns(QString text) { Store(titles_, std::move(text)); }
    QString GetDelimiter() const { return delimiter_; }
    // A delimiter set during a run cuts the very next message, while the columns stay as they were
    // built at the run start.
    void SetDelimiter(QString text) { Store(delimiter_, std::move(text)); }
    QString GetWidths() const { return widths_; }
    void SetWidths(QString text) {
        widths_ = std::move(text);
        // Outside run mode the text is only stored, and SetRunMode applies it when it builds the
        // columns.
        if (RunFlag()) {
            const QStringList widths = sv::SplitNonEmpty(widths_, delimiter_);
            const QStringList titles = sv::SplitNonEmpty(titles_, delimiter_);
            // Widths apply as a whole set or not at all. With delimiter ";", titles "A;B;C" and
            // widths "50;;80" give three titles but two widths, since empty pieces are dropped,
            // and the columns keep their present widths.
            if (!widths.isEmpty() && widths.size() == titles.size())
                for (qsizetype i = 0; i < widths.size(); ++i)
                    table_.SetColumnWidth(static_cast<int>(i),
                                          static_cast<std::int16_t>(tv::LeadingInteger(widths[i])));
        }
        // Store takes its text by value, so handing it the field itself copies the text first and
        // leaves it unchanged. The call is made for the redraw and the modified flag.
        Store(widths_, widths_);
    }
    QString GetAutoincrement() const { return numbering_; }
    void SetAutoincrement(QString text) { Store(numbering_, std::move(text)); }
    QString GetSpecialKey() const { return keywordsText_; }
    void SetSpecialKey(QString text) {
        keywordsText_ = std::move(text);
        // The parsed list must follow the text, because rows are matched against the list. The
        // separator here is a fixed ";" and does not depend on the Delimiter property.
        keywords_ = sv::SplitNonEmpty(keywordsText_, QStringLiteral(";"));
        table_.Repaint();
        SetModifiedFlag();
    }
    std::int32_t GetSpecialColor() const { return colour_; }
    void SetSpecialColor(std::int32_t colour) {
        colour_ = colour;
        table_.Repaint();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        view_ = sv::CreateLogListView(table_, parent);
        return view_;
    }

private:
    enum Pin { kTextPin = 1, kClearPin };

    void Store(QString& field, QString text) {
        field = std::move(text);
        Invalidate();
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Расширенный журнал"));
        ApplyStandardSize(115, 50, 350, 150, true);
        using jov::PinType;
        // With a loaded version below 0x30002 the block gets neither input, only what
        // AddPropertyManagerPin adds.
        if (LoadedVersion() >= kPinsVersion) {
            AddPin(jov::Input(kTextPin, PinType::IN_STRING, "Строка", "Строка для вывода")
                       .At(0, 1.0f / 3)
                       .Kind(jov::kind::kText));
            AddPin(jov::Input(kClearPin, PinType::IN_BOOL, "Очистить", "Очистить журнал")
                       .At(0, 2.0f / 3)
                       .Kind(jov::kind::kInteger));
        }
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30005);
        // Both versions must reach the threshold. If one is 0x30003 and the other 0x30005, the
        // widths are exchanged but the numbering and highlight settings take the else branch.
        const auto reaches = [&](std::uint32_t v) { return LoadedVersion() >= v && DefaultVersion() >= v; };
        px.Exchange(QStringLiteral("Заголовок таблицы"), titles_, QString());
        if (reaches(kWidthsVersion)) px.Exchange(QStringLiteral("Ширина столбцов"), widths_, QString());
        px.Exchange(QStringLiteral("Символ-разделитель"), delimiter_, QString());
        if (reaches(kNumberingVersion)) {
            px.Exchange(QStringLiteral("Автоинкремент первого столбца"), numbering_, QStringLiteral("Нет"));
            px.Exchange(QStringLiteral("Ключевые слова для выделения цветом"), keywordsText_, QString());
            px.Exchange(QStringLiteral("Цвет выделения предупреждения"), colour_, 0xFFFF);
        } else {
            // Projects from before numbering and highlights had neither.
            numbering_.clear();
            colour_ = 0;
        }
        // The list itself is not exchanged, so it is derived again from the text that may just
        // have been loaded.
        keywords_ = sv::SplitNonEmpty(keywordsText_, QStringLiteral(";"));
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        // A stop ends here, so the rows of the finished run stay in the table until the next start
        // or a clear.
        if (!run) return;
        keywords_ = sv::SplitNonEmpty(keywordsText_, QStringLiteral(";"));
        if (IsOperatorInstance()) {
            table_.Clear();
            table_.SetColumns(sv::ExtLogColumns(sv::SplitNonEmpty(titles_, delimiter_),
                                                sv::SplitNonEmpty(widths_, delimiter_), GetCompWidth()));
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        // A nonzero value empties the table and restarts the numbering at 1. Zero does nothing, so
        // a signal falling back to 0 does not clear a second time.
        if (in.pin == kClearPin && in.AsInt() != 0) {
            table_.Clear();
            rowNumber_ = 1;
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The pointer is tested before its kind is read, and the text before it is dereferenced.
        // An arrival that fails a test adds no row but still reaches the base class.
        if (in.pin == kTextPin && in.value != nullptr && in.value->kind == 4 && in.value->Text() != nullptr)
            AddExtLogLine(*in.value->Text());
        CJovBasicOle::RefreshDataU(in);
    }

    void AddExtLogLine(const QString& text) {
        // Only the exact text "Да" turns numbering on. The empty text left by an old project
        // therefore means no numbers.
        const bool numbered = numbering_ == u"Да";
        // With delimiter ";" and row number 7, "a;b" becomes the cells "7", "a", "b". An empty
        // delimiter yields no row, so the message is dropped and uses up no number.
        auto row = sv::ExtLogRow(text, delimiter_, numbered ? std::optional<int>(rowNumber_) : std::nullopt);
        if (!row) return;
        if (IsOperatorInstance()) {
            table_.Append(std::move(*row));
            sv::ScrollLogToEnd(view_);
        }
        // Counts accepted rows even while numbering is off or the instance shows no table. If
        // numbering is switched on after three rows, the next one gets number 4.
        ++rowNumber_;
    }

    QString delimiter_;
    QString titles_;
    QString widths_;
    QString numbering_ = QStringLiteral("Нет");
    QString keywordsText_;
    QStringList keywords_;
    std::int32_t colour_ = 0xFFFF;
    std::int32_t rowNumber_ = 1;
    sv::LogTable table_;
    // Null until CreateChildWidget has made the view, and QPointer resets it to null when Qt
    // deletes the widget.
    QPointer<QWidget> view_;
};

JOV_COMPONENT(CJOVTextLogExCtrl, {.progId = "JOV.TextLogEx.1",
                                  .name = "Расширенный журнал",
                                  .group = jov::Group::Service,
                                  .icon = "▤",
                                  .inOperate = true,
                                  .help = "Таблица сообщений на экране оператора: строка делится на ячейки "
                                          "разделителем, строки с ключевыми словами выделяются цветом",
                                  .classId = "{7A389421-E776-4EB4-8E81-4874171D5F2D}"})
