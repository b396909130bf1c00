// Report templates made, and reports read back, by independent readers (python-docx, openpyxl).
#pragma once

#include "tests/support/child_program.h"

#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

namespace report_test {

// The answer of the helper script as JSON; null when it failed. `skipped` is set when a library is missing.
inline QJsonDocument Python(const QStringList& args, bool* skipped = nullptr) {
    rig::ChildProgram process(QStringLiteral(TALVANE_PYTHON), QStringList{QStringLiteral(REPORT_FILES_SCRIPT)} + args,
                              true);
    if (!process.Started()) {
        ADD_FAILURE() << "the helper script could not be started";
        return {};
    }
    process.Finish(60000);
    if (skipped != nullptr) *skipped = process.ExitCode() == 77;
    if (process.ExitCode() != 0) {
        if (process.ExitCode() != 77) ADD_FAILURE() << process.Errors().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.Output());
}

}  // namespace report_test
