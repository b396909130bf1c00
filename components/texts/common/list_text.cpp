// Splitting, joining and reading the texts of lists and fields.
#include "components/texts/common/list_text.h"

#include <cmath>
#include <limits>

namespace jov::texts {

QStringList TerminatedPieces(const QString& text) {
    QStringList pieces = text.split(u';');
    // split returns at least one piece, even for an empty text, so there is always one to remove.
    // "a;b;" splits into "a", "b" and "", leaving two.
    pieces.removeLast();  // what follows the last ";" (all of it when there is none)
    return pieces;
}

QStringList AllPieces(const QString& text) {
    QString unified = text;
    // The pair goes first; replaced singly, "a\r\nb" would gain an empty piece in the middle.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    unified.replace(u'\r', u';');
    unified.replace(u'\n', u';');
    return unified.split(u';');
}

QStringList NonEmptyPieces(const QString& text) {
    return text.split(u';', Qt::SkipEmptyParts);
}

QString JoinTerminated(const QStringList& pieces) {
    QString text;
    for (const QString& piece : pieces)
        text += piece + u';';
    return text;
}

QString FitInMiddle(const QString& name, const std::function<bool(const QString&)>& fits) {
    QString shown = name;
    const qsizetype half = name.size() / 2;
    for (qsizetype k = 1; !fits(shown); ++k) {
        // For "abcdefgh" half is 4, so the tries are "abc..fgh", "ab..gh", "a..h" and "..". The
        // last is returned without asking `fits`; a one-character name gives keep -1 and comes
        // back whole.
        const qsizetype keep = half - k;
        if (keep < 0) break;
        shown = name.left(keep) + QStringLiteral("..") + name.right(keep);
        if (keep == 0) break;
    }
    return shown;
}

}  // namespace jov::texts
