// Loads a package, applies edits from the command line and saves it, for checks by an independent ZIP reader:
//   zip_tool IN OUT [PART=TEXT | PART>NEWNAME]...
// Prints "load N" and "save N" with the answers of Load and Save; exits 0 when both are 0.
#include "platform/office/zip_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    jov::report::CZipFile zip;
    zip.SetFileName(QString::fromLocal8Bit(argv[1]));
    const int loaded = zip.Load();
    std::printf("load %d\n", loaded);
    if (loaded != 0) return 1;
    for (int i = 3; i < argc; ++i) {
        const QByteArray edit(argv[i]);
        if (const qsizetype eq = edit.indexOf('='); eq > 0) {
            if (!zip.SetData(edit.left(eq), edit.mid(eq + 1))) return 3;
        } else if (const qsizetype gt = edit.indexOf('>'); gt > 0) {
            if (!zip.Rename(edit.left(gt), edit.mid(gt + 1))) return 3;
        }
    }
    zip.SetFileName(QString::fromLocal8Bit(argv[2]));
    const int saved = zip.Save();
    std::printf("save %d\n", saved);
    return saved == 0 ? 0 : 1;
}
