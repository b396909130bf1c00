// The event log: a run-screen journal in which every text on its data input becomes one row of a list and one line
// of a UTF-8 text file; at each run start the list is filled again from the file, so the journal survives restarts.
#include "base/component.h"
#include "components/services/common/log_list_view.h"
#include "components/services/common/log_table.h"
#include "platform/files/append_file.h"
#include "platform/files/folders.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace sv = jov::services;

namespace {

// The list shows the newest rows of the journal, ten seconds of messages at the fastest expected pace; the file keeps
// every line.
constexpr std::size_t kShownRows = 100'000;

// The stock journal's name names the root of drive C:, which is this system's root, where no user may write: it
// means the journal in the project's folder.
constexpr auto kRootStockName = u"C:\\TextLog.txt";
constexpr auto kStockName = u"TextLog.txt";

// The pieces of a text cut at each terminator that some text follows: whatever follows the last terminator of the
// stored text is ignored, and empty pieces between two terminators count.
QStringList TerminatedPieces(const QString& text, QChar terminator) {
    const QString s = text + terminator;
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype at = s.indexOf(terminator); at >= 0; at = s.indexOf(terminator, from)) {
        if (at + 1 < s.size()) pieces << s.mid(from, at - from);
        from = at + 1;
    }
    return pieces;
}

std::vector<sv::LogColumn> LayoutColumns(const QString& headers, const QString& widths) {
    const QStringList titles = TerminatedPieces(headers, u';');
    const QStringList sizes = TerminatedPieces(widths, u'\t');
    std::vector<sv::LogColumn> columns;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto width = i < sizes.size() ? tv::ScanInteger(sizes[i]) : std::nullopt;
        columns.push_back({titles[i], width ? width->value : 100});
    }
    return columns;
}

}  // namespace

class CJovTextLogCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTextLogCtrl>& m) {
        using C = CJovTextLogCtrl;
        m.Property(1, "m_sFileName", "Имя файла журнала", &C::GetFileName, &C::SetLogFileName);
        m.Property(2, "CollumnHeaders", "Заголовки столбцов, каждый с \";\" в конце", &C::GetHeaders, &C::SetHeaders);
        m.Property(3, "CollumnWidth", "Ширина столбцов, каждая с табуляцией в конце", &C::GetWidths, &C::SetWidths);
        m.Method(4, "GetSelectedItem", "Номер первой выделенной строки", &C::GetSelectedItem);
        m.Method(5, "GetColumnText", "Текст ячейки", &C::GetColumnText);
        m.Method(6, "DeleteLine", "Удалить строку", &C::DeleteLine);
        m.Method(7, "SortItems", "Сортировать по столбцу", &C::SortItems);
        m.Method(8, "ReWriteFile", "Переписать файл из списка", &C::ReWriteFile);
        m.Method(9, "ReReadFile", "Перечитать файл", &C::ReReadFile);
        m.Method(11, "CaclMeanBySelected", "Среднее по выделенным строкам столбца", &C::CaclMeanBySelected);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetFileName() const { return fileName_; }
    void SetLogFileName(QString name) {
        if (name != fileName_) {
            fileName_ = std::move(name);
            listHoldsJournal_ = false;
            ReloadLogFile();
        }
        SetModifiedFlag();
    }
    QString GetHeaders() const { return headers_; }
    void SetHeaders(QString text) {
        headers_ = std::move(text);
        RebuildLogColumns();
        SetModifiedFlag();
    }
    QString GetWidths() const {
        if (!IsOperatorInstance()) return widths_;
        QString text;
        for (const sv::LogColumn& c : table_.Columns())
            text += QString::number(c.width) + u'\t';
        return text;
    }
    void SetWidths(QString text) {
        widths_ = std::move(text);
        RebuildLogColumns();
        SetModifiedFlag();
    }

