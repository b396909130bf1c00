// Table logger and viewer: every text on its input becomes one row of a database table; the operator's list shows
// the table's rows, found by a filter and a date range, coloured by error and warning keywords, and printed or sent
// to a workbook; column values, time stamps, the selected row and newly arrived rows leave on its outputs. Only the
// operator instance talks to the database, through its request thread.
#include "base/component.h"
#include "components/database/JOVDataBase/excel_export.h"
#include "components/database/JOVDataBase/panel.h"
#include "components/database/JOVDataBase/request_worker.h"
#include "components/database/JOVDataBase/statements.h"
#include "components/database/JOVDataBase/table_view.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "platform/secret/secret.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <bit>
#include <list>
#include <memory>

namespace {

using namespace jov::database;

const QString kCaption = QStringLiteral("База данных");
const QString kReportName = QStringLiteral("jovdatabase_temp.html");

// Handed to ExchangeBaseProperties as this component's version. LoadedVersion() is compared with
// older values in OnCreate and DoPropExchange, so a newly stored field or pin needs a higher
// number and its own gate.
constexpr std::uint32_t kVersion = 0x30007;
// Posted instead of calling the search directly, so the edit's own key handling has returned
// before the list is cleared and refilled.
constexpr tv::Message kFilterEnter = tv::UserMessage(100);  // from the filter edit

}  // namespace

