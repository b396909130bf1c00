// Sound alarm: while the project runs, the value 1 plays a wave file and any other value stops the sound. A new
// command cuts off the sound still playing; a file that cannot be played is recorded and the default sound plays.
#include "base/component.h"
#include "components/services/JovSound/wave_sound.h"
#include "platform/files/paths.h"
#include "platform/window/work_queue.h"

#include <QFile>

namespace jov::services {

class CJovSoundCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovSoundCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Звуковой файл WAV", &CJovSoundCtrl::GetFileName, &CJovSoundCtrl::SetFileName);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1 };
    // Larger files are no alarm sound; reading them whole would only fill the memory.
    static constexpr qint64 kMaxFileBytes = 256LL << 20;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Звуковая сигнализация"));
        AddPin(Input(kPulse, PinType::IN_BOOL, "Импульс", "Команда на сигнализацию").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000)
            px.Exchange(QStringLiteral("Имя файла"), fileName_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && RunFlag()) {
            ++command_;
            player_.Stop();
            if (in.bits == 1) Play(tv::MakeFullPath(fileName_));
        }
        CJovBasicOle::RefreshData(in);
    }

    // The file is read on the queue; the sound plays on the window's thread unless a later command came first.
    void Play(const QString& path) {
        const std::uint64_t command = command_;
        reads_.Post(
            Handle(),
            [path](std::stop_token) {
                QFile file(path);
                if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                    return WaveParse{std::nullopt, QStringLiteral("нет файла")};
                if (file.size() > kMaxFileBytes) return WaveParse{std::nullopt, QStringLiteral("файл слишком велик")};
                return ParseWave(file.readAll());
            },
            [this, path, command](WaveParse parse) {
                if (command != command_) return;
                if (!parse.sound) {
                    ReportFailure(QStringLiteral("не удалось воспроизвести \"%1\": %2").arg(path, parse.failure));
                    parse.sound = DefaultSound();
                }
                player_.Stop();  // one sound at a time
                player_.Play(*parse.sound);
            });
    }

    void OnClose() override {
        reads_.Stop();
        player_.Stop();
        CJovBasicOle::OnClose();
    }

    QString fileName_;
    std::uint64_t command_ = 0;  // the latest command; a read for an earlier one plays nothing
    tv::SoundPlayer player_;
    tv::WorkQueue reads_;  // last: joined before what its results touch
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJovSoundCtrl,
              {.progId = "JOV.Sound.1",
               .name = "Звуковая сигнализация",
               .group = jov::Group::Service,
               .icon = "♪",
               .help = "Во время работы проекта по значению 1 воспроизводит звуковой файл WAV, по другому значению "
                       "останавливает звук",
               .classId = "{DD7CF219-AB0D-40BC-B563-A423DCA56651}"})
