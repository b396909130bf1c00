// Program start: a pulse while the project runs starts a program, watched until it ends, or opens a document. The
// program's end is told with a pulse of 1 and 0; stopping the project asks a running program to close.
//
// A program here is watched as a process, not through a window: it counts as running for as long as its process
// runs, so one without a window is not taken for ended, and neither the start nor the watch waits on the GUI thread.
// There is no main window to look for, to ping or to close, so a program that hangs is not detected and runs on; a
// stop asks it to end (SIGTERM) and waits for nothing.
#include "base/component.h"
#include "components/services/JOVCreateProcess/launch.h"
#include "platform/files/paths.h"
#include "platform/window/post.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace jov::services {
namespace {

// A program asked to close goes on without its watcher: it ends in its own time, or keeps running, and its
// process object goes once it has ended.
void LetGo(std::unique_ptr<QProcess> process) {
    QProcess* running = process.release();
    running->disconnect();
    if (running->state() == QProcess::NotRunning) {
        delete running;
        return;
    }
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

}  // namespace

class CJOVCreateProcessCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVCreateProcessCtrl>& m) {
        using C = CJOVCreateProcessCtrl;
        m.Property(1, "fileName", "Программа или документ для запуска", &C::GetFileName, &C::SetFileName);
        m.Property(2, "fileParametr", "Параметр командной строки программы", &C::GetParameter, &C::SetParameter);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) {
        fileName_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetParameter() const { return parameter_; }
    void SetParameter(QString v) {
        parameter_ = std::move(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kStart = 1, kEnded = 3 };
    static constexpr std::uint32_t kWatchTimer = 1;
    static constexpr tv::Clock::Ms kWatchPeriod = 1000;

    // The property manager's pin comes before the output, as stored links expect pin 3 there.
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Запуск программы по имени"));
        AddPin(Input(kStart, PinType::IN_BOOL, "Импульс", "Команда на запуск программы").Kind(kind::kInteger));
        AddPropertyManagerPin();
        AddPin(Output(kEnded, PinType::OUT_BOOL, "Импульс", "Программа завершила работу")
                   .Flags(true, false)
                   .Kind(kind::kInteger));
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        px.Exchange(QStringLiteral("Имя файла для запуска"), fileName_, QString());
        px.Exchange(QStringLiteral("Параметр к запускаемому файлу"), parameter_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kStart && in.AsInt() == 1 && RunFlag() && process_ == nullptr) StartProgram();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!run) CloseProgram();
    }

    void OnClose() override {
        CloseProgram();
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kWatchTimer) WatchProgram();
        CJovBasicOle::OnTimer(id);
    }

    void StartProgram() {
        const Launch launch = PlanLaunch(fileName_, parameter_);
        if (launch.way == Launch::Way::Document) {
            // Opened each time: nothing is watched.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(launch.document)))
                ReportFailure(QStringLiteral("не удалось открыть \"%1\"").arg(launch.document));
            return;
        }
        // What is plainly not to be run fails here; the system's own refusal comes later, without a wait for it.
        if (const QString missing = Unrunnable(launch.program); !missing.isEmpty()) {
            ReportFailure(QStringLiteral("не удалось запустить \"%1\": %2").arg(launch.program, missing));
            return;
        }
        auto process = std::make_unique<QProcess>();
        process->setProgram(launch.program);
        process->setArguments(launch.arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        // Its output goes where the program's own goes, so that a talkative program never waits on a full pipe.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // A refused start is handled once the signal is over, never from under the process object that sent it.
        QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) tv::PostTask(Handle(), [this] { OnStartFailed(); });
        });
        process_ = std::move(process);
        process_->start();
        SetTimer(kWatchTimer, kWatchPeriod);
    }

    // Why a program cannot be run at all: a name found neither as a file nor on the PATH, or a file that is not
    // executable; empty when it may be.
    static QString Unrunnable(const QString& program) {
        const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
        if (found.isEmpty() || !QFileInfo(found).isFile()) return QStringLiteral("программа не найдена");
        if (!QFileInfo(found).isExecutable()) return QStringLiteral("файл не исполняемый");
        return {};
    }

    // The system refused to run the program: recorded, and nothing is watched.
    void OnStartFailed() {
        if (process_ == nullptr || process_->error() != QProcess::FailedToStart) return;
        KillTimer(kWatchTimer);
        ReportFailure(
            QStringLiteral("не удалось запустить \"%1\": %2").arg(process_->program(), process_->errorString()));
        LetGo(std::move(process_));
    }

    // Once a second: a program whose process has ended is reported, without waiting for it; one whose start the
    // system refused is recorded instead.
    void WatchProgram() {
        if (process_ == nullptr) return KillTimer(kWatchTimer);
        if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(0)) return;
        if (process_->error() == QProcess::FailedToStart) return OnStartFailed();
        KillTimer(kWatchTimer);
        process_.reset();
        SendValue(kEnded, HelpString(), 1, kind::kInteger);
        SendValue(kEnded, HelpString(), 0, kind::kInteger);
    }

    // The program is asked to close, as its window's close box would, and is no longer watched; nothing waits for
    // it and no pulse goes out.
    void CloseProgram() {
        if (process_ == nullptr) return;
        KillTimer(kWatchTimer);
        process_->terminate();
        LetGo(std::move(process_));
    }

    QString fileName_;
    QString parameter_;
    std::unique_ptr<QProcess> process_;  // the watched program; none while idle
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVCreateProcessCtrl,
              {.progId = "JOV.JOVCreateProcessCtrl.1",
               .name = "Запуск программы по имени",
               .group = jov::Group::Service,
               .icon = "▶",
               .help = "Запускает программу или открывает документ по импульсу "
                       "и сообщает импульсом о завершении программы. Программа "
                       "отслеживается как процесс, а не по её окну: главное окно "
                       "не ищется и не опрашивается, поэтому зависшая программа "
                       "не обнаруживается и не завершается; при остановке проекта "
                       "программе посылается запрос на завершение без ожидания",
               .classId = "{C8186160-E9F9-4751-BE50-F9395012117E}"})
