// The programmable component's program text as plain functions: the default program, the upgrade of old start
// headers, and the translation between the names that the user writes and the names that the engine knows.
#pragma once

#include <QString>

#include <span>

namespace jov::scripts {

// The program of a new component, 27 lines joined by line feeds.
QString DefaultProgram();

// Replaces every older header of the start function by "Initialization(param)".
QString UpgradeStartHeaders(QString text);

// The form in which the user writes a neighbour's caption: lower case, every blank an underscore.
QString LowerCaptionKey(const QString& caption);

// One neighbour's two names: the one the program text uses and the one the engine knows.
struct NamePair {
    QString written;  // the lowered caption
    QString engine;   // the script name
};

// Rewrites "<blank or TAB><from>." into "<blank or TAB><to>." for every pair whose names differ, in list order, the
// names matching in any case; a name at the start of a line, after "(" or without a member dot stays as written.
QString TranslateNames(QString text, std::span<const NamePair> pairs, bool toEngine);

}  // namespace jov::scripts
