// File selector: the operator or the designer picks an existing file in the open-file dialog, and its full path
// goes out as a text.
#include "components/services/common/path_selector.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

namespace jov::services {

// Adds the open-file dialog to the shared path selector and gives the base class this selector's
// names and storage settings. `SelectPath` starts the dialog from the stored path, and an accepted
// answer replaces `path_`, marks the component as modified and is sent. The property accessors and
// the sending itself are inherited.
class CJovFileSelectorCtrl final : public CJovPathSelectorCtrl {
public:
    static void Describe(tv::Members<CJovFileSelectorCtrl>& m) {
        m.Property(1, "FileName", "Выбранный файл", &CJovFileSelectorCtrl::GetPath, &CJovFileSelectorCtrl::SetPath);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovFileSelectorCtrl() : CJovPathSelectorCtrl(kNames) {}

private:
    static constexpr Names kNames{"Выбор файла", "Файл", "Имя файла", "Отправить имя файла"};

    void DoPropExchange(tv::PropExchange& px) override { ExchangePath(px, 0x10000, 0x10000, true, QString()); }

    // A cancelled dialog changes and sends nothing.
    void SelectPath() override {
        tv::FileQuestion question;
        question.title = QStringLiteral("Открыть");
        // Only the dialog gets the full form of the path; `path_` keeps its stored form unless a
        // file is chosen.
        question.fileName = tv::MakeFullPath(path_);
        question.filter = QStringLiteral("Файл (*)");
        const std::optional<QString> chosen = tv::Questions::Current().OpenFile(Handle(), question);
        // An empty answer counts as a cancelled one, so it cannot wipe the stored path.
        if (!chosen || chosen->isEmpty()) return;
        // Assigned before `SendPath`, which takes no argument and so relies on the member.
        path_ = *chosen;
        SetModifiedFlag();
        SendPath();
    }
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJovFileSelectorCtrl, {.progId = "JOV.FileSelector.1",
                                                    .name = "Выбор файла",
                                                    .group = jov::Group::Service,
                                                    .icon = "🗎",
                                                    .help = "Выбор файла в диалоге и передача его пути",
                                                    .classId = "{C09F222A-3BEE-49D5-8F9C-9BE2C874F6BF}"})
