// Stands in for the desktop's handler of local files while it lives, and keeps each document it was asked to open.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace services_test {

class OpenedDocuments final : public QObject {
    Q_OBJECT

public:
    OpenedDocuments() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenedDocuments() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList paths;

public slots:
    void Open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

}  // namespace services_test
