// A recorder of the files that the desktop is asked to open, in place of opening them.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace report_test {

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
