// A program that saves a large project over and over through the program's save, for a test that kills it part way.
//   talvane_files_save_child PATH PAIRS FIRST [--once]
// makes PAIRS constants, each linked to a sum, prints "ready", then saves version FIRST, FIRST + 1, ... to PATH
// (the version is the first page's name, "v" and the number) and prints "saved N MS" after each save that succeeded.
// With --once it saves FIRST alone and ends.
#include "tests/files/project_maker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PATH PAIRS FIRST [--once]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int pairs = std::atoi(argv[2]);
    const long first = std::atol(argv[3]);
    const bool once = argc > 4 && std::strcmp(argv[4], "--once") == 0;

    files::ProjectMaker maker;
    const int page = maker.AddPage(QStringLiteral("v"));
    for (int i = 0; i < pairs; ++i) {
        const int constant = maker.Drop(QStringLiteral("JOV.Const.1"), page, {40 + i % 50 * 80, 40 + i / 50 * 160});
        const int sum = maker.Drop(QStringLiteral("JOV.Sum.1"), page, {40 + i % 50 * 80, 120 + i / 50 * 160});
        if (constant < 0 || sum < 0 || !maker.Link(constant, 1, sum, 1)) {
            std::fprintf(stderr, "the project could not be made\n");
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (long version = first;; ++version) {
        maker.Model().Pages()[0].name = QStringLiteral("v%1").arg(version);
        QElapsedTimer timer;
        timer.start();
        if (!maker.Save(path)) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        std::printf("saved %ld %lld\n", version, static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
        if (once) return 0;
    }
}
