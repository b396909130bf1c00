// Report templates made, and reports read back, by independent readers (python-docx, openpyxl), and a recorder of
// the files that the desktop is asked to open.
#pragma once

#include <QDesktopServices>
#include <QJsonDocument>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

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

// Records what the desktop is asked to open instead of opening it, while it lives.
class OpenedFiles final : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;

public slots:
    void Open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

}  // namespace report_test
