// The scan of the code editor: one pass from the start, a gap of plain text between the styled tokens.
#include "components/scripts/JovScript/vbs_words.h"

#include <QLocale>

#include <cstdlib>

namespace jov::scripts {

// Splits program text into styled tokens for colouring and looks words up in blank-separated
// lists. WordList keeps two parallel strings, one in the listed spelling and one lowered for the
// search, and Add must renew both. ScanText walks the text once from left to right and asks the
// lists about each word that it meets. Text that belongs to no token gets no entry, and what
// follows the last token is returned separately.
void WordList::Add(const QString& words) {
    // The closing blank is dropped before the new words go on, so words added to a filled list
    // must bring their own leading blank: " a " plus "b" would give " ab ".
    text_ = text_.chopped(1) + words;
    if (!text_.endsWith(u' ')) text_ += u' ';
    if (!text_.startsWith(u' ')) text_.prepend(u' ');
    search_ = text_.toLower();
}

std::optional<QString> WordList::Find(const QString& word) const {
    // The blanks around the word allow whole words only, so "end" is not found inside another
    // word. The position found in the lowered string is used in the listed one: Find("END") finds
    // " end " and returns "End" from the same place.
    const qsizetype at = search_.indexOf(u' ' + word.toLower() + u' ');
    if (at < 0) return std::nullopt;
    return text_.mid(at + 1, word.size());
}

WordLists::WordLists() {
    keywords.Add(QStringLiteral(
        " With Call Const Dim Do Loop Erase Exit For To Step Next Each Function If ElseIf Then Else On Error Resume "
        "Option Explicit Private Public Randomize ReDim Rem Select Case Set Sub End While Wend And Eqv Imp Is Mod Not "
        "Or Xor "));
    constants.Add(QStringLiteral(
        " Empty False True Nothing Null ByRef Imax vbBlack vbRed vbGreen vbYellow vbBlue vbMagenta vbCyan vbWhite "
        "vbBinaryCompare vbTextCompare vbDatabaseCompare vbGeneralDate vbLongDate vbShortDate vbLongTime vbShortTime "
        "vbSunday vbMonday vbTuesday vbWednesday vbThursday vbFriday vbSaturday vbFirstJan1 vbFirstFourDays "
        "vbFirstFullWeek vbUseSystem vbUseSystemDayOfWeek vbObjectError vbOKOnly vbOKCancel vbAbortRetryIgnore "
        "vbYesNoCancel vbYesNo vbRetryCancel vbCritical vbQuestion vbExclamation vbInformation vbDefaultButton1 "
        "vbDefaultButton2 vbDefaultButton3 vbDefaultButton4 vbApplicationModal vbSystemModal vbCr vbCrLf vbFormFeed "
        "vbLf vbNewLine vbNullChar vbNullString vbTab vbVerticalTab vbEmpty vbNull vbInteger vbLong vbSingle vbDouble "
        "vbCurrency vbDate vbString vbObject vbError vbBoolean vbVariant vbDataObject vbDecimal vbByte vbArray "));
}

namespace {

bool IsLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

qsizetype LineEnd(const QString& text, qsizetype from) {
    while (from < text.size() && !IsLineEnd(text[from]))
        ++from;
    return from;
}

// As far as a decimal number reads from here: digits, a point, an exponent.
qsizetype NumberEnd(const QString& text, qsizetype at) {
    qsizetype i = at;
    auto digits = [&] {
        // isDigit also accepts the digits of other scripts, hence the extra limit to ASCII.
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    };
    digits();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        digits();
    }
    // The exponent is taken only when a digit follows it: "2e5" is one number, but in "2e+" the
    // number ends after "2" and the "e" starts a word.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < text.size() && text[j].isDigit()) {
            i = j;
            digits();
        }
    }
    return i;
}

}  // namespace

// `gap` is the end of the last token and `i` the reading position; they part while unlisted words
// and punctuation go by. Every branch moves `i` forward by at least one character, which is what
// ends the loop.
Scan ScanText(const QString& text, const WordLists& lists) {
    Scan scan;
    qsizetype gap = 0;
    qsizetype i = 0;
    auto take = [&](qsizetype start, qsizetype end, Style style, QString listed = {}) {
        scan.tokens.push_back({start, end - start, style, std::move(listed)});
        gap = end;
        i = end;
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'') {
            take(i, LineEnd(text, i), Style::Comment);
        } else if (c == u'"') {
            // An unclosed string stops at the line end, so one missing quote does not colour the
            // following lines. A doubled quote gives two touching tokens: "a""b" becomes "a" and
            // "b", three characters each with their quotes.
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != u'"' && !IsLineEnd(text[end]))
                ++end;
            if (end < text.size() && text[end] == u'"') ++end;
            take(i, end, Style::String);
        } else if (c.isDigit() && c.unicode() < 128) {
            take(i, NumberEnd(text, i), Style::Number);
        } else if (c.isLetter() || c == u'_') {
            // Digits inside a word belong to it, so "x1" is one word and yields no number token.
            qsizetype end = i + 1;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
                ++end;
            const QString word = text.mid(i, end - i);
            const bool rem = word.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0;
            // The first list that knows the word decides its style, in the order keywords, list 4,
            // list 3, constants. The test for "rem" sits inside the keyword branch, so it depends
            // on "Rem" being in that list; its token then covers the rest of the line while
            // `listed` holds just the word.
            if (auto k = lists.keywords.Find(word)) {
                if (rem)
                    take(i, LineEnd(text, i), Style::Comment, *k);
                else
                    take(i, end, Style::Keyword, *k);
            } else if (auto w4 = lists.list4.Find(word)) {
                take(i, end, Style::List4, *w4);
            } else if (auto w3 = lists.list3.Find(word)) {
                take(i, end, Style::List3, *w3);
            } else if (auto k2 = lists.constants.Find(word)) {
                take(i, end, Style::Constant, *k2);
            } else {
                i = end;  // an unknown word stays in the gap
            }
        } else {
            ++i;
        }
    }
    // Without any token this is the whole text; when the text ends on a token it is empty.
    scan.trailingGap = text.mid(gap);
    return scan;
}

}  // namespace jov::scripts
