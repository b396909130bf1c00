// What a start command names: a program, started as a process with its arguments and no shell between, or a
// document, opened by the desktop's handler for its type.
#pragma once

#include <QString>
#include <QStringList>

namespace jov::services {

struct Launch {
    enum class Way { Program, Document };
    Way way = Way::Document;
    QString program;  // Program: an existing file by its full path, or a name that is looked for on the PATH
    QStringList arguments;
    QString document;  // Document: its full path
};

// The start for a file name and a parameter, relative names read against the current folder. A program is a name
// that holds ".exe" (as stored projects name one), an executable file that is an ELF binary or starts with "#!", or
// a bare name of a program on the PATH. A
// program whose whole name is an existing file is that very file, blanks and quotes included, and the parameter
// gives its arguments, split at blanks outside double quotes; any other program name is split with the parameter
// as one command line, whose first word is the program. A document is any other name, and takes no parameter.
Launch PlanLaunch(const QString& fileName, const QString& parameter);

}  // namespace jov::services
