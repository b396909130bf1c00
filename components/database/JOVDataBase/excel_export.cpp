// The export's sheet, made on its thread, and its cells, borders and colours put on the GUI thread.
#include "components/database/JOVDataBase/excel_export.h"

#include "platform/automation/array.h"
#include "platform/automation/typed_value.h"
#include "platform/window/clock.h"
#include "platform/window/messages.h"
#include "platform/window/post.h"

#include <QDateTime>
#include <QLocale>

#include <ctime>

namespace jov::database {

namespace {

// The current local time as the C library writes it in the user's locale ("%c").
QString LocalTimeText() {
    const std::time_t now = static_cast<std::time_t>(tv::Clock::WallNow().toSecsSinceEpoch());
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // strftime gives the length without the closing zero, or 0 when the text does not fit the
    // buffer, so an overlong date becomes an empty string. The bytes are in the locale's encoding,
    // hence fromLocal8Bit.
    const std::size_t length = std::strftime(text, sizeof text, "%c", &local);
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(length));
}

namespace id = tv::excel::id;

constexpr int kControlId = 1109;
constexpr std::int32_t kContinuous = 1;
constexpr std::int32_t kMedium = -4138;
constexpr std::int32_t kThin = 2;
constexpr std::int32_t kBordersAround = 9;

// A text as the sheet keeps it: literally, even when it starts with "=".
tv::Variant Literal(const QString& text) {
    return tv::Variant(tv::TypedValue::FromText(text));
}

bool Ok(tv::HResult result) {
    return tv::Succeeded(result);
}

}  // namespace

// Uses nothing but its argument, so it can run on the queue's thread. Cells follow the order of
// `shown`: with shown = {2, 0} the first sheet column holds field 2 and the second field 0. Entry
// i of `cells` and entry i of `colours` belong to the same row, which FillSheet relies on.
ExportSheet MakeExportSheet(const ExportData& data) {
    ExportSheet sheet;
    for (int column : data.shown)
        sheet.header << data.columns.value(column);
    for (const Row& row : data.rows) {
        QStringList cells;
        for (int column : data.shown)
            cells << row.value(column);
        sheet.cells.push_back(cells);
        // The colour is asked for the full row, not for the exported cells, by the same RowColour
        // call that the list's model makes.
        sheet.colours.push_back(RowColour(row, data.keys));
    }
    return sheet;
}

ExcelExport::ExcelExport(tv::Window* parent, tv::ControlSite* site, ExportData data,
                         std::function<void(const QString&)> status)
    : parent_(parent), site_(site), status_(std::move(status)) {
    // The first function owns its copy of the data and never touches this object, so it needs no
    // lock. The second uses the application and the flag, so it must not run after they are gone.
    queue_.Post(
        parent->Handle(), [data = std::move(data)](std::stop_token) { return MakeExportSheet(data); },
        [this](const ExportSheet& sheet) {
            Fill(sheet);
            // Set whether Fill succeeded or not: the flag says the export is over, and only the
            // status text tells how it ended.
            finished_ = true;
        });
}

ExcelExport::~ExcelExport() {
    // Stopped before any member is destroyed, because the posted function holds `this`.
    queue_.Stop();
}

void ExcelExport::Fill(const ExportSheet& sheet) {
    // Declared outside the branch so that the one null test below covers both a control that was
    // not created and a chain of objects that ended without a sheet.
    tv::ExcelObject worksheet;
    if (application_.Create(parent_, site_, kControlId)) {
        const tv::ExcelObject application = application_.Application();
        const tv::ExcelObject books = application.Object(id::kWorkbooks);
        const tv::ExcelObject book = books.Object(id::kAdd);
        worksheet = book.Object(id::kWorksheets).Object(id::kItem, {std::int32_t(1)});
    }
    if (worksheet.IsNull()) {
        application_.Destroy();
        status_(QStringLiteral("Не удалось запустить Excel"));
        return;
    }
    const tv::ExcelObject application = application_.Application();
    status_(QStringLiteral("Данные отправляются в Excel ..."));
    // On success nothing is closed: FillSheet has made the application visible as its last step,
    // and it is left to the user.
    if (FillSheet(application, worksheet, sheet)) {
        status_(QStringLiteral("Данные в Excel отправлены"));
        return;
    }
    // The application is closed: by its Quit, or by its window when that fails.
    if (!Ok(application.Call(id::kQuit))) {
        tv::Variant window;
        if (Ok(application.Get(id::kHwnd, window)))
            tv::PostMessage(tv::WindowHandle(window.ToInt32().value_or(0)), tv::msg::kClose, 0, 0);
    }
    status_(QStringLiteral("Ошибка связи с Excel"));
}

