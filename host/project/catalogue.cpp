// Reading the component catalogue file into catalogue and palette entries.
#include "host/project/catalogue.h"

#include "host/project/text_forms.h"
#include "host/project/xml_doc.h"
#include "platform/automation/registry.h"
#include "platform/files/numbers.h"

#include "platform/window/questions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv {

namespace {

// A missing attribute and a value without text both come back as an empty string, so callers
// cannot tell them apart.
QString Attribute(XmlNode element, const char* name) {
    Variant value;
    if (!CXmlDoc::GetAttribute(element, QString::fromLatin1(name), value)) return {};
    return value.ToText().value_or(QString());
}

void ReadComponentProperty(XmlNode component, CatalogueEntry& entry) {
    // Only a first child named Property carries the flags, the help text and the glyph.
    XmlNode first = CXmlDoc::GetFirstChild(component);
    // Text and comment nodes may stand before the first element; they are passed over so that they
    // do not hide it.
    while (first && first.type() != pugi::node_element)
        first = CXmlDoc::GetNextSibling(first);
    if (!first || CXmlDoc::GetNodeName(first) != QLatin1String("Property")) return;
    // Only the exact text "True" sets a flag; "true" or "1" leaves it off, as does a missing
    // attribute.
    entry.inOperate = Attribute(first, "inOperate") == QLatin1String("True");
    entry.inDesign = Attribute(first, "InDesign") == QLatin1String("True");
    entry.help = Attribute(first, "help");
    entry.glyph = Attribute(first, "icon");
}

}  // namespace

// Takes the text by value because each round cuts the part it has read off the front. For example
// "<begin><7><a><B.C><d><end>" gives number 7, first "a", ProgID "B.C" and third "d".
std::vector<IgnoreEntry> ParseIgnoreList(QString content) {
    static const QString kBegin = QStringLiteral("<begin>");
    static const QString kEnd = QStringLiteral("<end>");
    std::vector<IgnoreEntry> entries;
    // The limit counts the rounds, so entries that are dropped below use it up too.
    for (int round = 0; round < kMostIgnoreEntries && !content.isEmpty(); ++round) {
        const qsizetype begin = content.indexOf(kBegin);
        const qsizetype end = content.indexOf(kEnd);
        // Without both markers nothing complete is left, so an unfinished last entry is not taken.
        if (begin < 0 || end < 0) break;
        const qsizetype from = begin + kBegin.size();
        // An end marker ahead of the begin marker gives an empty entry: the text up to that end is
        // cut, the entry is dropped, and the next round starts cleanly at the begin.
        const QString entry = end > from ? content.mid(from, end - from) : QString();
        content.remove(0, end + kEnd.size());
        // The bracketed fields in order; text between them (line breaks) is not part of any field.
        QStringList fields;
        // A field runs from a "<" to the next ">", so a further "<" inside it stays part of its
        // text.
        for (qsizetype at = entry.indexOf(u'<'); at >= 0 && fields.size() < 4; at = entry.indexOf(u'<', at)) {
            const qsizetype close = entry.indexOf(u'>', at + 1);
            if (close < 0) break;
            fields.append(entry.mid(at + 1, close - at - 1));
            at = close + 1;
        }
        // Padding to four keeps the indexing below in range when an entry has fewer fields.
        while (fields.size() < 4)
            fields.append(QString());
        if (fields[1].isEmpty()) continue;
        entries.push_back({LeadingInteger(fields[0]), fields[1], fields[2], fields[3]});
    }
    return entries;
}

// The comparison is case-sensitive and the first match wins. The pointer leads into the palette
// vector and is valid only until that vector changes.
const PaletteEntry* Catalogue::FindByProgId(const QString& progId) const {
    for (const PaletteEntry& entry : palette)
        if (entry.progId == progId) return &entry;
    return nullptr;
}

// Two things must hold: the ProgID leads to a class id, and the registry has an entry for that
// class.
std::optional<QUuid> RegisteredClass(const QString& progId) {
    auto classId = classes::ClassIdFromProgId(progId);
    if (!classId || !classes::Find(*classId)) return std::nullopt;
    return classId;
}

