// Fills a .docx or .xlsx package as the report does, for checks by independent readers:
//   ooxml_tool docx|xlsx IN OUT [--image PATH] [NAME=VALUE]...
// A docx gets the first occurrence of each "&NAME/&" placeholder, an xlsx every one; an xlsx then has its picture
// replaced (when given) and its numeric strings converted. Exits 0 when the package opened and saved.
#include "platform/office/office_document.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const bool xlsx = std::strcmp(argv[1], "xlsx") == 0;
    std::unique_ptr<jov::report::COfficeBase> doc;
    if (xlsx)
        doc = std::make_unique<jov::report::CExcelXlsx>();
    else
        doc = std::make_unique<jov::report::CWordDocx>();
    const int opened = doc->Open(QString::fromLocal8Bit(argv[2]));
    std::printf("open %d\n", opened);
    if (opened != 0) return 1;
    QString image;
    for (int i = 4; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--image" && i + 1 < argc) {
            image = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        if (eq <= 0) continue;
        const QString placeholder = QStringLiteral("&amp;") + arg.left(eq) + QStringLiteral("/&amp;");
        const QString value = arg.mid(eq + 1);
        if (!xlsx) {
            doc->Replace(placeholder, value);
            continue;
        }
        for (int from = 0; (from = doc->Replace(placeholder, value, from)) >= 0;) {
        }
    }
    if (xlsx) {
        auto* book = static_cast<jov::report::CExcelXlsx*>(doc.get());
        if (!image.isEmpty()) std::printf("image %d\n", book->ReplaceImage(image));
        book->ConvertNumericStrings();
    }
    const int saved = doc->SaveAs(QString::fromLocal8Bit(argv[3]));
    std::printf("save %d\n", saved);
    return saved == 0 ? 0 : 1;
}
