// Listing the files of a folder that match a wildcard mask, sent as one text with every name followed by ";".
#include "base/component.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QRegularExpression>

namespace jov::services {

// The folder text and the mask are joined as they stand, so a folder without its trailing separator makes its last
// part the start of the names sought; a mask with a folder part looks in that folder, and reports the bare names.
// Names come in the order of their names, as the folders that stored projects were made on list them.
QString ListFiles(const QString& folder, const QString& mask, bool addFolder) {
    const QString pattern = tv::NativePath(folder + mask);
    const qsizetype cut = pattern.lastIndexOf(u'/');
    // A slash at position 0 needs its own case: left(0) would be empty, and an empty QDir path
    // means the current folder instead of the root.
    const QString where = cut < 0 ? QStringLiteral(".") : cut == 0 ? QStringLiteral("/") : pattern.left(cut);
    QString names = cut < 0 ? pattern : pattern.mid(cut + 1);
    // A path that ends in a slash leaves no mask, and the answer is then an empty list, not every
    // file.
    if (names.isEmpty()) return {};
    // Taken literally, this mask demands a dot and would miss a name such as README. Only exactly
    // this mask is widened; a*.* still needs the dot.
    if (names == u"*.*") names = QStringLiteral("*");
    // The expression Qt builds is anchored at both ends, so *.txt takes A.TXT but not a.txt.bak.
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(names),
                                   QRegularExpression::CaseInsensitiveOption);
    QString list;
    const QDir dir(where);
    // Subfolders are left out, while hidden and system entries are kept. A folder that does not
    // exist yields no entries, and so an empty list.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!match.match(name).hasMatch()) continue;
        // The prefix is the folder text as it was given, not the converted path, and no separator
        // is added: data/ gives data/a.txt;data/b.txt;
        if (addFolder) list += folder;
        list += name;
        list += u';';
    }
    return list;
}

class CJOVFindDirFilesCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVFindDirFilesCtrl>& m) {
        using C = CJOVFindDirFilesCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "dirName", "Название директории", &C::GetDirName, &C::SetDirName).Alias("DirecrionName");
        m.Property(2, "fileExt", "Маска для поиска файлов", &C::GetFileExt, &C::SetFileExt).Alias("FileExtension");
        m.Property(3, "addFolderToFile", "Добавлять к файлу путь", &C::GetAddFolder, &C::SetAddFolder)
            .Alias("AddFolderName");
    }

    QString GetDirName() const { return dirName_; }
    // The search runs at once with the mask held at that moment, even when the folder is
    // unchanged. When folder and mask arrive one after the other, two lists go out, and the first
    // still uses the old mask.
    void SetDirName(QString v) {
        dirName_ = std::move(v);
        SearchAndSend();
        SetModifiedFlag();
    }
    QString GetFileExt() const { return fileExt_; }
    void SetFileExt(QString v) {
        fileExt_ = std::move(v);
        SearchAndSend();
        SetModifiedFlag();
    }
    tv::VBool GetAddFolder() const { return tv::VBool(addFolder_); }
    // Does not search by itself; the new choice shows in the list sent after the next folder or
    // mask.
    void SetAddFolder(tv::VBool v) {
        addFolder_ = static_cast<bool>(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kFolder = 1, kMask, kFiles };

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Поиск файлов в директории"));
        SetNumberedCaption(QStringLiteral("Поиск файлов в директории"));
        AddPin(kFolder, QStringLiteral("Путь"), QStringLiteral("Название директории"), 0.0f, 1.0f / 3, PinSide::Left,
               PinType::IN_STRING, jov::kind::kText, false, false);
        AddPin(kMask, QStringLiteral("Маска"), QStringLiteral("Маска для поиска"), 0.0f, 2.0f / 3, PinSide::Left,
               PinType::IN_STRING, jov::kind::kText, false, false);
        AddPin(kFiles, QStringLiteral("Файлы"), QStringLiteral("Найденные файлы (с разделителем ;)"), 1.0f, 0.5f,
               PinSide::Right, PinType::OUT_STRING, jov::kind::kText, true, true);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            // The exchange works on the fields directly and not through the setters, so loading
            // starts no search. The texts given here are the keys of the stored values and differ
            // from the property names.
            px.Exchange(QStringLiteral("Название директории"), dirName_, QStringLiteral("c:\\"));
            px.Exchange(QStringLiteral("Расширение файлов для поиска"), fileExt_, QStringLiteral("*.txt"));
            px.Exchange(QStringLiteral("Добавлять к файлу путь"), addFolder_, true);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Texts search in design as in run.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.value != nullptr && in.value->kind == kind::kText)
            if (const QString* text = in.value->Text()) {
                // The text replaces the property itself, so it stays as the setting after the
                // arrival and marks the component modified.
                if (in.pin == kFolder) SetDirName(*text);
                if (in.pin == kMask) SetFileExt(*text);
            }
        CJovBasicOle::RefreshDataU(in);
    }

    // Sends in every case: when nothing matches, an empty text goes out and replaces the earlier
    // list at the receiver.
    void SearchAndSend() {
        list_ = ListFiles(dirName_, fileExt_, addFolder_);
        output_.kind = kind::kText;
        output_.payload = list_;
        SendTypedValue(kFiles, HelpString(), &output_);
    }

    QString dirName_ = QStringLiteral("c:\\");
    QString fileExt_ = QStringLiteral("*.txt");
    bool addFolder_ = true;
    QString list_;
    tv::TypedValue output_{.kind = kind::kText};
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVFindDirFilesCtrl, {.progId = "JOV.FindDirFilesCtrl.1",
                                                    .name = "Поиск файлов в директории",
                                                    .group = jov::Group::Service,
                                                    .icon = "▤?",
                                                    .help = "Передаёт список файлов папки, подходящих под маску",
                                                    .classId = "{3B7D0AB7-F7BF-41D0-A3C6-5E4EC00F6E57}"})
