// What a start command names: a program, started as a process with its arguments and no shell between, or a
// document, opened by the desktop's handler for its type.
#pragma once

#include <QString>
#include <QStringList>

namespace jov::services {

struct Launch {
    enum class Way { Program, Document };
    Way way = Way::Document;
    QString program;  // Program: the full path of the file to run
    QStringList arguments;
    QString document;  // Document: its full path
};

// The start for a file name and a parameter, relative names read against the current folder. A program is a name
// that holds ".exe", exactly so, as stored projects name one, or an existing executable file of any name that the
// system runs (a program of its format or a script with "#!"), as this system's programs have no extension; anything
// else is a document, which takes no parameter. A program whose
// whole name is an existing file is that very file, blanks and quotes included, and the parameter gives its
// arguments, split at blanks outside double quotes; any other ".exe" name is split with the parameter as one
// command line, whose first word names the program. A program is always a file by its path, in the current folder
// when no folder is named: the program search path is never looked through.
Launch PlanLaunch(const QString& fileName, const QString& parameter);

}  // namespace jov::services
