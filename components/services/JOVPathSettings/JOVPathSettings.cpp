// Suite paths: the suite's eight folders, asked of its path control by key and sent as texts on eight outputs at
// every change of run mode and on every nonzero pulse, so that file components can build their paths from them.
#include "base/component.h"
#include "suite/clients/jov_path.h"

#include <array>

namespace jov::services {

class CJOVPathSettingsCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVPathSettingsCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    enum Pin { kPulse = 1, kFirstFolder = 2 };
    static constexpr int kPathControlId = 1001;

    struct Folder {
        const char* key;
        const char* shortName;
        const char* description;
    };
    // In the order of the output pins.
    static constexpr std::array<Folder, 8> kFolders{{
        {"InstallLocation", "Morvik", "Корневая директория Morvik"},
        {"DirConfig", "Config", "Текущий список устройств"},
        {"DirSignal", "Signals", "Сигналы"},
        {"DirResult", "Result", "Результаты обработки"},
        {"DirCorrect", "Correct", "Пользовательские поправки"},
        {"DirHelp", "Help", "Файлы справки"},
        {"Dirscada", "Talvane", "Директория Talvane"},
        {"Dirscadahelp", "Talvane", "Справка Talvane"},
    }};

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Пути Morvik"));
        // The label of every folder sent is empty.
        SetsHelpString(QString());
        AddPin(Input(kPulse, PinType::IN_BOOL, "Импульс", "Импульс на чтение путей Morvik").Kind(kind::kInteger));
        for (std::size_t k = 1; k <= kFolders.size(); ++k) {
            const Folder& folder = kFolders[k - 1];
            AddPin(Output(kFirstFolder + static_cast<std::int32_t>(k) - 1, PinType::OUT_STRING, folder.shortName,
                          folder.description)
                       .At(1.0f, static_cast<float>(k) / 9)
                       .Kind(kind::kText));
        }
        AddPropertyManagerPin();
        // Without the path control every folder is an empty text.
        paths_.Create(this, this, kPathControlId);
    }

    void OnClose() override {
        paths_.Destroy();
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        ReadSuitePaths();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.AsInt() != 0) ReadSuitePaths();
        CJovBasicOle::RefreshData(in);
    }

    // Every folder is sent, changed or not.
    void ReadSuitePaths() {
        for (std::size_t i = 0; i < kFolders.size(); ++i)
            folders_[i] = paths_.GetPath(QString::fromUtf8(kFolders[i].key));
        for (std::size_t i = 0; i < kFolders.size(); ++i) {
            const tv::TypedValue record = tv::TypedValue::FromText(folders_[i]);
            SendTypedValue(kFirstFolder + static_cast<std::int32_t>(i), HelpString(), &record);
        }
    }

    std::array<QString, kFolders.size()> folders_;
    tv::CDJovPath paths_;
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVPathSettingsCtrl, {.progId = "JOV.PathSettings.1",
                                                    .name = "Пути Morvik",
                                                    .group = jov::Group::Service,
                                                    .icon = "📁",
                                                    .help = "Передаёт папки комплекса в виде текстов",
                                                    .classId = "{25B550FA-7CE3-41BC-90FF-93D0D316D9BF}"})