// Sheet row 1 holds the report's time, row 2 the column names, and the data starts at row 3. `ok`
// runs through the whole method: after the first failed call the later puts are skipped, and the
// false result makes Fill close the application.
bool ExcelExport::FillSheet(const tv::ExcelObject& application, const tv::ExcelObject& worksheet,
                            const ExportSheet& sheet) {
    // Hidden, without redrawing and with manual calculation, the application does not work anew
    // after each put. These settings are put back only on success, since after a failure the
    // application is closed anyway.
    bool ok = Ok(application.Put(id::kVisible, tv::VBool(false))) &&
              Ok(application.Put(id::kScreenUpdating, tv::VBool(false))) &&
              Ok(application.Put(id::kCalculation, tv::excel::kCalculationManual));
    const tv::ExcelObject cells = worksheet.Object(id::kCells);
    // Excel counts rows and columns from 1 and the lists here from 0, which explains the shifts
    // below: list row 0, column 0 is cell (3, 1).
    auto cell = [&](std::int32_t row, std::int32_t column) { return cells.Object(id::kItem, {row, column}); };
    // Read once, so that the cell and the printed page header show the same time.
    const QString now = LocalTimeText();
    ok = ok && Ok(cell(1, 1).Put(id::kValue2, Literal(QStringLiteral("Дата и время составления отчета")))) &&
         Ok(cell(1, 2).Put(id::kValue2, Literal(now)));
    const tv::ExcelObject page = worksheet.Object(id::kPageSetup);
    // Excel heeds the fit-to-pages values only while Zoom is False. One page wide with False for
    // the height lets a long export run over as many pages as it needs.
    ok = ok && Ok(page.Put(id::kZoom, tv::VBool(false))) && Ok(page.Put(id::kFitToPagesWide, std::int32_t(1))) &&
         Ok(page.Put(id::kFitToPagesTall, tv::VBool(false))) && Ok(page.Put(id::kLeftHeader, Literal(now))) &&
         Ok(page.Put(id::kRightHeader, Literal(QStringLiteral("&P"))));
    const auto n = std::int32_t(sheet.header.size());
    const auto r = std::int32_t(sheet.cells.size());
    for (std::int32_t k = 1; ok && k <= n; ++k)
        ok = Ok(cell(2, k).Put(id::kValue2, Literal(sheet.header[k - 1])));
    // With no columns or no rows there is no range to fill.
    if (ok && n > 0) {
        const tv::ExcelObject header =
            worksheet.Object(id::kRange, {tv::Variant(cell(2, 1).Ref()), tv::Variant(cell(2, n).Ref())});
        const tv::ExcelObject borders = header.Object(id::kBorders);
        ok = Ok(borders.Put(id::kBordersValue, kBordersAround)) && Ok(borders.Put(id::kLineStyle, kContinuous)) &&
             Ok(borders.Put(id::kWeight, kMedium));
    }
    if (ok && n > 0 && r > 0) {
        // All cells in one put; a text that would read as a formula is put again as a literal.
        auto texts = std::make_shared<tv::StringStorage>(std::size_t(r) * std::size_t(n));
        for (std::int32_t i = 0; i < r; ++i)
            for (std::int32_t k = 0; k < n; ++k)
                texts->Set(std::size_t(i) * n + k, sheet.cells[i].value(k));
        const tv::ExcelObject data =
            worksheet.Object(id::kRange, {tv::Variant(cell(3, 1).Ref()), tv::Variant(cell(r + 2, n).Ref())});
        ok = Ok(data.Put(id::kValue2, tv::Variant(tv::ArrayView(texts))));
        // Each of these puts is a separate call to the application, so only the texts that need it
        // are sent again.
        for (std::int32_t i = 0; ok && i < r; ++i)
            for (std::int32_t k = 0; ok && k < n; ++k)
                if (sheet.cells[i].value(k).startsWith(u'='))
                    ok = Ok(cell(i + 3, k + 1).Put(id::kValue2, Literal(sheet.cells[i].value(k))));
        const tv::ExcelObject borders = data.Object(id::kBorders);
        ok = ok && Ok(borders.Put(id::kLineStyle, kContinuous)) && Ok(borders.Put(id::kWeight, kThin));
        // Rows are counted within the data range, not the sheet: row 1 here is sheet row 3 and
        // takes colours[0].
        const tv::ExcelObject rows = data.Object(id::kRows);
        for (std::int32_t i = 1; ok && i <= r; ++i)
            ok = Ok(rows.Object(id::kItem, {i}).Object(id::kInterior).Put(id::kColor, sheet.colours[i - 1]));
    }
    // After all the texts are in, because the widths are measured from the cells' contents.
    ok = ok && Ok(worksheet.Object(id::kColumns).Call(id::kAutoFit));
    // The window is shown last, when drawing and calculation are on again.
    ok = ok && Ok(application.Put(id::kScreenUpdating, tv::VBool(true))) &&
         Ok(application.Put(id::kCalculation, tv::excel::kCalculationAutomatic)) &&
         Ok(application.Put(id::kVisible, tv::VBool(true)));
    return ok;
}

}  // namespace jov::database
