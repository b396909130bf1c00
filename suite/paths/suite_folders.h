// The folders of the suite by key: the program's own tree below its install folder, and the user's configuration,
// signals, results and corrections in the user's XDG folders. Every folder ends in a separator, so that callers
// append a file name directly.
#pragma once

#include <QString>
#include <QStringView>

namespace tv::suite {

// The folder for the key (compared without regard to case), or empty for a key the suite does not know. A user
// folder is made when it is asked for; the install tree is taken as it stands.
QString FolderFor(QStringView key);

// Makes every user folder; answers the first that could not be made, or empty when all exist.
QString MakeUserFolders();

// The proposed path of a file: the folder (the user's projects folder when empty), the name (a default one when
// empty) and the extension, appended when given and the name does not already end in it.
QString ComposeFilePath(const QString& folder, const QString& name, const QString& extension);

}  // namespace tv::suite
