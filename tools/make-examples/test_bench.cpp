// The test bench. A PPE-3323 supply on COM1 and a 34401A multimeter on COM2 (simulated ones, or real ones on the
// same ports) are driven by the programmable component: once an operator has logged in at the access point, the
// program switches the supply's first channel on and steps it through five voltages. At each step it waits until
// the supply reads back the voltage it was set to, takes a few readings of the meter and sends one row to the table
// logger, which writes it into the embedded database, and the step's values to the report. After the last step the
// output goes off and the report fills its workbook template; the operator chooses where the report is saved.
#include "tools/make-examples/test_bench.h"

#include "platform/files/settings.h"
#include "platform/office/zip_file.h"
#include "tools/make-examples/sketch.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

namespace tv::examples {
namespace {

// The table of readings, as the logger fills it: after the row number, the values of each row in the order the
// program writes them.
const QString kReadingsTable = QStringLiteral("Измерения");
const QString kDataSource = QStringLiteral("talvane_test_bench");
constexpr int kSteps = 5;

// The program of the test. Neighbours are named by their captions in lower case, blanks as "_"; a name is written
// after a blank or a TAB, never at the start of a line.
const char kProgram[] = R"vbs('******************** испытание источника питания ********************
' После входа оператора источник проходит по шагам напряжения. На каждом шаге программа ждёт,
' пока источник покажет заданное напряжение, и берёт несколько показаний мультиметра; строка шага
' уходит в журнал измерений, её значения - в протокол, который составляется после последнего шага.
Dim volts, stepIndex, readings, supplyVolts, operatorName, testing
' Показаний мультиметра на шаге после выхода источника на напряжение
Const kReadings = 5

sub Initialization(param)
	volts = Array(1, 2.5, 5, 7.5, 10)
	stepIndex = -1
	readings = 0
	supplyVolts = -1
	operatorName = ""
	testing = False
end sub

' Число с четырьмя знаками после точки
function Num(value)
	Num = FormatNumber(value, 4, -1, 0, 0)
end function

function Stamp()
	Dim t
	t = Now
	Stamp = Year(t) & "-" & Right("0" & Month(t), 2) & "-" & Right("0" & Day(t), 2) & " " & _
		Right("0" & Hour(t), 2) & ":" & Right("0" & Minute(t), 2) & ":" & Right("0" & Second(t), 2)
end function

sub SetStep()
	readings = 0
	источник_питания.Voltage1 = volts(stepIndex)
end sub

sub Finish()
	testing = False
	источник_питания.OutputStatus = False
	This.Send "Отчёт", 1, 0
end sub

sub NeighborCall(pType, helpString, param)
	If pType = 4 Then
		' Точка доступа: имя и группа вошедшего пользователя
		If testing Or stepIndex >= 0 Or InStr(param, "Незарегистрированный") = 1 Then Exit Sub
		operatorName = param
		If InStr(param, ",") > 0 Then operatorName = Left(param, InStr(param, ",") - 1)
		testing = True
		stepIndex = 0
		источник_питания.OutputStatus = True
		SetStep
		Exit Sub
	End If
	If Not testing Then Exit Sub
	If helpString = "Источник" Then
		supplyVolts = param
		Exit Sub
	End If
	If helpString <> "Мультиметр" Then Exit Sub
	If Abs(supplyVolts - volts(stepIndex)) > 0.005 Then Exit Sub
	readings = readings + 1
	If readings < kReadings Then Exit Sub
	Dim n
	n = stepIndex + 1
	This.Send "Строка", n & "|" & Num(volts(stepIndex)) & "|" & Num(supplyVolts) & "|" & Num(param) & "|" & _
		operatorName & "|" & Stamp(), 4
	This.Send "Задано_" & n, volts(stepIndex), 1
	This.Send "Источник_" & n, supplyVolts, 1
	This.Send "Мультиметр_" & n, param, 1
	stepIndex = stepIndex + 1
	If stepIndex > UBound(volts) Then
		Finish
	Else
		SetStep
	End If
end sub

sub NeighborCallArr(arrSize, helpString, ByRef arrVector)
end sub

function onClose(param)
	источник_питания.OutputStatus = False
end function
)vbs";

// The digest that the access point keeps for a password: MD5 of the UTF-16LE code units of the password and the
// salt, the salt being the user's setting or its default.
QString Digest(const QString& password) {
    const QString salt = tv::Settings(QStringLiteral("Database\\Access"))
                             .Text(QStringLiteral("PasswordSalt"), QStringLiteral("plumTigerOceanVelvetQ"));
    const QString text = password + salt;
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray XmlText(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

bool WriteBenchDatabase(const QString& path) {
    // Made aside and renamed over the old file once it is whole.
    const QString made = path + QStringLiteral(".new");
    QFile::remove(made);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(made.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const QString schema =
        QStringLiteral(
            "CREATE TABLE \"groups\" (\"#\" INTEGER PRIMARY KEY, \"Группа\" TEXT, \"Права\" INTEGER);"
            "CREATE TABLE \"users\" (\"#\" INTEGER PRIMARY KEY, \"Имя\" TEXT, \"Группа\" INTEGER, \"Пароль\" TEXT);"
            "CREATE TABLE \"%1\" (\"#\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Шаг\" INTEGER, \"Задано, В\" REAL, "
            "\"Источник, В\" REAL, \"Мультиметр, В\" REAL, \"Оператор\" TEXT, \"Время\" TEXT);"
            "INSERT INTO \"groups\" VALUES (1, 'Администраторы', 2), (2, 'Испытатели', 1);")
            .arg(kReadingsTable);
    bool written = sqlite3_exec(db, schema.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* user = nullptr;
    written =
        written && sqlite3_prepare_v2(db, "INSERT INTO \"users\" VALUES (1, ?, 2, ?)", -1, &user, nullptr) == SQLITE_OK;
    if (written) {
        const QByteArray name = QString::fromUtf16(kBenchUser).toUtf8();
        const QByteArray digest = Digest(QString::fromUtf16(kBenchPassword)).toUtf8();
        sqlite3_bind_text(user, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(user, 2, digest.constData(), int(digest.size()), SQLITE_TRANSIENT);
        written = sqlite3_step(user) == SQLITE_DONE;
    }
    sqlite3_finalize(user);
    written = sqlite3_close(db) == SQLITE_OK && written;
    if (!written) {
        QFile::remove(made);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(made, path);
}

bool WriteBenchTemplate(const QString& path) {
    // Texts go to the shared strings, where the report fills its placeholders; a row is a list of cells, each a
    // text (index into the strings) or a number, with its style: 0 plain, 1 bold, 2 four decimals.
    QStringList strings;
    const auto text = [&](const QString& t) {
        if (!strings.contains(t)) strings << t;
        return int(strings.indexOf(t));
    };
    struct Cell {
        int string = -1;
        double number = 0;
        int style = 0;
    };
    const auto t = [&](const QString& s, int style = 0) { return Cell{text(s), 0, style}; };
    std::vector<std::vector<Cell>> rows = {
        {t(QStringLiteral("Протокол испытаний источника питания"), 1)},
        {},
        {t(QStringLiteral("Оператор")), t(QStringLiteral("&Оператор/&"))},
        {t(QStringLiteral("Источник питания")), t(QStringLiteral("PPE-3323, первый канал, COM1"))},
        {t(QStringLiteral("Мультиметр")), t(QStringLiteral("34401A, постоянное напряжение, COM2"))},
        {},
        {t(QStringLiteral("Шаг"), 1), t(QStringLiteral("Задано, В"), 1), t(QStringLiteral("Источник, В"), 1),
         t(QStringLiteral("Мультиметр, В"), 1)},
    };
    for (int k = 1; k <= kSteps; ++k)
        rows.push_back({Cell{-1, double(k), 0}, t(QStringLiteral("&Задано_%1/&").arg(k), 2),
                        t(QStringLiteral("&Источник_%1/&").arg(k), 2),
                        t(QStringLiteral("&Мультиметр_%1/&").arg(k), 2)});

    QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"4\" width=\"18\" customWidth=\"1\"/></cols><sheetData>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QByteArray number = QByteArray::number(qulonglong(r) + 1);
        sheet += "<row r=\"" + number + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            const QByteArray ref = QByteArray(1, char('A' + c)) + number;
            sheet += "<c r=\"" + ref + "\" s=\"" + QByteArray::number(cell.style) + "\"";
            sheet += cell.string >= 0 ? " t=\"s\"><v>" + QByteArray::number(cell.string) + "</v></c>"
                                      : "><v>" + QByteArray::number(cell.number) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    // Each string as <si><t>...</t></si>, the form in which the report finds its placeholders.
    QByteArray shared =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        QByteArray::number(strings.size()) + "\" uniqueCount=\"" + QByteArray::number(strings.size()) + "\">";
    for (const QString& s : strings)
        shared += "<si><t>" + XmlText(s) + "</t></si>";
    shared += "</sst>";

    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0000\"/></numFmts>"
        "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";

    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray types =
        header +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>";
    const QByteArray relationships =
        header +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = header +
                                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"" +
                                XmlText(QStringLiteral("Протокол")) +
                                "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRelationships =
        header +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";

    jov::report::CZipFile package;
    package.SetFileName(path);
    bool added = package.AddPart("[Content_Types].xml", types);
    added &= package.AddPart("_rels/.rels", relationships);
    added &= package.AddPart("xl/workbook.xml", workbook);
    added &= package.AddPart("xl/_rels/workbook.xml.rels", workbookRelationships);
    added &= package.AddPart("xl/worksheets/sheet1.xml", sheet);
    added &= package.AddPart("xl/sharedStrings.xml", shared);
    added &= package.AddPart("xl/styles.xml", styles);
    return added && package.Save() == 0;
}

bool MakeTestBench(const QString& path, const QString& databaseName, const QString& templateName) {
    Sketch s;
    s.Page(QStringLiteral("Испытательный стенд"));
    // Left, the supply and the meter, each with its read-out on its own side, so that their links to the program
    // pass between the read-outs; below them the access point, whose links rise to the program and run along the
    // bottom to the report. Right, where the program's rows and values go: the journal above, the report below.
    const SchemeGrid at(4, 4.6, 230, 100);
    const int supplyShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(1, 0.4), QStringLiteral("Источник, В"));
    const int supply = s.Add(QStringLiteral("JOV.PPE3323.1"), at(0, 1.2), QStringLiteral("Источник питания"));
    const int meter = s.Add(QStringLiteral("JOV.Agilent.1"), at(0, 2.6), QStringLiteral("Мультиметр"));
    const int meterShown = s.Add(QStringLiteral("JOV.TableCtrl.1"), at(1, 3.3), QStringLiteral("Мультиметр, В"));
    const int access = s.Add(QStringLiteral("JOV.JOVDataBaseLogin.1"), at(1, 4.4), QStringLiteral("Точка доступа"));
    const int program = s.Add(QStringLiteral("JOV.Script.1"), at(2, 2), QStringLiteral("Программа испытаний"));
    const int journal = s.Add(QStringLiteral("JOV.DataBase.1"), at(3, 1), QStringLiteral("Журнал измерений"));
    const int report = s.Add(QStringLiteral("JOV.Report.1"), at(3, 3.9), QStringLiteral("Протокол испытаний"));

    // The embedded database beside the project, for the login and for the readings alike.
    for (int index : {access, journal}) {
        s.Set(index, u"ServerType", QStringLiteral("SQLite"));
        s.Set(index, u"DSN", kDataSource);
        s.Set(index, u"Database", databaseName);
    }
    s.Set(access, u"TableUsers", QStringLiteral("users"));
    s.Set(access, u"TableGroups", QStringLiteral("groups"));
    s.Set(access, u"NeedLogin", VBool(true));
    s.Set(access, u"ShowUsers", VBool(true));
    s.Set(access, u"EnableExit", VBool(true));
    // The user's text goes to the report under this name.
    s.Set(access, u"sHelpString", QStringLiteral("Оператор"));

    s.Set(supply, u"PortNumber", std::int32_t{kBenchSupplyPort});
    s.Set(supply, u"Current1", 0.5f);
    s.Set(supply, u"OutputStatus", VBool(false));
    s.Set(meter, u"PortNumber", std::int32_t{kBenchMeterPort});
    s.Set(meter, u"MeasureType", QStringLiteral("Постоянное напряжение"));
    // The program tells the two instruments apart by these labels of their values.
    s.Set(supply, u"sHelpString", QStringLiteral("Источник"));
    s.Set(meter, u"sHelpString", QStringLiteral("Мультиметр"));

    s.Set(program, u"ScriptText", QString::fromUtf8(kProgram));
    // The program's values are named by their own labels alone.
    s.Set(program, u"sHelpString", QString());

    s.Set(journal, u"Table", kReadingsTable);
    s.Set(journal, u"Delimiter", QStringLiteral("|"));
    s.Set(journal, u"PanelVisible", VBool(true));
    s.Set(journal, u"AutoUpdate", VBool(true));
    s.Set(journal, u"ColumnWidths", QStringLiteral("70;140;140;160;220;230;"));

    s.Set(report, u"FileTemplateName", templateName);
    s.Set(report, u"ReportType", QStringLiteral("Microsoft Excel (.xlsx)"));
    s.Set(report, u"Precision", std::int32_t{4});
    s.Set(report, u"Delimeter", QStringLiteral("Точка"));
    s.Set(report, u"Replace", VBool(true));
    s.Set(report, u"AutoName", VBool(false));

    for (int shown : {supplyShown, meterShown})
        s.Set(shown, u"Digits", QStringLiteral("0.0001"));

    bool linked = s.Link(access, 1, program, 1);
    linked &= s.Link(access, 1, report, 1);
    linked &= s.Link(supply, 6, program, 1);
    linked &= s.Link(meter, 1, program, 1);
    linked &= s.Link(program, 2, journal, 1);
    linked &= s.Link(program, 2, report, 1);
    linked &= s.Link(program, 2, report, 3);
    linked &= s.Link(supply, 6, supplyShown, 1);
    linked &= s.Link(meter, 1, meterShown, 1);

    Title(s, QStringLiteral("Испытательный стенд: источник питания PPE-3323 и мультиметр 34401A"));
    const QRect accessRect(20, 84, 300, 100);
    Caption(s, QStringLiteral("Вход оператора"), accessRect);
    s.Place(access, accessRect);
    const QRect supplyRect(360, 84, 200, 48), meterRect(600, 84, 200, 48);
    Caption(s, QStringLiteral("Источник, канал 1, В"), supplyRect);
    Caption(s, QStringLiteral("Мультиметр, В"), meterRect);
    s.Place(supplyShown, supplyRect);
    s.Place(meterShown, meterRect);
    s.Text(QStringLiteral("Шаги: 1; 2,5; 5; 7,5 и 10 В, на каждом пять показаний мультиметра"),
           QRect(360, 146, 560, 40), 10);
    const QRect journalRect(20, 240, 1000, 330);
    Caption(s, QStringLiteral("Журнал измерений (встроенная база данных)"), journalRect);
    s.Place(journal, journalRect);
    const QString help =
        QStringLiteral(
            "Источник на COM1, мультиметр на COM2. Без приборов запустите моделируемые: "
            "build/bin/talvane-simulated-instruments --register ppe3323 a34401a (программа назначает им COM1 и COM2 "
            "и работает, пока её не остановить). Запустите проект (F5) и войдите: пользователь «%1», пароль «%2». "
            "Программа испытаний включит первый канал источника и проведёт его по шагам; на каждом шаге, когда "
            "источник покажет заданное напряжение, она записывает в журнал показание мультиметра. После последнего "
            "шага выход источника выключается, и протокол спрашивает, куда сохранить отчёт Excel по шаблону %3. "
            "Журнал хранится в %4 рядом с проектом.")
            .arg(QString::fromUtf16(kBenchUser), QString::fromUtf16(kBenchPassword), templateName, databaseName);
    s.Text(help, QRect(20, 590, 1000, 110), 10);
    return linked && s.Save(path);
}

}  // namespace tv::examples
