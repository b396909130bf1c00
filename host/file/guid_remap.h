// Fresh GUIDs for components that come from a file into an open project, so that they can never be taken for twins
// or link partners of what is loaded already. One map serves every GUID attribute of a file: both instances of a
// component, every link end and every configuration binding that names it keep agreeing after the rewrite.
#pragma once

#include "host/file/project_progress.h"
#include "host/project/common.h"
#include "host/project/xml_doc.h"

#include <QHash>
#include <QUuid>

namespace tv {

class GuidMap {
public:
    // The new text for an old GUID attribute, drawn when the old one is met for the first time. Texts that read as
    // the same GUID (braces, case) get the same new one; an empty text stays empty.
    QString Map(const QString& old);
    // Rewrites one attribute of an element in place; a missing or empty one stays as it is.
    void Replace(XmlNode element, const char* attribute);
    int Size() const { return static_cast<int>(map_.size()); }

private:
    QHash<QString, QString> map_;
};

// Sets the model's busy and loading flags while a file is rewritten, and gives them back as they were.
class LoadFlags {
public:
    explicit LoadFlags(CCommon& model) : model_(model), busy_(model.busy), loading_(model.loading) {
        model_.busy = model_.loading = true;
    }
    ~LoadFlags() {
        model_.busy = busy_;
        model_.loading = loading_;
    }
    LoadFlags(const LoadFlags&) = delete;
    LoadFlags& operator=(const LoadFlags&) = delete;

private:
    CCommon& model_;
    bool busy_, loading_;
};

// The message of a file that cannot be read as XML.
inline const QString kXmlOpenError = QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML");

// Rewrites the clipboard file's GUIDs (components, links) into `target`, which may be the source itself. False,
// with the message box, when the source cannot be read (nothing is then written); false, with the reason in
// *writeError if given and no box, when the target could not be written.
[[nodiscard]] bool RemapClipboardGuids(const QString& source, const QString& target,
                                       ProjectProgress* progress = nullptr, QString* writeError = nullptr);
// Rewrites a project file's GUIDs (components of the pages, links inside Connections or under the root, and the
// bindings of the Configuration) into `target`. False, with the message box, when the source cannot be read; false
// without one when the target could not be written.
[[nodiscard]] bool RemapProjectGuids(const QString& source, const QString& target, ProjectProgress* progress = nullptr);

}  // namespace tv
