// Report templates made, and reports read back, by independent readers (python-docx, openpyxl).
#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace report_test {

// The answer of the helper script as JSON; null when it failed. `skipped` is set when a library is missing.
inline QJsonDocument Python(const QStringList& args, bool* skipped = nullptr) {
    QProcess process;
    process.start(QStringLiteral(TALVANE_PYTHON), QStringList{QStringLiteral(REPORT_FILES_SCRIPT)} + args);
    process.waitForFinished(60000);
    if (skipped != nullptr) *skipped = process.exitCode() == 77;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (process.exitCode() != 77) ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

}  // namespace report_test
