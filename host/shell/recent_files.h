// The recent projects of the application menu, kept under "Last Projects" as "File1" to "File10".
#pragma once

#include <QString>
#include <QStringList>

namespace tv::shell {

class RecentFiles {
public:
    static constexpr int kEntries = 10;
    static constexpr int kDisplayLength = 30;

    void Read();
    // False when the settings could not be written.
    [[nodiscard]] bool Write() const;
    // Puts the path first; a path already listed moves up.
    void Add(const QString& path);
    const QStringList& Paths() const { return paths_; }
    // The path shortened to the display length, keeping its end.
    static QString DisplayName(const QString& path);

private:
    QStringList paths_;
};

}  // namespace tv::shell