// Works in two passes: the first copies pages and components into `entries` in file order, the
// second builds the palette from those entries.
std::optional<Catalogue> ReadCatalogue(const QString& path, const RegistrationCheck& isRegistered) {
    Catalogue catalogue;
    if (!QFileInfo::exists(path)) return catalogue;
    CXmlDoc doc;
    if (!doc.Load(path)) return std::nullopt;

    int groupCount = 0;
    for (XmlNode page = doc.GetRootElement().first_child(); page; page = page.next_sibling()) {
        if (page.type() != pugi::node_element || CXmlDoc::GetNodeName(page) != QLatin1String("Page")) continue;
        Variant root;
        // A page without a `root` attribute is passed over with all its components and takes no
        // number. If the second of three pages lacks it, the third becomes group 2.
        if (!CXmlDoc::GetAttribute(page, QStringLiteral("root"), root)) continue;
        CatalogueEntry group;
        group.group = ++groupCount;
        group.name = root.ToText().value_or(QString());
        // This ProgID is what IsGroup tests, and it keeps the group out of the palette pass below.
        group.progId = QStringLiteral("ROOT");
        group.icon = ParseIntegerAs<int>(Attribute(page, "icon")).value_or(0);
        catalogue.entries.push_back(group);
        catalogue.groups.push_back({group.group, group.name});
        for (XmlNode component = page.first_child(); component; component = component.next_sibling()) {
            if (component.type() != pugi::node_element || CXmlDoc::GetNodeName(component) != QLatin1String("Component"))
                continue;
            CatalogueEntry entry;
            entry.group = group.group;
            entry.name = Attribute(component, "name");
            entry.progId = Attribute(component, "ProgID");
            // A component without a name or ProgID leaves no trace, not even in `unregistered`.
            if (entry.name.isEmpty() || entry.progId.isEmpty()) continue;
            ReadComponentProperty(component, entry);
            catalogue.entries.push_back(entry);
        }
    }

    for (const CatalogueEntry& entry : catalogue.entries) {
        if (entry.IsGroup()) continue;
        const CatalogueGroup* group = nullptr;
        for (const CatalogueGroup& g : catalogue.groups)
            if (g.number == entry.group) group = &g;
        if (group == nullptr) continue;
        // With an empty check function every component counts as unregistered and the palette
        // stays empty.
        const std::optional<QUuid> classId = isRegistered ? isRegistered(entry.progId) : std::nullopt;
        if (!classId) {
            catalogue.unregistered.push_back(entry.progId);
            continue;
        }
        PaletteEntry item;
        item.inOperate = entry.inOperate;
        item.inDesign = entry.inDesign;
        // The size before the append is the item's own position. Refused components leave no gap:
        // of A, B and C with B refused, C gets index 1.
        item.index = static_cast<int>(catalogue.palette.size());
        item.group = entry.group;
        item.name = entry.name;
        item.groupName = group->name;
        item.progId = entry.progId;
        item.help = entry.help;
        item.classId = *classId;
        item.glyph = entry.glyph;
        catalogue.palette.push_back(std::move(item));
    }
    return catalogue;
}

// The file name is appended to `folder` as it stands, so the folder must end with a separator.
QStringList ReadIgnoreFile(const QString& folder, WindowHandle owner) {
    const QString path = folder + QStringLiteral("_IgnoreInfo.inf");
    QFile file(path);
    // A directory of that name, or a file that cannot be opened, gets the same message as a
    // missing one.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        Questions::Current().Message(owner, QDir::toNativeSeparators(path) + QStringLiteral(": Файл не найден"),
                                     QString(), Buttons::Ok, Icon::None);
        return {};
    }
    QString content = QString::fromUtf8(file.readAll());
    // The file's final line break is not part of its content.
    content.chop(1);
    QStringList progIds;
    for (const IgnoreEntry& entry : ParseIgnoreList(std::move(content)))
        progIds.append(entry.progId);
    return progIds;
}

std::optional<Catalogue> LoadCatalogue(const QString& folder, WindowHandle owner,
                                       const std::function<void(const QString&)>& notice,
                                       const RegistrationCheck& isRegistered) {
    std::optional<Catalogue> catalogue = ReadCatalogue(folder + QStringLiteral("_LibInfo.xml"), isRegistered);
    // Null means only that the file could not be parsed; a missing file passes as an empty
    // catalogue without a message.
    if (!catalogue) {
        Questions::Current().Message(owner,
                                     QStringLiteral("Ошибка открытия библиотеки компонентов. Ошибка открытия XML"),
                                     QString(), Buttons::Ok, Icon::None);
        return std::nullopt;
    }
    if (notice)
        for (const QString& progId : catalogue->unregistered)
            notice(QStringLiteral("Внимание. Компонент не зарегистрирован: ") + progId);
    return catalogue;
}

}  // namespace tv
