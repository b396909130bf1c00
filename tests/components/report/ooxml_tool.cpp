// Fills a .docx or .xlsx template with the report's own writers, for checks by independent readers:
//   ooxml_tool docx|xlsx IN OUT [--image PATH] [NAME=VALUE]...
// A docx gets the first occurrence of each "&NAME/&" placeholder, an xlsx every one, its picture replaced (when
// given) and its numeric strings converted; values are plain texts, escaped by the writer. Prints "written" or the
// writer's failure; exits 0 when the report was written.
#include "components/report/common/office_reports.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const bool xlsx = std::strcmp(argv[1], "xlsx") == 0;
    jov::report::OfficeReportJob job;
    job.templatePath = QString::fromLocal8Bit(argv[2]);
    job.outputPath = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--image" && i + 1 < argc) {
            job.picturePath = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        if (eq > 0) job.values.push_back({arg.left(eq), arg.mid(eq + 1)});
    }
    const QString error = xlsx ? jov::report::WriteXlsxReport(job) : jov::report::WriteDocxReport(job);
    std::printf("%s\n", error.isEmpty() ? "written" : error.toUtf8().constData());
    return error.isEmpty() ? 0 : 1;
}
