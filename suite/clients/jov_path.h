// The client of the suite's path control: folders by key ("InstallLocation", "DirConfig", "DirSignal", ...) and
// proposed file paths. Without the control every answer is an empty text.
#pragma once

#include "suite/clients/control_client.h"

namespace tv {

class CDJovPath : public ControlClient {
public:
    static const QUuid kClassId;

    CDJovPath() : ControlClient(kClassId) {}

    // The folder for the key, ending in a separator; empty for a key the control does not know.
    QString GetPath(const QString& key);
    // The same folder, as the configuration tools ask for it.
    QString GetFolder(const QString& key);
    // The proposed full path of a file from a folder, a name and an extension, each of which may be empty.
    QString ComposePath(const QString& folder, const QString& name, const QString& extension);
    // Makes the user's folders; the first that could not be made, or empty.
    QString MakeFolders();
};

}  // namespace tv
