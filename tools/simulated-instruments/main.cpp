// talvane-simulated-instruments: plays bench instruments on pseudo-terminals for a user or a test without them.
// Each instrument named on the command line (all of them by default) gets a COM number from 1 on; the program
// prints which device file stands for which COM number and, with --register, stores that in the user's settings.
// It runs until its standard input ends.
#include "components/instruments/common/serial_port.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: talvane-simulated-instruments [--register] [KIND[:FAULT[:MS]]]...\n"
                 "kinds: %s\nfaults: silent, late:MS, garbage, cut\n",
                 qPrintable(jov::simulated::ModelKinds().join(u", ")));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool store = args.removeAll(QStringLiteral("--register")) > 0;
    if (args.contains(QStringLiteral("--help"))) return Usage();
    if (args.isEmpty()) args = jov::simulated::ModelKinds();

    std::vector<std::unique_ptr<jov::simulated::PtyInstrument>> bench;
    QTextStream out(stdout);
    for (const QString& arg : args) {
        const QStringList parts = arg.split(u':');
        auto model = jov::simulated::MakeModel(parts[0]);
        if (!model) return Usage();
        const QString name = model->Name();
        const QString line = model->Line() ? jov::simulated::LineText(*model->Line()) : QStringLiteral("any line");
        auto instrument = std::make_unique<jov::simulated::PtyInstrument>(std::move(model));
        if (!instrument->Ok()) {
            std::fprintf(stderr, "cannot make a pseudo-terminal for %s\n", qPrintable(parts[0]));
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
        else if (!fault.isEmpty())
            return Usage();
        const int com = static_cast<int>(bench.size()) + 1;
        if (store && !SetSerialDevicePath(com, instrument->Device()))
            std::fprintf(stderr, "COM%d is not stored: the settings file cannot be written\n", com);
        out << "COM" << com << '\t' << instrument->Device() << '\t' << "simulated " << name << " (" << line << ')'
            << Qt::endl;
        bench.push_back(std::move(instrument));
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
