// A project holding every catalogued component, each with its operator twin where it has one, is saved, opened in a
// fresh model and saved again: the two files hold the same bytes but for what each run or save draws anew.
#include "tests/host/file/file_fixture.h"
#include "tests/support/catalogue.h"

#include "platform/window/post.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace tv {
namespace {

// A save from the editor draws the project's identity anew, and a component whose exchange keeps its base settings
// keeps the numbers of its windows there, which every run gives anew.
QString WithoutRunIdentity(const QByteArray& bytes) {
    static const QRegularExpression guid(QStringLiteral("ProjectGUID=\"[^\"]*\""));
    static const QRegularExpression handles(
        QStringLiteral("(Name=\"(?:Идентификатор|Идент\\.2)\" Type=\"3\" Value=)\"\\d+\""));
    return QString::fromUtf8(bytes)
        .replace(guid, QStringLiteral("ProjectGUID=\"\""))
        .replace(handles, QStringLiteral("\\1\"\""));
}

// Besides the identity of the run, loading makes each page's operator instances first, so a reopened project lists a
// page's components in another order; and the reader turns every "." of a caption into "_", as stored projects
// expect. All are set aside for the comparison.
QByteArray Normalised(const QByteArray& bytes) {
    static const QRegularExpression caption(QStringLiteral(" Caption=\"([^\"]*)\""));
    const QString text = WithoutRunIdentity(bytes);
    QString read;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : caption.globalMatch(text)) {
        read += text.mid(at, m.capturedStart(1) - at) + m.captured(1).replace(u'.', u'_');
        at = m.capturedEnd(1);
    }
    read += text.mid(at);
    // A component's element with the lines of its children is one item of the order.
    QList<QByteArray> items;
    bool open = false;
    for (const QByteArray& line : read.toUtf8().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (open)
            items.back() += '\n' + line;
        else
            items.push_back(line);
        if (trimmed.startsWith("<Component ")) open = !trimmed.endsWith("/>");
        if (trimmed == "</Component>") open = false;
    }
    const auto isComponent = [](const QByteArray& item) { return item.trimmed().startsWith("<Component "); };
    for (auto run = items.begin(); run != items.end();) {
        if (!isComponent(*run)) {
            ++run;
            continue;
        }
        const auto end = std::find_if_not(run, items.end(), isComponent);
        std::sort(run, end);
        run = end;
    }
    return items.join('\n');
}

// The first line in which two files differ, rather than two whole projects.
std::string FirstDifference(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> a = before.split('\n'), b = after.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return "line " + std::to_string(i + 1) + ":\n  before: " + a.value(i).left(400).toStdString() +
                   "\n  after:  " + b.value(i).left(400).toStdString();
    return {};
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EveryComponentProject : public FileTest {
protected:
    // Components with an appearance need the widget application, which the file tests alone do not make.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "talvane-sweep";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
        FileTest::SetUpTestSuite();
    }
    void SetUp() override {
        FileTest::SetUp();
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        FileTest::TearDown();
        QDir::setCurrent(previousFolder_);
    }
    QString previousFolder_;
};

TEST_F(EveryComponentProject, IsSavedOpenedAndSavedAgainWithTheSameContent) {
    const auto& catalogue = rig::Catalogue();
    ASSERT_FALSE(catalogue.empty());
    // A page for each twenty components, laid out in a grid, so that pages and places are part of the content.
    constexpr int kPerPage = 20;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const int page = static_cast<int>(i / kPerPage);
        if (page >= static_cast<int>(model.Pages().size()))
            pages->CreatePageFrame(QStringLiteral("Страница %1").arg(page + 1));
        const int slot = static_cast<int>(i % kPerPage);
        const Dropped dropped = Drop(catalogue[i].progId.toUtf8().constData(), page, catalogue[i].inOperate,
                                     20 + 220 * (slot % 5), 20 + 160 * (slot / 5));
        EXPECT_GE(dropped.scheme, 0) << catalogue[i].progId.toStdString();
    }
    DeliverPostedMessages();

    const QString first = PathOf(QStringLiteral("first.tpx"));
    ASSERT_TRUE(Save(first));
    const LoadOutcome outcome = Open(first);
    ASSERT_TRUE(outcome.loaded);
    for (const ProjectMessage& m : outcome.messages)
        ADD_FAILURE() << "opening: " << m.text.toStdString();
    ASSERT_EQ(loaded.ComponentCount(), model.ComponentCount());

    const QString second = PathOf(QStringLiteral("second.tpx"));
    ProjectMessages messages;
    ASSERT_TRUE(SaveProject(loaded, *loadedPages, second, {}, messages));
    EXPECT_TRUE(messages.empty());
    const QByteArray before = Read(first), after = Read(second);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(Normalised(before), Normalised(after)) << FirstDifference(Normalised(before), Normalised(after));

    // Opened and saved once more, the order stays as the first load made it.
    loadedPages->CloseAll();
    DeliverPostedMessages();
    ASSERT_TRUE(LoadProject(loaded, *loadedPages, second, {}).loaded);
    DeliverPostedMessages();
    const QString third = PathOf(QStringLiteral("third.tpx"));
    ASSERT_TRUE(SaveProject(loaded, *loadedPages, third, {}, messages));
    const QByteArray again = Read(third);
    EXPECT_EQ(WithoutRunIdentity(after), WithoutRunIdentity(again))
        << FirstDifference(WithoutRunIdentity(after).toUtf8(), WithoutRunIdentity(again).toUtf8());
}

}  // namespace
}  // namespace tv
