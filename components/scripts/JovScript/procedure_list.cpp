// Splitting a program into procedures and joining them again.
#include "components/scripts/JovScript/procedure_list.h"

namespace jov::scripts {
namespace {

// The earlier of the lower-case and the capitalised keyword; -1 when neither occurs.
qsizetype FirstKeyword(const QString& text, const QString& lower, const QString& upper) {
    // Both spellings are looked up from the front of the text, so the smaller index is the one
    // that comes first.
    const qsizetype a = text.indexOf(lower);
    const qsizetype b = text.indexOf(upper);
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// Cuts the procedure that starts at `start` off the front of `rest`.
Procedure CutProcedure(QString& rest, qsizetype start, qsizetype keywordLength, const QString& end) {
    // For "Sub Foo()\nEnd Sub\n" with start 0 and keyword length 4, the "(" is at 7, so the name
    // is the three characters from 4, "Foo".
    Procedure p;
    const qsizetype open = rest.indexOf(u'(');
    if (open > start + keywordLength) p.name = rest.mid(start + keywordLength, open - start - keywordLength).trimmed();
    // The nearest end, whatever its case; without one the procedure runs to the end of the text.
    const qsizetype endAt = rest.indexOf(end, start, Qt::CaseInsensitive);
    // The extra 1 takes the character after the end keyword, normally its line feed; the minimum
    // covers a text that stops right at the keyword.
    const qsizetype cut = endAt < 0 ? rest.size() : std::min(rest.size(), endAt + end.size() + 1);
    p.text = rest.left(cut);
    // The cut is never empty, so each call shortens `rest` and the loop in SplitProcedures comes
    // to an end.
    rest.remove(0, cut);
    qsizetype lead = 0;
    while (lead < p.text.size() && (p.text[lead] == u'\n' || p.text[lead] == u'\t' || p.text[lead] == u' '))
        ++lead;
    // Blank lines that ShowAll put between procedures go here, so repeated splitting and joining
    // does not pile them up.
    p.text.remove(0, lead);
    return p;
}

QString Joined(const ProcedureList& list, const QString& separator) {
    QString out;
    for (const Procedure& p : list.procedures)
        out += p.text.endsWith(u'\n') ? p.text : p.text + separator;
    return out + list.tail;
}

// Both spellings of a keyword have the same length, so `lower.size()` skips either one.
QString NameAfter(const QString& text, const QString& lower, const QString& upper) {
    qsizetype at = text.indexOf(lower);
    if (at < 0) at = text.indexOf(upper);
    if (at < 0) return {};
    const qsizetype open = text.indexOf(u'(', at);
    if (open < 0) return {};
    return text.mid(at + lower.size(), open - at - lower.size()).trimmed();
}

}  // namespace

ProcedureList SplitProcedures(const QString& program) {
    ProcedureList list;
    QString rest = program;
    const QString sub = QStringLiteral("sub "), Sub = QStringLiteral("Sub ");
    const QString fn = QStringLiteral("function "), Fn = QStringLiteral("Function ");
    for (;;) {
        // Searched anew on every pass, because the cut before has moved all positions in `rest`.
        const qsizetype s = FirstKeyword(rest, sub, Sub);
        const qsizetype f = FirstKeyword(rest, fn, Fn);
        if (s >= 0 && (f < 0 || s < f)) {
            list.procedures.push_back(CutProcedure(rest, s, sub.size(), QStringLiteral("end sub")));
        } else if (f >= 0) {
            list.procedures.push_back(CutProcedure(rest, f, fn.size(), QStringLiteral("end function")));
        } else {
            break;
        }
    }
    // With no procedure at all, the whole program ends up here and the joins give it back
    // unchanged.
    list.tail = rest;
    return list;
}

QString ShowAll(const ProcedureList& list) {
    return Joined(list, QStringLiteral("\n\n"));
}

QString JoinProcedures(const ProcedureList& list) {
    return Joined(list, QStringLiteral("\n"));
}

QString ProcedureCaption(const QString& text) {
    // A Function name is looked for only when no Sub name comes out.
    QString sub = NameAfter(text, QStringLiteral("sub "), QStringLiteral("Sub "));
    if (!sub.isEmpty()) return sub;
    return NameAfter(text, QStringLiteral("function "), QStringLiteral("Function "));
}

}  // namespace jov::scripts
