// The program's own clipboard of components: copying writes the selected components (both instances of each) and
// the links among them to a file; pasting gives that file fresh GUIDs and creates its components on the current
// page, shifted so that repeated pastes do not land on each other, and links them again. The platform's clipboard
// is not used.
#pragma once

#include "host/file/project_pages.h"
#include "host/file/project_progress.h"
#include "host/project/project_file.h"

#include <QStringList>

namespace tv {

class ComponentClipboard {
public:
    // The offset of a paste that is not placed at a point, times the number of pastes so far.
    static constexpr int kPasteStep = 25;

    explicit ComponentClipboard(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }
    // A file is there to paste.
    bool HasContent() const;

    // Writes the components of the selection that have a window, each with its twin, and the links whose both
    // ends are copied. False when the file could not be written.
    [[nodiscard]] bool Copy(CCommon& model, ProjectMessages& messages) const;

    struct Paste {
        int x = 0, y = 0;
        bool atPoint = false;  // placed at (x, y) of the current view, else shifted by the paste count
        QStringList ignored;   // ProgIDs that are not loaded
        ProjectProgress* progress = nullptr;
    };
    // Creates the clipboard's components on the page and selects them in its views. Answers the first new record
    // index, or -1 when nothing could be read (the message box tells why; the project is unchanged).
    int PasteOn(CCommon& model, ProjectPageFrame* page, const Paste& paste, ProjectMessages& messages);
    // Pastes since the program started; every paste raises it, also one that fails.
    int PasteCount() const { return pasteCount_; }

    // Empties the selection and the views' saved selections, then selects the records from `first` on: those of
    // the page's current view directly, the others in the saved selection of the other view.
    static void SelectPasted(CCommon& model, ProjectPageFrame& page, int first);

private:
    QString path_;
    int pasteCount_ = 0;
};

}  // namespace tv