// Everything that reaches the database goes through worker_, which exists only in the operator
// instance from OnCreate on. Setters and DoPropExchange write the fields, and PushSettings hands
// the worker a complete set of them. A search is only requested here; its result arrives later in
// OnFetched, which replaces rows_ and columns_ and refills the panel. The panel reads those
// members through the pointers in content_, so after changing them the code has to call Refill.
class CJOVDataBaseCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVDataBaseCtrl>& m) {
        using C = CJOVDataBaseCtrl;
        m.Property(1, "IP", "IP-адрес сервера", &C::GetIP, &C::SetIP);
        m.Property(2, "DSN", "Источник данных (DSN)", &C::GetDSN, &C::SetDSN);
        m.Property(3, "User", "Имя пользователя", &C::GetUser, &C::SetUser);
        m.Property(4, "Password", "Пароль пользователя", &C::GetPassword, &C::SetPassword).Masked();
        m.Property(5, "Table", "Таблица", &C::GetTable, &C::SetTable);
        m.Property(6, "Delimiter", "Разделитель столбца", &C::GetDelimiter, &C::SetDelimiter);
        m.Property(7, "Database", "База данных", &C::GetDatabase, &C::SetDatabase);
        m.Property(8, "Column", "Столбец, значения которого будут на выходе", &C::GetColumn, &C::SetColumn);
        m.Property(9, "Timestamp", "Столбец с метками времени", &C::GetTimestamp, &C::SetTimestamp);
        // Slots 3 to 5 hold the error keys and 0 to 2 the warning keys, although the errors are
        // listed first. The colour properties use the same slots, so ErrorKey1 and ErrorKey1Color
        // both mean slot 3.
        m.Property(10, "ErrorKey1", "Ключевые слова ошибки 1 через \";\"", &C::GetKey<3>, &C::SetKey<3>);
        m.Property(11, "ErrorKey2", "Ключевые слова ошибки 2 через \";\"", &C::GetKey<4>, &C::SetKey<4>);
        m.Property(12, "ErrorKey3", "Ключевые слова ошибки 3 через \";\"", &C::GetKey<5>, &C::SetKey<5>);
        m.Property(13, "WarningKey1", "Ключевые слова предупреждения 1 через \";\"", &C::GetKey<0>, &C::SetKey<0>);
        m.Property(14, "WarningKey2", "Ключевые слова предупреждения 2 через \";\"", &C::GetKey<1>, &C::SetKey<1>);
        m.Property(15, "WarningKey3", "Ключевые слова предупреждения 3 через \";\"", &C::GetKey<2>, &C::SetKey<2>);
        m.Property(16, "ErrorKey1Color", "Цвет выделения ошибки 1", &C::GetColour<3>, &C::SetColour<3>);
        m.Property(17, "ErrorKey2Color", "Цвет выделения ошибки 2", &C::GetColour<4>, &C::SetColour<4>);
        m.Property(18, "ErrorKey3Color", "Цвет выделения ошибки 3", &C::GetColour<5>, &C::SetColour<5>);
        m.Property(19, "WarningKey1Color", "Цвет выделения предупреждения 1", &C::GetColour<0>, &C::SetColour<0>);
        m.Property(20, "WarningKey2Color", "Цвет выделения предупреждения 2", &C::GetColour<1>, &C::SetColour<1>);
        m.Property(21, "WarningKey3Color", "Цвет выделения предупреждения 3", &C::GetColour<2>, &C::SetColour<2>);
        m.Property(22, "Limit", "Лимит записей", &C::GetLimit, &C::SetLimit);
        m.Property(23, "SearchLimit", "Лимит поиска", &C::GetSearchLimit, &C::SetSearchLimit);
        m.Property(24, "PanelVisible", "Показывать панель поиска", &C::GetPanelVisible, &C::SetPanelVisible);
        m.Property(25, "PrimaryKeys", "Ключевые столбцы через \";\"", &C::GetPrimaryKeys, &C::SetPrimaryKeys);
        m.Property(26, "ShowPrimaryKeys", "Показывать ключевые столбцы", &C::GetShowKeys, &C::SetShowKeys);
        m.Property(27, "PrintEnable", "Разрешить печать", &C::GetPrintEnable, &C::SetPrintEnable);
        m.Property(28, "ExcelEnable", "Разрешить отправку в Excel", &C::GetExcelEnable, &C::SetExcelEnable);
        m.Property(29, "ColumnWidths", "Ширины столбцов через \";\"", &C::GetColumnWidths, &C::SetColumnWidths);
        m.Property(30, "AutoUpdate", "Автоматическое обновление", &C::GetAutoUpdate, &C::SetAutoUpdate);
        m.Property(31, "ServerType", "Тип сервера: MySQL/MariaDB; Firebird/Interbase; SQLite;", &C::GetServerType,
                   &C::SetServerType);
        // -552 is the standard COM dispatch id of an About box.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // --- properties ---
    QString GetIP() const { return server_; }
    void SetIP(QString v) { Store(server_, std::move(v)); }
    QString GetDSN() const { return dataSource_; }
    void SetDSN(QString v) { Store(dataSource_, std::move(v)); }
    QString GetUser() const { return user_; }
    void SetUser(QString v) { Store(user_, std::move(v)); }
    // The protected form only; a clear text given (an older project's) is protected as it is kept.
    QString GetPassword() const { return password_; }
    void SetPassword(QString v) { Store(password_, KeptPassword(v)); }
    QString GetTable() const { return table_; }
    void SetTable(QString v) { Store(table_, std::move(v)); }
    QString GetDelimiter() const { return delimiter_; }
    void SetDelimiter(QString v) { Store(delimiter_, std::move(v)); }
    QString GetDatabase() const { return database_; }
    void SetDatabase(QString v) { Store(database_, std::move(v)); }
    QString GetColumn() const { return column_; }
    void SetColumn(QString v) { Store(column_, std::move(v)); }
    QString GetTimestamp() const { return timestamp_; }
    void SetTimestamp(QString v) { Store(timestamp_, std::move(v)); }
    template <int K>
    QString GetKey() const {
        return keyTexts_[K];
    }
    // The text is kept as typed for the property and the stored project, and the split words are
    // kept beside it for matching rows. The held rows need only a repaint, not a new fetch, as the
    // colouring is worked out from the words.
    template <int K>
    void SetKey(QString v) {
        keyTexts_[K] = std::move(v);
        keys_.words[K] = KeyWords(keyTexts_[K]);
        if (panel_) panel_->Repaint();
        Changed();
    }
    template <int K>
    std::int32_t GetColour() const {
        return keys_.colours[K];
    }
    template <int K>
    void SetColour(std::int32_t v) {
        keys_.colours[K] = v;
        Changed();
    }
    std::int32_t GetLimit() const { return std::int32_t(limit_); }
    // The property is signed and the field is not: the cast keeps the bits, so -1 is held as
    // 4294967295 and reads back as -1.
    void SetLimit(std::int32_t v) {
        limit_ = std::uint32_t(v);
        Changed();
    }
    std::int32_t GetSearchLimit() const { return searchLimit_; }
    void SetSearchLimit(std::int32_t v) {
        searchLimit_ = v;
        Changed();
    }
    tv::VBool GetPanelVisible() const { return tv::VBool(panelVisible_); }
    // Only the layout depends on this, so nothing goes to the request thread. Without a panel
    // LayoutPanel does nothing, and CreateChildWidget applies the flag when it makes one.
    void SetPanelVisible(tv::VBool v) {
        const bool changed = panelVisible_ != bool(v);
        panelVisible_ = bool(v);
        if (changed) LayoutPanel();
    }
    QString GetPrimaryKeys() const { return keyColumns_.join(u';'); }
    // Only the split list is kept, and the getter joins it again with ";", so the text read back
    // is the parsed form. The first entry goes to the request thread as firstKey.
    void SetPrimaryKeys(QString v) {
        keyColumns_ = KeyWords(v);
        SetModifiedFlag();
        PushSettings();
    }
    tv::VBool GetShowKeys() const { return tv::VBool(showKeys_); }
    // Takes effect with the next fetch, when SetupColumns works out shown_ again.
    void SetShowKeys(tv::VBool v) {
        showKeys_ = bool(v);
        SetModifiedFlag();
    }
    tv::VBool GetPrintEnable() const { return tv::VBool(printEnable_); }
    // The comparison has to come before the assignment, as the panel is told only of a real
    // change. A panel made later gets the flag in CreateChildWidget.
    void SetPrintEnable(tv::VBool v) {
        if (printEnable_ != bool(v) && panel_) panel_->SetPrintEnabled(bool(v));
        printEnable_ = bool(v);
    }
    tv::VBool GetExcelEnable() const { return tv::VBool(excelEnable_); }
    void SetExcelEnable(tv::VBool v) {
        if (excelEnable_ != bool(v) && panel_) panel_->SetExcelEnabled(bool(v));
        excelEnable_ = bool(v);
    }
    QString GetColumnWidths() const { return FormatColumnWidths(widths_); }
    // These are starting widths: ClearList writes the widths the panel currently has over them, so
    // the property later reads back what the user has dragged.
    void SetColumnWidths(QString v) {
        widths_ = ParseColumnWidths(v);
        SetModifiedFlag();
    }
    tv::VBool GetAutoUpdate() const { return tv::VBool(autoUpdate_); }
    // The panel's layout depends on this flag too, and OnSearchButton reads the date range only
    // while it is off. The thread is told in either case, the layout is redone only on a change.
    void SetAutoUpdate(tv::VBool v) {
        const bool changed = autoUpdate_ != bool(v);
        autoUpdate_ = bool(v);
        PushSettings();
        if (changed) LayoutPanel();
    }
    QString GetServerType() const { return ServerKindText(kind_); }
    // An unchanged kind returns before PushSettings, so setting the same type again neither marks
    // the project modified nor reaches the request thread.
    void SetServerType(QString v) {
        const ServerKind kind = ServerKindFromText(v, true);
        if (kind == kind_) return;
        kind_ = kind;
        SetModifiedFlag();
        PushSettings();
    }

