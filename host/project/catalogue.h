// The component catalogue: the groups and components listed in the catalogue file, the palette entries of the
// components that can be created, and the drag state that the palette hands to the page views.
#pragma once

#include "platform/window/handle.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace tv {

// One `Page` (a group) or one `Component` of the catalogue file, in file order.
struct CatalogueEntry {
    bool inOperate = false;
    bool inDesign = false;
    int group = 0;  // 1-based, counting every Page element
    int icon = 0;   // groups: the number in the Page's `icon` attribute
    QString name;
    QString progId;  // "ROOT" for a group
    QString help;
    QString glyph;  // components: the short symbol drawn on the component's tile
    bool IsGroup() const { return progId == QLatin1String("ROOT"); }
};

struct CatalogueGroup {
    int number = 0;
    QString name;
};

// A component that the palette offers, in palette order.
struct PaletteEntry {
    bool inOperate = false;
    bool inDesign = false;
    int index = 0;  // position in the palette list
    int group = 0;
    QString name;
    QString groupName;
    QString progId;
    QString help;
    QUuid classId;
    QString glyph;
};

// What the palette hands over when a drag starts; the page views create the component when the button is released
// over them, while `kind` is "VI_COMPONENTS".
struct PaletteDrag {
    static constexpr const char* kComponentKind = "VI_COMPONENTS";
    QString kind;
    PaletteEntry entry;
    bool active = false;
    bool mouseDown = false;
};

struct Catalogue {
    std::vector<CatalogueEntry> entries;
    std::vector<CatalogueGroup> groups;
    std::vector<PaletteEntry> palette;
    std::vector<QString> unregistered;  // ProgIDs that the registration check refused, in file order
    const PaletteEntry* FindByProgId(const QString& progId) const;
};

// One entry of the ignore file: components that the project loader skips.
struct IgnoreEntry {
    int number = 0;
    QString first;
    QString progId;
    QString third;
};

// At most this many entries are taken from an ignore file.
inline constexpr int kMostIgnoreEntries = 1000;

// The entries of an ignore file's text: each is "<begin>", four fields in angle brackets (number, first text,
// ProgID, third text) and "<end>"; further fields are ignored and an entry without a first text is dropped.
std::vector<IgnoreEntry> ParseIgnoreList(QString content);

// The class of a ProgID when it is registered; null otherwise.
using RegistrationCheck = std::function<std::optional<QUuid>(const QString& progId)>;

// The registration check of the class registry.
std::optional<QUuid> RegisteredClass(const QString& progId);

// Reads the catalogue file. A missing file gives an empty catalogue; a file that cannot be parsed gives null.
// Components whose class is not registered are left out of the palette and named in `unregistered`.
std::optional<Catalogue> ReadCatalogue(const QString& path, const RegistrationCheck& isRegistered = RegisteredClass);

// The ProgIDs of the ignore file "_IgnoreInfo.inf" of the system folder. A missing file is said in a message box
// and skips nothing.
QStringList ReadIgnoreFile(const QString& folder, WindowHandle owner);

// The catalogue "_LibInfo.xml" of the system folder, as the palette is filled from it: a file that cannot be read is
// said in a message box (null), and each component whose class is not registered is named to `notice`.
std::optional<Catalogue> LoadCatalogue(const QString& folder, WindowHandle owner,
                                       const std::function<void(const QString&)>& notice,
                                       const RegistrationCheck& isRegistered = RegisteredClass);

}  // namespace tv
