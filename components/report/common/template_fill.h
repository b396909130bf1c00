// The rules that every report writer shares: placeholders "&name/&", filling them, turning what is left into "-",
// and naming the report file.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace jov::report {

// One entry of the report's ordered store.
struct NamedValue {
    QString name;
    QString value;
};

// The markers of a placeholder in one representation of a template: plain text, or the escaped form in XML.
struct PlaceholderForm {
    QString open;
    QString close;
    // Texts that no placeholder spans: a line end in plain text, markup in XML.
    QStringList barriers;
};

PlaceholderForm TextForm();
PlaceholderForm XmlForm();

QString Placeholder(const QString& name, const PlaceholderForm& form = TextForm());

// The most that a fill may take: the filled text's UTF-8 bytes and the bookkeeping that the fill holds for it (one
// record of about a hundred bytes for each "&" of the text). Values that double a placeholder would otherwise run
// away.
inline constexpr qsizetype kFilledTextLimit = qsizetype(256) << 20;

// The bytes of the text in UTF-8, as a report is written.
qsizetype Utf8Size(QStringView text);

// What a report that its fill outgrew tells the user.
QString FilledTooLargeText(const QString& templatePath);
// What a report that ran out of memory tells the user.
QString OutOfMemoryText(const QString& templatePath);

// Replaces every occurrence of the placeholder, looked for from the start again after each, so that the text around
// a value may form the placeholder anew. A placeholder made wholly of what this call's values put in is not filled
// again, so that the call ends and a value holding its own placeholder is put in once for each one found. Returns
// the count, or -1, the text unchanged, when the filled text would come to more than `limit` bytes in UTF-8.
int FillAll(QString& text, const QString& placeholder, const QString& value, qsizetype limit = kFilledTextLimit);
// Replaces the first occurrence only; false when there is none. It adds no more than the value itself.
bool FillFirst(QString& text, const QString& placeholder, const QString& value);

// Fills every entry's placeholder, in store order, every occurrence as FillAll fills it, each looked for from the
// start of the text as the entries before it left it: an earlier value may carry a placeholder that a later entry
// fills, and the text around a value may form one. False, the text unchanged, when the filled text would pass the
// limit.
[[nodiscard]] bool FillTemplate(QString& text, const std::vector<NamedValue>& store,
                                const PlaceholderForm& form = TextForm(), qsizetype limit = kFilledTextLimit);

// Fills the first occurrence of each entry's placeholder, in store order, each looked for from the start of the text
// as the entries before it left it. False, the text unchanged, when the filled text would pass the limit.
[[nodiscard]] bool FillFirstOfEach(QString& text, const std::vector<NamedValue>& store,
                                   const PlaceholderForm& form = TextForm(), qsizetype limit = kFilledTextLimit);

class RunFill;

// A store made ready once for filling many texts (the cells of a workbook), each as FillTemplate fills it. The
// store must outlive it.
class PreparedFill {
public:
    explicit PreparedFill(const std::vector<NamedValue>& store, const PlaceholderForm& form = TextForm());
    ~PreparedFill();
    PreparedFill(const PreparedFill&) = delete;
    PreparedFill& operator=(const PreparedFill&) = delete;

    [[nodiscard]] bool Fill(QString& text, qsizetype limit = kFilledTextLimit);

private:
    std::unique_ptr<RunFill> fill_;
};

// Turns every placeholder left in the text into the replacement: each close marker pairs with the last open
// marker before it, with no barrier between them; an open marker that no close follows stays.
void ReplaceLeftovers(QString& text, const PlaceholderForm& form = TextForm(), const QString& replacement = "-");

// A value text as it goes into an XML part: "&", "<", ">", '"' and "'" as entity references, so that a placeholder
// inside an attribute (a tooltip, a picture's description) gives a well-formed part as one in text does; the
// characters that XML cannot carry (all below U+0020 but tab, line feed and carriage return, U+FFFE, U+FFFF and
// halves of surrogate pairs standing alone) are left out.
QString EscapeXml(const QString& value);

// The report path that a name received for automatic naming gives within the folder, or an empty text when the
// name is refused: an empty name, one beginning with ".", or one whose ".." steps would leave the folder. A
// relative folder lies in the current folder.
QString ReportPathFromName(const QString& folder, const QString& name);

// The path with the extension appended when its file name has no "." ("/r/day" gets it, "/r.old/day" too).
QString WithDefaultExtension(const QString& path, const QString& extension);
// stem + "(n)" + extension for the first n = 2, 3, ... naming no file and none of the reserved names (reports
// asked for and not yet written), the extension taken from the file name only.
QString MakeUniqueReportName(const QString& path, const QStringList& reserved = {});

}  // namespace jov::report