    // --- appearance ---
    bool HasAppearance() const override { return IsOperatorInstance(); }
    // Only the background; the rows are drawn by the child panel.
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        painter.fillRect(QRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()), QColor(255, 251, 240));
    }

    // May run before or after the first fetch, so the new panel is given all the state gathered so
    // far: the two button flags, the last status, the layout, and finally the rows by Refill. The
    // actions capture this object and run only while the panel lives.
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        DatabasePanel::Actions actions;
        actions.search = [this] { OnSearchButton(); };
        actions.filterEnter = [this] { tv::PostMessage(Handle(), kFilterEnter, 0, 0); };
        actions.print = [this] { OnPrintButton(); };
        actions.excel = [this] { OnExcelButton(); };
        actions.selected = [this](int row) { OnListItemChanged(row); };
        panel_ = new DatabasePanel(content_, std::move(actions), parent);
        panel_->SetPrintEnabled(printEnable_);
        panel_->SetExcelEnabled(excelEnable_);
        panel_->SetStatus(status_);
        LayoutPanel();
        panel_->Refill(widths_, int(columns_.size()));
        return panel_;
    }

private:
    // A pin keeps its number even when OnCreate leaves out others for an older project, so the
    // numbers must not be shifted. kRowNumber is 10 and kNewRows is set to 12 explicitly.
    enum Pin {
        kInsert = 1,
        kSearch,
        kConnect,
        kState,
        kColumnOut,
        kData,
        kTime,
        kTable,
        kRowText,
        kRowNumber,
        kNewRows = 12,
    };

    // Builds the pins by the version the project was stored with, so that an older project keeps
    // the set of pins it was laid out with. With 0x30001, for instance, there is no table input,
    // but the column, data and time outputs are there.
    void OnCreate() override {
        SetNumberedCaption(kCaption);
        ApplyStandardSize(190, 112, 450, 150, true);
        const std::uint32_t version = LoadedVersion();
        using jov::PinSide;
        using jov::PinType;
        auto input = [](int n, PinType type, const char* name, const char* text, float y) {
            return jov::Input(n, type, name, text).At(0, y).Flags(false, false);
        };
        // The outputs stand an eighth apart, from 0.125 to 0.875. One left out by its version gate
        // leaves its place empty and does not move the others.
        auto output = [](int n, PinType type, const char* name, const char* text, float y) {
            return jov::Output(n, type, name, text).At(1, y).Flags(true, true);
        };
        AddPin(input(kInsert, PinType::IN_STRING, "Вход", "Добавление строки в БД", 0.2f).Kind(jov::kind::kText));
        AddPin(input(kSearch, PinType::IN_STRING, "Поиск", "Поиск записей в БД", 0.4f).Kind(jov::kind::kText));
        AddPin(input(kConnect, PinType::IN_BOOL, "Вкл./Выкл.", "Подключиться к БД\nОтключиться от БД", 0.8f)
                   .Kind(jov::kind::kInteger));
        if (version >= 0x30002)
            AddPin(input(kTable, PinType::IN_STRING, "Таблица", "Имя таблицы", 0.6f).Kind(jov::kind::kText));
        AddPin(
            output(kState, PinType::OUT_BOOL, "Состояние", "Состояние подключения", 0.125f).Kind(jov::kind::kInteger));
        if (version >= 0x10007)
            AddPin(output(kColumnOut, PinType::OUT_STRING, "Выход", "Значения столбца", 0.375f).Kind(jov::kind::kText));
        if (version >= 0x10009)
            AddPin(output(kData, PinType::OUT_BOOL, "Данные", "Новая порция данных", 0.25f).Kind(jov::kind::kInteger));
        if (version >= 0x20000)
            AddPin(output(kTime, PinType::OUT_SIGNAL, "Время", "Метки времени", 0.5f).Kind(jov::kind::kFloat));
        if (version >= 0x30007) {
            AddPin(output(kRowText, PinType::OUT_STRING, "Текст", "Текст выделеной строки", 0.625f)
                       .Kind(jov::kind::kText));
            AddPin(output(kRowNumber, PinType::OUT_SIGNAL, "Номер", "Номер выделеной строки", 0.75f)
                       .Kind(jov::kind::kFloat));
        }
        AddPropertyManagerPin();
        AddPin(output(kNewRows, PinType::OUT_STRING, "Новые данные", "Новые данные", 0.875f).Kind(jov::kind::kText));

        // RefreshData, RefreshDataU and BuildSearch use worker_ without a test. They rely on this
        // condition, together with their own early returns and the panel existing only in the
        // operator instance.
        if (IsOperatorInstance()) {
            RequestWorker::Hooks hooks;
            hooks.status = [this](const QString& text) { SetStatus(text); };
            hooks.state = [this](bool connected) {
                SendValue(kState, QString(), connected ? 1 : 0, jov::kind::kInteger);
            };
            hooks.fetched = [this](Fetch fetch) { OnFetched(std::move(fetch)); };
            hooks.failure = [this](const QString& text) { PostFailure(text); };
            worker_ = std::make_unique<RequestWorker>(Handle(), std::move(hooks));
            // Before Start, so that the thread already has its connection and table when it
            // begins. The calls to PushSettings made before this point did nothing, as there was
            // no worker.
            PushSettings();
            worker_->Start();
        }
    }

    // The same sequence of calls serves loading and saving, so its order is the stream's format.
    // Each gate keeps a field from being read out of a project stored before the field existed;
    // without it every later value would be taken from the wrong place.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        const std::uint32_t version = LoadedVersion();
        px.Exchange(QStringLiteral("IP-адрес сервера"), server_, QString());
        px.Exchange(QStringLiteral("Источник данных (DSN)"), dataSource_, QString());
        if (version >= 0x10005) px.Exchange(QStringLiteral("База данных"), database_, QString());
        px.Exchange(QStringLiteral("Имя пользователя"), user_, QString());
        px.Exchange(QStringLiteral("Пароль пользователя"), password_, QString());
        // Loading writes the field directly, past SetPassword, so the protection is applied here.
        // Saving needs no such step, because both ways into password_ go through KeptPassword.
        if (px.IsLoading()) password_ = KeptPassword(password_);
        px.Exchange(QStringLiteral("Таблица"), table_, QString());
        px.Exchange(QStringLiteral("Разделитель столбца"), delimiter_, QStringLiteral("|"));
        if (version >= 0x10008)
            px.Exchange(QStringLiteral("Столбец, значения которого будут на выходе"), column_, QString());
        if (version >= 0x20000) px.Exchange(QStringLiteral("Столбец с меткам времени"), timestamp_, QString());
        // The same name three times: the stream keeps the keys and colours apart by their order.
        if (version >= 0x30003) {
            // Errors before warnings, the reverse of the slot order. Looping from 0 to 5 instead
            // would load the error words of existing projects as warnings.
            for (int key : {3, 4, 5})
                px.Exchange(QStringLiteral("Ключевое слово ошибки"), keyTexts_[key], QString());
            for (int key : {0, 1, 2})
                px.Exchange(QStringLiteral("Ключевое слово предупреждения"), keyTexts_[key], QString());
            // The exchange fills only the texts, without SetKey, so the word lists have to be
            // split again from them.
            for (int key = 0; key < 6; ++key)
                keys_.words[key] = KeyWords(keyTexts_[key]);
        }
        if (version >= 0x30004) {
            // The defaults repeat the initialiser of keys_. A project older than 0x30004 skips
            // this block and keeps the initialiser's values, so both ways give the same colours.
            for (int key : {3, 4, 5})
                px.Exchange(QStringLiteral("Цвет выделения ошибки"), keys_.colours[key], std::int32_t(255));
            for (int key : {0, 1, 2})
                px.Exchange(QStringLiteral("Цвет выделения предупреждения"), keys_.colours[key], std::int32_t(0xFFFF));
        }
        if (version >= 0x30006) {
            px.Exchange(QStringLiteral("Лимит записей"), limit_, std::uint32_t(100));
            px.Exchange(QStringLiteral("Лимит поиска"), searchLimit_, std::int32_t(1000));
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
        // The loaded fields went past their setters, so the request thread is told of them
        // together here. During a load before OnCreate this does nothing, and OnCreate makes up
        // for it.
        PushSettings();
    }

    // Only shown or hidden by the run mode: the inputs keep their last values.
    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        // The flag has to be set before PushSettings below, which sends autoUpdate_ && RunFlag():
        // outside run mode the thread is told not to update by itself, whatever the property says.
        SetRunFlag(run);
        if (run) {
            LayoutPanel();
            for (int key = 0; key < 6; ++key)
                keys_.words[key] = KeyWords(keyTexts_[key]);
        }
        PushSettings();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (!IsOperatorInstance()) return;
        // A reconnect is asked for only in run mode and by a nonzero value. The base class still
        // gets each arrival.
        if (in.pin == kConnect && RunFlag() && in.bits != 0) worker_->RequestReconnect();
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (!IsOperatorInstance()) return;
        // Null when the arrival has no value or holds something other than text; the pins below
        // are then passed over and the base class alone handles it.
        const QString* text = in.value != nullptr && in.value->kind == jov::kind::kText ? in.value->Text() : nullptr;
        if (text != nullptr) {
            switch (in.pin) {
                case kInsert:
                    worker_->QueueInsert(table_, SplitText(*text, delimiter_));
                    break;
                case kSearch:
                    // The columns stay, since the table is the same; only the rows are cleared
                    // until the result arrives.
                    ClearList(false);
                    BuildSearch(*text, {}, {}, true);
                    break;
                case kTable:
                    // A name that no statement can carry is refused, as the user is told.
                    if (text->contains(QChar(0))) {
                        tv::Questions::Current().Message(Handle(),
                                                         QStringLiteral("Невозможно выставить имя таблицы в БД"),
                                                         QString(), tv::Buttons::Ok, tv::Icon::None);
                        break;
                    }
                    // The new name has to be in table_ before PushSettings and BuildSearch read
                    // it, and the settings go to the thread ahead of the search. The columns are
                    // cleared as well, as another table may have others. ClearList only raises
                    // flags, so rows_ still holds the previous fetch when SendTableOutputs reads
                    // it.
                    table_ = *text;
                    PushSettings();
                    ClearList(true);
                    BuildSearch({}, {}, {}, true);
                    SendTableOutputs();
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // The worker and the exports hold callbacks into this object, so both are ended before the
    // base class closes.
    void OnClose() override {
        if (worker_) worker_->Stop();  // the queued rows are written first while connected
        exports_.clear();              // each export is joined, its application closed
        CJovBasicOle::OnClose();
    }

    // Enter in the filter edit ends up here by way of the posted message and does the same as the
    // search button.
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kFilterEnter) {
            OnSearchButton();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // --- what the request thread brings ---

    void SetStatus(const QString& text) {
        // Kept besides being shown: a panel made later starts with it, and OnPrintButton puts it
        // back when the dialog is cancelled.
        status_ = text;
        if (panel_) panel_->SetStatus(text);
    }

    // The order matters. ClearList comes first, to save the widths while the panel still has the
    // old columns. The new rows and columns then replace the old ones, and SetupColumns derives
    // shown_ from them and refills the list. The outputs leave last, when the list and the members
    // already agree.
    void OnFetched(Fetch fetch) {
        ClearList(true);
        // A refusal's own text goes before the general error, and that before the count. The count
        // has to be taken here, before fetch.rows is moved from below.
        SetStatus(!fetch.refusal.isEmpty() ? fetch.refusal
                  : fetch.failed           ? QStringLiteral("Ошибка")
                                           : QStringLiteral("Получено %1 строк").arg(fetch.rows.size()));
        rows_ = std::move(fetch.rows);
        columns_ = std::move(fetch.columns);
        SetupColumns();
        for (const QString& text : fetch.newRows)
            SendText(kNewRows, text);
        // An absent text sends nothing, while one that is present but empty is still sent.
        if (fetch.columnText) SendText(kColumnOut, *fetch.columnText);
    }

    // The record is a local passed by address, so the pointer holds only for the duration of the
    // call.
    void SendText(std::int32_t pin, const QString& text) {
        tv::TypedValue record = tv::TypedValue::FromText(text);
        record.SetDouble(-1.0);
        SendTypedValue(pin, HelpString(), &record);
    }

    // --- the list ---

    void LayoutPanel() {
        if (panel_) panel_->Layout(panelVisible_, autoUpdate_);
    }

    // shown_ is worked out from columns_, so this has to run after the columns are replaced and
    // before the panel is refilled. It is the one place here that lowers the two cleared flags.
    void SetupColumns() {
        shown_ = ShownColumns(columns_, keyColumns_, showKeys_);
        content_.rowsCleared = false;
        content_.columnsCleared = false;
        if (panel_) panel_->Refill(widths_, int(columns_.size()));
    }

    // Empties the list for the eye only: the flags in content_ are raised, while rows_ and
    // columns_ keep the last fetch for the outputs, the printing and the export. With
    // deleteColumns false the column flag is left as it was.
    void ClearList(bool deleteColumns) {
        // Widths are read only while columns are on show. A table change clears them, and the
        // ClearList in OnFetched then skips this block instead of reading an emptied list.
        if (panel_ && !content_.columnsCleared) {
            const QList<int32_t> shownWidths = panel_->ColumnWidths();
            // Merges by position and drops nothing: with widths_ 80, 120, 60 and two columns shown
            // at 90 and 100 the result is 90, 100, 60. A panel with more columns than widths_
            // extends it.
            for (qsizetype i = 0; i < shownWidths.size(); ++i) {
                if (i < widths_.size())
                    widths_[i] = shownWidths[i];
                else
                    widths_ << shownWidths[i];
            }
        }
        if (deleteColumns) content_.columnsCleared = true;
        content_.rowsCleared = true;
        if (panel_) panel_->Refill(widths_, int(columns_.size()));
    }

    void OnListItemChanged(int item) {
        // A negative item, as for no selection, or one past the held rows sends nothing. The sign
        // is tested first, because the cast would turn -1 into a huge index.
        if (item < 0 || std::size_t(item) >= rows_.size()) return;
        const Row& row = rows_[std::size_t(item)];
        SendText(kRowText, RowText(row, delimiter_, 1));
        // The number is read from the start of the row's first column and sent as a float, which
        // holds whole numbers exactly up to 16777216.
        const auto value = static_cast<float>(tv::LeadingNumber(row.value(0)));
        // The pin's value travels as 32 bits, so the float is passed by its bit pattern and not
        // converted: 1.0 leaves as 0x3F800000.
        SendValue(kRowNumber, HelpString(), std::bit_cast<std::int32_t>(value), jov::kind::kFloat);
    }

    // --- searching ---

    void OnSearchButton() {
        const QString filter = panel_ ? panel_->Filter() : QString();
        QString from, to;
        // With automatic updating the range stays empty and the search asks for the row limit.
        // Otherwise the dates from the panel apply and the limit flag is off.
        if (!autoUpdate_ && panel_) std::tie(from, to) = panel_->Range();
        BuildSearch(filter, from, to, autoUpdate_);
    }

    // Packs a request from the arguments and the current fields. Empty texts stand for no filter
    // and no dates. columns_ are those of the last fetch, so the list is empty before the first
    // one. worker_ must exist.
    void BuildSearch(const QString& filter, const QString& from, const QString& to, bool limit) {
        SearchRequest search;
        search.table = table_;
        search.columns = columns_;
        // value(0) gives an empty text when there are no key columns, where indexing would fail.
        search.firstKey = keyColumns_.value(0);
        search.filter = filter;
        search.from = from;
        search.to = to;
        search.limit = limit;
        search.rows = limit_;
        worker_->RequestSearch(search);
    }

    // The held rows' outputs at a table change: they are those of the previous fetch.
    void SendTableOutputs() {
        // No text means that nothing at all leaves: neither the data flag nor the time stamps.
        const auto text = ColumnText(columns_, rows_, column_, limit_, delimiter_, true);
        if (!text) return;
        SendValue(kData, QString(), 1, jov::kind::kInteger);
        SendText(kColumnOut, *text);
        SendTimeStamps();
    }

    void SendTimeStamps() {
        // indexOf gives -1 for a column the table does not have; the next line then ends the call,
        // as it does when no time column is set.
        const qsizetype column = columns_.indexOf(timestamp_);
        if (timestamp_.isEmpty() || column < 0) return;
        // The rows are held newest first, so counting down sends the stamps oldest first: three
        // rows go as 2, 1, 0. The test comes before the decrement, so the unsigned index does not
        // wrap and an empty list sends nothing. A stamp that cannot be read is skipped.
        for (std::size_t i = rows_.size(); i-- > 0;)
            if (const auto seconds = StampSeconds(rows_[i].value(column)))
                SendValue(kTime, QString(), *seconds, jov::kind::kFloat);
    }

    // --- printing ---

    void OnPrintButton() {
        // Taken before the first SetStatus below overwrites it.
        const QString before = status_;
        SetStatus(QStringLiteral("Данные отправляются на печать ..."));
        // Made at the first printing and used again by later ones, which write over the same page.
        if (!reportFolder_) reportFolder_ = std::make_unique<QTemporaryDir>();
        const QString path = reportFolder_->isValid() ? reportFolder_->filePath(kReportName) : QString();
        QString error;
        // The page is built before the dialog opens, so rows fetched while the user chooses a
        // printer do not change what is printed.
        const QString page = HtmlReport(columns_, rows_, shown_, keys_, tv::Clock::WallNow());
        std::optional<QString> written;
        // An invalid folder gives an empty path and counts as a failed write. written stays empty
        // then, just as when the file cannot be read back, and both end in the print error status
        // below.
        if (path.isEmpty() || !tv::WriteTextFile(path, page, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
        else
            written = tv::ReadTextFileUtf8(path);
        if (!written) {
            SetStatus(QStringLiteral("Ошибка печати"));
            return;
        }
        QTextDocument document;
        document.setHtml(*written);
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, panel_);
        if (dialog.exec() != QDialog::Accepted) {
            SetStatus(before);  // nothing was sent
            return;
        }
        document.print(&printer);
        SetStatus(QStringLiteral("Данные на печать отправлены"));
    }

    // --- export ---

    void OnExcelButton() {
        // Each press its own application, which stays open with its workbook for the user while the component
        // lives; two exports may run at once.
        tv::ControlSite* site = this;
        ExportData data{columns_, rows_, shown_, keys_};
        // The entry stays in the list until OnClose clears it, whether or not the export has
        // finished, which keeps the callback's use of this object within its lifetime.
        exports_.push_back(std::make_unique<ExcelExport>(this, site, std::move(data),
                                                         [this](const QString& text) { SetStatus(text); }));
    }

    // --- settings for the request thread ---

    void Store(QString& field, QString value) {
        field = std::move(value);
        Changed();
    }

    void Changed() {
        Invalidate();
        SetModifiedFlag();
        PushSettings();
    }

    // The protected form of a password given; empty, and reported, when the user's key is not to be had.
    QString KeptPassword(const QString& given) {
        // On failure the caller stores the empty text, so a password held before does not stay in
        // use after a new one could not be protected.
        const auto kept = tv::secret::Keep(given);
        if (!kept) ReportFailure(PasswordNotKept());
        return kept.value_or(QString());
    }

    // Sends the whole set each time and not just the changed part, so any setter may call it
    // without knowing what else has changed. Does nothing in an instance without a worker.
    void PushSettings() {
        if (!worker_) return;
        LoggerSettings settings;
        // The clear password is taken only here, for the request thread; the field itself keeps
        // the protected form. If it cannot be opened, the connection gets an empty password and
        // the refusal carries the reason.
        const auto password = tv::secret::Reveal(password_);
        // Filled by position: the first five members are all texts, so two of them exchanged would
        // still compile and connect with the wrong values.
        settings.connection = {server_, dataSource_, database_, user_, password.value_or(QString()), kind_};
        if (!password) settings.refusal = PasswordDoesNotOpen();
        settings.table = table_;
        settings.column = column_;
        settings.delimiter = delimiter_;
        settings.firstKey = keyColumns_.value(0);
        settings.limit = limit_;
        settings.autoUpdate = autoUpdate_ && RunFlag();
        worker_->SetSettings(settings);
    }

    QString server_, dataSource_, database_, user_, password_, table_;
    // The same default as in DoPropExchange, so a new component and a stored one without the value
    // split texts alike.
    QString delimiter_ = QStringLiteral("|");
    QString column_, timestamp_;
    std::array<QString, 6> keyTexts_;  // warning keys 1 to 3, then error keys 1 to 3, as RowKeys
    // Slots 0 to 2 are the warning colours, 3 to 5 the error colours, matching keyTexts_.
    RowKeys keys_{{}, {0xFFFF, 0xFFFF, 0xFFFF, 255, 255, 255}};
    std::uint32_t limit_ = 100;
    std::int32_t searchLimit_ = 1000;
    ServerKind kind_ = ServerKind::MySql;
    bool panelVisible_ = false;
    bool showKeys_ = false;
    bool printEnable_ = true;
    bool excelEnable_ = true;
    bool autoUpdate_ = true;
    QStringList keyColumns_{QStringLiteral("#")};
    // By column position, not by name, so a width stays with its place when the table changes.
    QList<int32_t> widths_;

    // The rows of the last completed fetch, newest first, and what the list shows of them.
    QStringList columns_;
    std::vector<Row> rows_;
    std::vector<int> shown_;
    // Holds the addresses of the four members, so their contents may be replaced by assignment,
    // but this object must not be copied or moved.
    ListContent content_{&columns_, &rows_, &shown_, &keys_};
    QString status_;

    // Turns null by itself when the widget is deleted, so the methods test it before each call.
    // The print dialog accepts null as having no parent.
    QPointer<DatabasePanel> panel_;
    std::unique_ptr<QTemporaryDir> reportFolder_;  // private to this user: the printed page lies there
    std::list<std::unique_ptr<ExcelExport>> exports_;
    std::unique_ptr<RequestWorker> worker_;  // last: stopped and joined before what its tasks touch goes
};

// The ProgID and the class id are what a COM class is found by, so changing either would cut off
// those that refer to it.
JOV_COMPONENT(CJOVDataBaseCtrl,
              {.progId = "JOV.DataBase.1",
               .name = "База данных",
               .group = jov::Group::Database,
               .icon = "⛁",
               .inOperate = true,
               .help = "Запись строк в таблицу базы данных, поиск, просмотр, печать и отправка в Excel",
               .classId = "{8F816C97-60D4-40B4-A505-D31121DE1F2F}"})
