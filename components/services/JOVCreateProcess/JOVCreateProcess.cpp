// Program start: a pulse while the project runs starts a program, watched until it ends, or opens a document. The
// program's end is told with a pulse of 1 and 0; stopping the project asks a running program to close.
//
// The program's main window is looked for on the desktop by the program's process, for ten seconds after the start,
// and is then asked once a second whether it still answers; a window that lets a second go by without an answer is
// that of a hung program, which is ended. A program whose window has gone, or whose process has ended, is reported
// as ended; one that showed no window is watched by its process alone. Nothing of this waits on the GUI thread: the
// search, the answers and the wait for a program asked to close are looked at on the component's timers.
#include "base/component.h"
#include "components/services/JOVCreateProcess/desktop_windows.h"
#include "components/services/JOVCreateProcess/launch.h"
#include "platform/files/paths.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>

#include <memory>
#include <optional>
#include <vector>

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
    // The watch's look once a second; the search for the main window and the wait at a close, both more often.
    static constexpr std::uint32_t kWatchTimer = 1;
    static constexpr std::uint32_t kLookTimer = 2;
    static constexpr std::uint32_t kOpenerTimer = 3;
    static constexpr tv::Clock::Ms kWatchPeriod = 1000;
    static constexpr tv::Clock::Ms kLookPeriod = 100;
    static constexpr tv::Clock::Ms kSearchTime = 10000;
    static constexpr tv::Clock::Ms kCloseTime = 10000;
    // The desktop's opener of documents, found on the program search path, as it is the desktop's and not the
    // project's; of what it says, the end is kept.
    static constexpr const char* kOpener = "xdg-open";
    static constexpr qsizetype kOpenerWords = 4096;

    enum class Phase { Idle, Searching, Watching, Closing };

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
        if (!run && phase_ != Phase::Closing) CloseProgram();
    }

    // The component goes: a program asked to close is left to end in its own time.
    void OnClose() override {
        if (phase_ != Phase::Closing) CloseProgram();
        Release();
        KillTimer(kOpenerTimer);
        for (Opening& o : openers_)
            LetGo(std::move(o.process));
        openers_.clear();
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kWatchTimer) WatchProgram();
        if (id == kLookTimer) phase_ == Phase::Closing ? WaitForClose() : SearchWindow();
        if (id == kOpenerTimer) LookAtOpeners();
        CJovBasicOle::OnTimer(id);
    }

    void StartProgram() {
        const Launch launch = PlanLaunch(fileName_, parameter_);
        if (launch.way == Launch::Way::Document) return OpenDocument(launch.document);
        // What is plainly not to be run fails here; the system's own refusal comes later, without a wait for it.
        if (const QString missing = Unrunnable(launch.program); !missing.isEmpty()) {
            ReportFailure(QStringLiteral("не удалось запустить \"%1\": %2").arg(launch.program, missing));
            return;
        }
        auto process = std::make_unique<QProcess>();
        process->setProgram(launch.program);
        process->setArguments(launch.arguments);
        // The host's current folder is the project's, where the program's name was looked up too.
        process->setWorkingDirectory(tv::CurrentFolder());
        // The program reads and writes nothing of the host's.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // A refused start is handled once the signal is over, never from under the process object that sent it.
        QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) tv::PostTask(Handle(), [this] { OnStartFailed(); });
        });
        process_ = std::move(process);
        process_->start();
        desktop_ = DesktopWindows::Connect();
        window_.reset();
        phase_ = Phase::Searching;
        since_ = tv::Clock::Now();
        SetTimer(kLookTimer, kLookPeriod);
    }

    // The desktop's opener picks the program for the document's type; the document is opened at each pulse and not
    // watched. The opener's exit code tells whether it found one, and is looked at on the opener's timer.
    void OpenDocument(const QString& path) {
        auto opener = std::make_unique<QProcess>();
        opener->setProgram(QString::fromLatin1(kOpener));
        opener->setArguments({path});
        opener->setWorkingDirectory(tv::CurrentFolder());
        opener->setStandardInputFile(QProcess::nullDevice());
        // What the opener says goes nowhere but into the record of its failure.
        opener->setProcessChannelMode(QProcess::MergedChannels);
        opener->start();
        openers_.push_back({std::move(opener), path, {}});
        SetTimer(kOpenerTimer, kLookPeriod);
    }

    // Each opener that has ended is done with; one that could not start, or ended with another code than 0, is
    // recorded with the last line it said.
    void LookAtOpeners() {
        std::erase_if(openers_, [this](Opening& o) {
            QProcess& opener = *o.process;
            // A start that the system refused shows only once the opener has been looked at.
            if (opener.state() != QProcess::NotRunning) opener.waitForFinished(0);
            const bool ended = opener.state() == QProcess::NotRunning;
            o.said.append(opener.readAll());
            if (o.said.size() > kOpenerWords) o.said.remove(0, o.said.size() - kOpenerWords);
            if (!ended) return false;
            const QString name = QString::fromLatin1(kOpener);
            if (opener.error() == QProcess::FailedToStart)
                ReportFailure(QStringLiteral("не удалось открыть \"%1\": нет программы %2, которая открывает документы")
                                  .arg(o.path, name));
            else if (opener.exitStatus() == QProcess::CrashExit)
                ReportFailure(QStringLiteral("не удалось открыть \"%1\": %2 завершилась аварийно").arg(o.path, name));
            else if (opener.exitCode() != 0)
                ReportFailure(QStringLiteral("не удалось открыть \"%1\": %2 ответила кодом %3%4")
                                  .arg(o.path, name, QString::number(opener.exitCode()), LastLine(o.said)));
            return true;
        });
        if (openers_.empty()) KillTimer(kOpenerTimer);
    }

    // ": " and the last line that was said, or nothing.
    static QString LastLine(const QByteArray& said) {
        const QString last = QString::fromLocal8Bit(said.trimmed().split('\n').last()).trimmed();
        return last.isEmpty() ? QString() : QStringLiteral(": ") + last;
    }

    // Why a program cannot be run at all: no such file, or one that is not executable; empty when it may be.
    static QString Unrunnable(const QString& program) {
        const QFileInfo file(program);
        if (program.isEmpty() || !file.isFile()) return QStringLiteral("программа не найдена");
        if (!file.isExecutable()) return QStringLiteral("файл не исполняемый");
        return {};
    }

    // The system refused to run the program: recorded, and nothing is watched.
    void OnStartFailed() {
        if (process_ == nullptr || process_->error() != QProcess::FailedToStart) return;
        ReportFailure(
            QStringLiteral("не удалось запустить \"%1\": %2").arg(process_->program(), process_->errorString()));
        Release();
    }

    bool ProcessEnded() const { return process_->state() == QProcess::NotRunning || process_->waitForFinished(0); }

    // Until the program's main window shows, for at most ten seconds; then the watch begins, window or not. A program
    // that has ended meanwhile is reported at once.
    void SearchWindow() {
        if (process_ == nullptr) return KillTimer(kLookTimer);
        const bool ended = ProcessEnded();
        if (!ended && desktop_ != nullptr) window_ = desktop_->MainWindowOf(static_cast<pid_t>(process_->processId()));
        if (!ended && !window_ && tv::Clock::Now() - since_ < kSearchTime) return;
        KillTimer(kLookTimer);
        phase_ = Phase::Watching;
        pinged_ = false;
        SetTimer(kWatchTimer, kWatchPeriod);
        if (ended) WatchProgram();
    }

    // Once a second: a program whose process has ended or whose window has gone is reported; one whose window has
    // not answered the ping of a second ago is reported and ended; the window that answers is asked again.
    void WatchProgram() {
        if (process_ == nullptr) return KillTimer(kWatchTimer);
        if (ProcessEnded()) {
            if (process_->error() == QProcess::FailedToStart) return OnStartFailed();
            return Ended(false);
        }
        if (!window_) return;
        if (!desktop_->Exists(*window_)) return Ended(false);
        if (pinged_ && !desktop_->Answered(*window_)) return Ended(true);
        pinged_ = desktop_->Ping(*window_);
    }

    // The pulses go while the program is still watched, so that a pulse they bring back starts nothing; what they
    // set off may have let the program go already.
    void Ended(bool hung) {
        SendValue(kEnded, HelpString(), 1, kind::kInteger);
        SendValue(kEnded, HelpString(), 0, kind::kInteger);
        if (hung && process_ != nullptr) process_->kill();
        Release();
    }

    // The program is asked to close, through its window's close request where it has one, and is waited for up to
    // ten seconds; then it is no longer watched, ended or not, and no pulse goes out.
    void CloseProgram() {
        if (process_ == nullptr) return;
        KillTimer(kWatchTimer);
        KillTimer(kLookTimer);
        if (!(window_ && desktop_->Close(*window_))) process_->terminate();
        phase_ = Phase::Closing;
        since_ = tv::Clock::Now();
        SetTimer(kLookTimer, kLookPeriod);
    }

    void WaitForClose() {
        if (process_ != nullptr && !ProcessEnded() && tv::Clock::Now() - since_ < kCloseTime) return;
        Release();
    }

    // Nothing is watched any more; a program still running goes on without its watcher.
    void Release() {
        KillTimer(kWatchTimer);
        KillTimer(kLookTimer);
        if (process_ != nullptr) LetGo(std::move(process_));
        desktop_.reset();
        window_.reset();
        phase_ = Phase::Idle;
    }

    QString fileName_;
    QString parameter_;
    std::unique_ptr<QProcess> process_;  // the watched program; none while idle
    // The desktop's openers of documents, each until it has ended, with the document and the end of what it said.
    struct Opening {
        std::unique_ptr<QProcess> process;
        QString path;
        QByteArray said;
    };
    std::vector<Opening> openers_;
    std::unique_ptr<DesktopWindows> desktop_;
    std::optional<DesktopWindows::Window> window_;  // its main window, once found
    Phase phase_ = Phase::Idle;
    tv::Clock::Ms since_ = 0;  // when the search or the wait for the close began
    bool pinged_ = false;      // the window has been sent a ping that it has yet to answer
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVCreateProcessCtrl,
              {.progId = "JOV.JOVCreateProcessCtrl.1",
               .name = "Запуск программы по имени",
               .group = jov::Group::Service,
               .icon = "▶",
               .help = "Запускает программу или открывает документ по импульсу "
                       "и сообщает импульсом о завершении программы. Программой "
                       "считается имя с \".exe\" и исполняемый файл (программа системы "
                       "или сценарий, начинающийся с «#!»), указанные с "
                       "папкой или лежащие в текущей папке; остальное открывается "
                       "программой рабочего стола (xdg-open), а её отказ записывается в "
                       "журнал событий. Зависшая программа (её окно "
                       "не отвечает дольше секунды) завершается; при остановке "
                       "проекта программу просят закрыться и ждут до 10 секунд",
               .classId = "{C8186160-E9F9-4751-BE50-F9395012117E}"})
