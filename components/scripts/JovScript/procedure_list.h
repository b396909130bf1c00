// The program editor's procedure list: a program text split into its Subs and Functions, each shown and edited
// alone, and put together again. Text before the first procedure belongs to the first; text after the last is kept
// as the tail.
#pragma once

#include <QString>

#include <vector>

namespace jov::scripts {

struct Procedure {
    QString name;
    QString text;
};

struct ProcedureList {
    std::vector<Procedure> procedures;
    QString tail;  // what follows the last procedure
};

ProcedureList SplitProcedures(const QString& program);
// The whole program as the editor shows it: each procedure followed by two line feeds unless it ends with one.
QString ShowAll(const ProcedureList& list);
// The program that Apply puts together: each procedure followed by a line feed unless it ends with one.
QString JoinProcedures(const ProcedureList& list);
// The name that a procedure's edited text gives its button; empty when the text has no heading with a "(".
QString ProcedureCaption(const QString& text);

}  // namespace jov::scripts
