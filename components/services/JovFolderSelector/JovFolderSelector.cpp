// Folder selector: the operator or the designer picks a folder in the folder dialog, and the folder goes out as a
// text ending in a separator.
#include "components/services/common/path_selector.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

namespace jov::services {

class CJovFolderSelectorCtrl final : public CJovPathSelectorCtrl {
public:
    static void Describe(tv::Members<CJovFolderSelectorCtrl>& m) {
        m.Property(1, "FolderName", "Выбранная директория", &CJovFolderSelectorCtrl::GetPath,
                   &CJovFolderSelectorCtrl::SetPath);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovFolderSelectorCtrl() : CJovPathSelectorCtrl(kNames) {}

private:
    static constexpr Names kNames{"Выбор каталога", "Путь", "Имя директории", "Отправить имя директории"};

    // Stored projects keep the path from version 1.1 on, with the drive root as its default.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangePath(px, 0x30000, 0x10000, false, QStringLiteral("C:\\"));
    }

    // A cancelled dialog leaves the start folder, the stored path made full, which is stored and sent as well.
    void SelectPath() override {
        const QString start = tv::MakeFullPath(path_);
        const std::optional<QString> chosen =
            tv::Questions::Current().ChooseFolder(0, QStringLiteral("Выбор директории..."), start);
        if (chosen && !chosen->isEmpty()) {
            path_ = *chosen;
            if (!path_.endsWith(u'/')) path_ += u'/';
        } else {
            path_ = start;
        }
        SetModifiedFlag();
        SendPath();
    }
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJovFolderSelectorCtrl, {.progId = "JOV.FolderSelector.1",
                                                      .name = "Выбор каталога",
                                                      .group = jov::Group::Service,
                                                      .icon = "🗀",
                                                      .help = "Выбор папки в диалоге и передача её пути",
                                                      .classId = "{E3EEF307-7E92-42C3-B06A-A66AED0025DC}"})
