// Registers component libraries inside the program's tree and assembles the palette catalogue from them.
//   talvane-regsvr register <library.so>     calls the library's DllRegisterServer and, for a component, keeps its
//                                            catalogue entry
//   talvane-regsvr unregister <library.so>   calls DllUnregisterServer and drops the entry
//   talvane-regsvr catalogue                 writes scada/_LibInfo.xml from every entry
#include "base/component.h"
#include "platform/automation/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cstdio>
#include <map>

namespace {

// Where the tool's two halves meet: Register leaves one JSON file here for each component library,
// and Catalogue reads them all back. Registering alone does not touch the palette, so a change
// shows in _LibInfo.xml only after the catalogue command has run again.
QString EntriesFolder() {
    return tv::ProgramRoot() + QStringLiteral("/scada/entries");
}

// Returns the process exit status as well, so that callers can report and leave in a single return
// statement.
int Fail(const QString& text) {
    std::fprintf(stderr, "talvane-regsvr: %s\n", qUtf8Printable(text));
    return 1;
}

// Removal opens the library too, because both the unregister function and the name of the entry to
// delete come out of it. A library file that is already gone therefore cannot be unregistered this
// way.
int Register(const QString& path, bool add) {
    QString error;
    tv::Library* library = tv::Library::Open(path, &error);
    if (library == nullptr) return Fail(error);
    const char* exportName = add ? tv::exports::kRegisterServer : tv::exports::kUnregisterServer;
    auto server = reinterpret_cast<tv::exports::RegisterServerFn>(library->Symbol(exportName));
    auto infoFn = reinterpret_cast<const jov::LibraryInfo* (*)()>(library->Symbol(tv::exports::kLibraryInfo));
    if (server == nullptr) return Fail(path + QStringLiteral(" is not a control library"));
    // Runs before any entry is touched, so a failing library leaves the entries folder as it was.
    const std::int32_t hr = server();
    // Any nonzero result counts as failure, a positive one too. The cast makes a negative code
    // print as its bit pattern: -2147467259 appears as 80004005.
    if (hr != 0)
        return Fail(QStringLiteral("%1 failed with 0x%2").arg(path).arg(static_cast<std::uint32_t>(hr), 8, 16));
    if (infoFn == nullptr) return 0;  // a control of the suite: registered, but not in the palette
    const jov::LibraryInfo& info = *infoFn();
    // Named after what the library says of itself, not after the path given, so registering it
    // again from another place replaces the same entry and unregistering finds it.
    const QString entry = EntriesFolder() + u'/' + info.library + QStringLiteral(".json");
    if (!add) {
        // The result is not looked at: having no entry to drop still ends with status 0.
        QFile::remove(entry);
        return 0;
    }
    QDir().mkpath(EntriesFolder());
    const jov::ComponentInfo& c = info.component;
    // Catalogue looks these keys up by name, so the two must change together. The group is kept as
    // a number and turned back into jov::Group there.
    QJsonObject o{{QStringLiteral("progId"), QString::fromUtf8(c.progId)},
                  {QStringLiteral("name"), QString::fromUtf8(c.name)},
                  {QStringLiteral("group"), static_cast<int>(c.group)},
                  {QStringLiteral("icon"), QString::fromUtf8(c.icon)},
                  {QStringLiteral("inDesign"), c.inDesign},
                  {QStringLiteral("inOperate"), c.inOperate},
                  {QStringLiteral("help"), QString::fromUtf8(c.help)},
                  {QStringLiteral("library"), info.library}};
    // The text goes to a temporary file that replaces the entry only in commit(), so a failed
    // write keeps the previous entry whole. commit() also reports errors of the write before it.
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write ") + entry);
    file.write(QJsonDocument(o).toJson());
    return file.commit() ? 0 : Fail(QStringLiteral("cannot write ") + entry);
}

int Catalogue() {
    // Keyed by group number, which gives the pages in ascending order; a group without entries
    // gets no page.
    std::map<int, std::vector<QJsonObject>> groups;
    for (const QFileInfo& f :
         QDir(EntriesFolder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        groups[o.value(u"group").toInt()].push_back(o);
    }
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Library"));
    for (auto& [group, entries] : groups) {
        // Compares by character code, so capitals sort before small letters: "Zero" comes ahead of
        // "adder".
        std::sort(entries.begin(), entries.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"name").toString() < b.value(u"name").toString();
        });
        xml.writeStartElement(QStringLiteral("Page"));
        xml.writeAttribute(QStringLiteral("root"), QString::fromUtf8(jov::GroupName(static_cast<jov::Group>(group))));
        xml.writeAttribute(QStringLiteral("icon"), QString::number(group));
        for (const QJsonObject& e : entries) {
            xml.writeStartElement(QStringLiteral("Component"));
            xml.writeAttribute(QStringLiteral("name"), e.value(u"name").toString());
            xml.writeAttribute(QStringLiteral("ProgID"), e.value(u"progId").toString());
            xml.writeStartElement(QStringLiteral("Property"));
            xml.writeAttribute(QStringLiteral("inOperate"), e.value(u"inOperate").toBool() ? u"True"_qs : u"False"_qs);
            xml.writeAttribute(QStringLiteral("InDesign"), e.value(u"inDesign").toBool() ? u"True"_qs : u"False"_qs);
            xml.writeAttribute(QStringLiteral("help"), e.value(u"help").toString());
            xml.writeAttribute(QStringLiteral("icon"), e.value(u"icon").toString());
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    const QString path = tv::ProgramRoot() + QStringLiteral("/scada/_LibInfo.xml");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write ") + path);
    // The document is built in memory first, so the old catalogue stays in place until the new one
    // is complete.
    file.write(text.toUtf8());
    return file.commit() ? 0 : Fail(QStringLiteral("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as an argument, hence 3 for a command with a library and 2 for
    // one without.
    if (args.size() == 3 && args[1] == u"register") return Register(args[2], true);
    if (args.size() == 3 && args[1] == u"unregister") return Register(args[2], false);
    if (args.size() == 2 && args[1] == u"catalogue") return Catalogue();
    return Fail(QStringLiteral("usage: talvane-regsvr register|unregister <library> | catalogue"));
}
