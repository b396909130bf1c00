// talvane-simulated-instruments: plays bench instruments on pseudo-terminals for a user or a test without them.
// Each instrument named on the command line (all of them by default) gets a COM number from 1 on; the program
// prints which device file stands for which COM number and, with --register, stores that in the user's settings.
// It runs until its standard input ends, or until it is interrupted or told to end; then the COM numbers it stored
// are given back what they held before, as its devices are gone, also when several such programs ran at once.
#include "components/instruments/common/serial_port.h"
#include "platform/files/settings.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <QCoreApplication>
#include <QTextStream>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: talvane-simulated-instruments [--register] [KIND[:FAULT[:MS]]]...\n"
                 "kinds: %s\nfaults: silent, late:MS, garbage, cut\n",
                 qPrintable(jov::simulated::ModelKinds().join(u", ")));
    return 2;
}

// The signals that end the program as the end of its input does: an interrupt, a quit from the terminal, a request
// to end, a hang-up, and the reader's own word that the input has ended. They are blocked in every thread and taken by
// the main one.
sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&set, number);
    return set;
}

// A COM number this program stored, and its device.
struct Registered {
    int com;
    QString device;
};

// Several of these programs may store the same COM number while they all run. Each one keeps in the settings what
// the number held when it stored its own device, under "Serial\Simulated\COM<n>", named by its process id. One that
// ends while the number names another's device hands what it found to the one that found its device, so that
// whichever order they end in, the last to end gives back what the first found.
tv::Settings Found(int com) {
    return tv::Settings(QStringLiteral("Serial\\Simulated\\COM%1").arg(com));
}

QString Self() {
    return QString::number(getpid());
}

// Stores this program's device for a COM number, and what the number held before; the records of programs that
// ended without giving theirs back are dropped.
bool Register(int com, const QString& device) {
    tv::Settings found = Found(com);
    for (const QString& name : found.Names())
        if (const pid_t pid = name.toInt(); pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) found.Remove(name);
    found.SetValue(Self(), StoredSerialDevice(com));
    return found.Sync() && SetSerialDevicePath(com, device);
}

// Each COM number that still names this program's device gets back what this program found; one that names another
// program's device leaves that program to give back what this one found.
void Unregister(const std::vector<Registered>& registered) {
    for (const Registered& r : registered) {
        tv::Settings found = Found(r.com);
        const QString before = found.Text(Self());
        bool written = true;
        if (StoredSerialDevice(r.com) == r.device) {
            written = SetSerialDevicePath(r.com, before);
        } else {
            for (const QString& name : found.Names())
                if (name != Self() && found.Text(name) == r.device) found.SetValue(name, before);
        }
        found.Remove(Self());
        if (!found.Sync() || !written)
            std::fprintf(stderr, "COM%d is not given back: the settings file cannot be written\n", r.com);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool store = args.removeAll(QStringLiteral("--register")) > 0;
    if (args.contains(QStringLiteral("--help"))) return Usage();
    if (args.isEmpty()) args = jov::simulated::ModelKinds();

    // Before any thread starts, so that every thread inherits the mask.
    const sigset_t ending = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::vector<std::unique_ptr<jov::simulated::PtyInstrument>> bench;
    std::vector<Registered> registered;
    QTextStream out(stdout);
    for (const QString& arg : args) {
        const QStringList parts = arg.split(u':');
        auto model = jov::simulated::MakeModel(parts[0]);
        if (!model) {
            Unregister(registered);
            return Usage();
        }
        const QString name = model->Name();
        const QString line = model->Line() ? jov::simulated::LineText(*model->Line()) : QStringLiteral("any line");
        auto instrument = std::make_unique<jov::simulated::PtyInstrument>(std::move(model));
        if (!instrument->Ok()) {
            std::fprintf(stderr, "cannot make a pseudo-terminal for %s\n", qPrintable(parts[0]));
            Unregister(registered);
            return 1;
        }
        const QString fault = parts.value(1);
        using jov::simulated::Fault;
        if (fault == u"silent")
            instrument->SetFault(Fault::Silent);
        else if (fault == u"late")
            instrument->SetFault(Fault::Late, parts.value(2, QStringLiteral("1000")).toInt());
        else if (fault == u"garbage")
            instrument->SetFault(Fault::Garbage);
        else if (fault == u"cut")
            instrument->SetFault(Fault::CutHalf);
        else if (!fault.isEmpty()) {
            Unregister(registered);
            return Usage();
        }
        const int com = static_cast<int>(bench.size()) + 1;
        if (store) {
            if (Register(com, instrument->Device()))
                registered.push_back({com, instrument->Device()});
            else
                std::fprintf(stderr, "COM%d is not stored: the settings file cannot be written\n", com);
        }
        out << "COM" << com << '\t' << instrument->Device() << '\t' << "simulated " << name << " (" << line << ')'
            << Qt::endl;
        bench.push_back(std::move(instrument));
    }
    std::thread([] {
        for (std::string line; std::getline(std::cin, line);) {
        }
        kill(getpid(), SIGUSR1);
    }).detach();
    int taken = 0;
    sigwait(&ending, &taken);
    Unregister(registered);
    return 0;
}
