// The texts that lists and fields are filled from and send: entries separated by ";", numbers read from an entry, and
// a name shortened in its middle to fit a width.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace jov::texts {

// The pieces that end with ";", in order; text after the last ";" is no piece. Empty pieces are kept.
QStringList TerminatedPieces(const QString& text);

// Every piece between separators, the one after the last separator included (empty pieces kept). A line break
// separates as ";" does, a CR LF pair counting once.
QStringList AllPieces(const QString& text);

// The non-empty pieces of `text` with a ";" appended, in order.
QStringList NonEmptyPieces(const QString& text);

// Every piece followed by ";".
QString JoinTerminated(const QStringList& pieces);

// The name as it fits: while `fits` says no, the first and the last n/2 - k characters joined by "..", k = 1, 2, ...
// (n the name's length); stops when both parts are empty.
QString FitInMiddle(const QString& name, const std::function<bool(const QString&)>& fits);

}  // namespace jov::texts