    std::int32_t GetSelectedItem() const { return table_.Selected().empty() ? -1 : table_.Selected().front(); }
    QString GetColumnText(std::int32_t line, std::int32_t column) const { return table_.Cell(line, column); }
    // A row that is not there leaves the list and the file alone.
    void DeleteLine(std::int32_t line) {
        if (table_.Remove(line)) ReWriteFile();
    }
    void SortItems(std::int32_t column) { table_.SortBy(column); }
    // The list replaces the journal only when it holds it: loaded since the run start or the last change of name,
    // not cleared since, and no row gone for the newer ones. Otherwise every line the list lacks would be erased,
    // so the file is left whole.
    void ReWriteFile() {
        const QString path = LogFilePath();
        if (path.isEmpty() || !IsOperatorInstance()) return;
        if (!listHoldsJournal_) {
            ReportFailure(QStringLiteral("файл журнала не переписан, список не загружен из него: ") + path);
            return;
        }
        if (table_.Dropped() > 0) {
            ReportFailure(QStringLiteral("файл журнала не переписан, в списке только его последние строки: ") + path);
            return;
        }
        // Every cell of a row, also those no column shows, so that a rewrite loses nothing.
        QString text;
        const int columns = static_cast<int>(table_.Columns().size());
        for (const sv::LogTable::Row& row : table_.Rows()) {
            for (int i = 0; i < std::max<int>(columns, static_cast<int>(row.size())); ++i)
                text += (i < row.size() ? row[i] : QString()) + u'\t';
            text += u'\n';
        }
        QString error;
        if (!tv::EnsureFileFolder(path) ||
            !tv::WriteTextFile(path, text, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }
    void ReReadFile() { ReloadLogFile(); }
    float CaclMeanBySelected(std::int32_t column) const { return table_.MeanOfSelected(column); }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        const std::uint32_t c = BaseBackColor();
        painter.fillRect(QRect(bounds.left - 1, bounds.top - 1, bounds.Width() + 2, bounds.Height() + 2),
                         QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        view_ = sv::CreateLogListView(table_, parent);
        view_->setEnabled(RunFlag());
        return view_;
    }

private:
    enum Pin { kDataPin = 1, kClearPin, kFilePin, kManagerPin };

    void OnCreate() override {
        table_.SetRowLimit(kShownRows);
        ApplyStandardSize(115, 68, 300, 130, true);
        SetNumberedCaption(QStringLiteral("Журнал событий"));
        using jov::PinType;
        AddPin(jov::Input(kDataPin, PinType::IN_STRING, "Данные", "Данные для отображения в журнале")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kText));
        AddPin(jov::Input(kClearPin, PinType::IN_BOOL, "Очистить", "Очистка журнала")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Input(kFilePin, PinType::IN_STRING, "Файл", "Имя файла для сохранения информации журнала")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kText)
                   .Flags(false, false));
        AddPropertyManagerPin();
        RebuildLogColumns();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (view_) view_->setEnabled(RunFlag());
        if (RunFlag() && IsOperatorInstance()) {
            SetComponentSize(GetCompWidth(), GetCompHeight());
            ReloadLogFile();
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kClearPin && in.AsInt() != 0 && IsOperatorInstance()) {
            table_.Clear();
            listHoldsJournal_ = false;
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (IsOperatorInstance() && in.value != nullptr && in.value->kind == 4 && in.value->Text() != nullptr) {
            if (in.pin == kDataPin)
                AddMessage(*in.value->Text());
            else if (in.pin == kFilePin)
                SetLogFileName(*in.value->Text());
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // The file gets the message as it came; the list gets its fields, the row added even when the file failed.
    void AddMessage(const QString& text) {
        const QString path = LogFilePath();
        if (!path.isEmpty()) AppendLine(path, text);
        table_.Append(sv::RowOfLine(text));
        sv::ScrollLogToEnd(view_);
    }

    // A file that has to be made (its folder too) starts with the byte-order mark.
    void AppendLine(const QString& path, const QString& text) {
        static const QByteArray kMark = tv::EncodeText(u"", tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf);
        QString error;
        if (!journal_.Append(path, tv::EncodeText(text + u'\n', tv::TextEncoding::Utf8, tv::LineEnds::CrLf), kMark,
                             &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }

    // The name resolved, with ".txt" unless it holds that already (case-sensitive, as stored projects name files).
    QString LogFilePath() const {
        const bool stock = fileName_.compare(kRootStockName, Qt::CaseInsensitive) == 0;
        return tv::MakeTextFilePath(stock ? QString::fromUtf16(kStockName) : fileName_);
    }

    void ReloadLogFile() {
        if (!IsOperatorInstance() || !RunFlag()) return;
        const QString path = LogFilePath();
        if (!path.contains(u".txt")) return;
        listHoldsJournal_ = false;
        if (tv::FileExists(path)) {
            const auto text = tv::ReadTextFileUtf8(path);
            if (!text) {
                ReportFailure(QStringLiteral("файл журнала не прочитан: ") + path);
                return;
            }
            table_.Load(sv::RowsOfText(*text));
        } else {
            tv::EnsureFileFolder(path);
        }
        listHoldsJournal_ = true;  // without a file no line of it can be lost
    }

    // The rows stay, each with all its fields, under the new columns.
    void RebuildLogColumns() {
        if (!IsOperatorInstance()) return;
        table_.SetColumns(LayoutColumns(headers_, widths_));
    }

    QString headers_ = QStringLiteral("#;Событие;Время;");
    QString widths_ = QStringLiteral("20\t100\t150\t");
    QString fileName_ = QString::fromUtf16(kRootStockName);
    sv::LogTable table_;
    tv::AppendFile journal_;
    bool listHoldsJournal_ = false;
    QPointer<QWidget> view_;
};

JOV_COMPONENT(CJovTextLogCtrl,
              {.progId = "JOV.TextLogCtrl.1",
               .name = "Журнал событий",
               .group = jov::Group::Service,
               .icon = "☰",
               .inOperate = true,
               .help = "Журнал на экране оператора: каждая строка на входе — строка списка и строка "
                       "текстового файла, из которого список заполняется при каждом запуске; список держит последние "
                       "100 000 строк, файл — все",
               .classId = "{48D0AAEB-15AF-4AC3-A08D-84527779D4D3}"})
