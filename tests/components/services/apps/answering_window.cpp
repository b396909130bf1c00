// A program with one titled window, started by the program start's tests. Once its window is shown it writes its
// process id into the file its first argument names; at SIGUSR1 it writes "frozen" into the second and its event
// loop never runs again, so that its window stops answering.
#include <QApplication>
#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

const char* frozenFile = nullptr;

void Freeze(int) {
    const int fd = open(frozenFile, O_WRONLY);
    if (fd >= 0) {
        (void)!write(fd, "frozen\n", 7);
        close(fd);
    }
    for (;;)
        pause();
}

class Window final : public QWidget {
public:
    explicit Window(QString told) : told_(std::move(told)) {}

protected:
    // Painted means shown on the screen.
    void paintEvent(QPaintEvent*) override {
        if (told_.isEmpty()) return;
        QFile file(told_);
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(getpid()) + '\n');
        told_.clear();
    }

private:
    QString told_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    frozenFile = argv[2];
    std::signal(SIGUSR1, Freeze);
    // The tests run their own processes without a screen; this one needs the real one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Window window{QString::fromLocal8Bit(argv[1])};
    window.setWindowTitle(QStringLiteral("Окно проверки"));
    window.resize(240, 120);
    window.show();
    return app.exec();
}
