// Fills an .xls workbook with the report's own fill, for checks by independent readers:
//   xls_tool [--stream] IN OUT [NAME=VALUE]...
// IN is a compound file, or with --stream a bare "Workbook" stream. Every "&NAME/&" placeholder in a text cell of
// every sheet is filled; a cell whose text changes is stored back as wide text, the others stay as they were. OUT
// is written as a compound file. Prints "load 1" or "load 0" with the reason; exits 0 when loaded and saved.
#include "components/report/common/xls_reports.h"
#include "platform/office/xls_document.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    int arg = 1;
    const bool bare = argc > 1 && std::strcmp(argv[1], "--stream") == 0;
    if (bare) ++arg;
    if (argc - arg < 2) return 2;
    const QString in = QString::fromLocal8Bit(argv[arg]), out = QString::fromLocal8Bit(argv[arg + 1]);
    std::vector<jov::report::NamedValue> store;
    for (int i = arg + 2; i < argc; ++i) {
        const QString pair = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0) store.push_back({pair.left(eq), pair.mid(eq + 1)});
    }
    jov::report::XlsDocument doc;
    QString error;
    bool loaded = false;
    if (bare) {
        QFile file(in);
        loaded = file.open(QIODevice::ReadOnly) && doc.Read(file.readAll(), &error);
    } else {
        loaded = doc.Load(in, &error);
    }
    std::printf("load %d %s\n", loaded ? 1 : 0, error.toUtf8().constData());
    if (!loaded) return 1;
    if (!jov::report::FillXlsDocument(doc, store, false)) return 1;
    const bool saved = doc.SaveAs(out, &error);
    std::printf("save %d %s\n", saved ? 1 : 0, error.toUtf8().constData());
    return saved ? 0 : 1;
}
