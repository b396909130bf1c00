/*
 * Builds a project in `model` and reopens it in `loaded`, each with its own headless pages, so a
 * test can compare the two sides. Components and links go in through Drop and Link, Save writes
 * `model` to a file, and Open or OpenBytes fills `loaded` from one. The question handler is
 * installed for the length of each test and must outlast the pages and their posted messages.
 */
#include "tests/host/file/file_fixture.h"

#include "host/file/stored_links.h"
#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QCoreApplication>

namespace tv {

void FileTest::SetUpTestSuite() {
    // One application object serves the whole process, so a later suite finds it and skips this.
    // QCoreApplication keeps references to argc and argv, hence the statics.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "talvane-file-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    Clock::SetManual(true);
}

void FileTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    Questions::Install(&questions);
    pages.emplace(model);
    loadedPages.emplace(loaded);
}

void FileTest::TearDown() {
    loadedPages.reset();
    pages.reset();
    // Messages still queued after the pages are gone run while `questions` is installed.
    DeliverPostedMessages();
    Questions::Install(nullptr);
}

Dropped FileTest::Drop(const char* progId, int page, bool twin, int x, int y) {
    const auto classId = classes::ClassIdFromProgId(QString::fromUtf8(progId));
    EXPECT_TRUE(classId.has_value()) << progId;
    // An unknown ProgID fails the test but goes on with a null class id.
    model.creatingClassId = classId.value_or(QUuid());
    ProjectPageFrame& frame = *pages->FrameOf(page);
    const auto create = [&](CBasic& view, bool scheme) {
        return model.CreateComponent(false, &view, x, y, scheme, view.ScrollX(), view.ScrollY());
    };
    Dropped dropped;
    if (twin) dropped.op = create(frame.RunView(), false);
    // Set only around the scheme instance's creation, after the operator instance exists, so the
    // flag never carries over to the next drop.
    model.createTwins = twin;
    dropped.scheme = create(frame.DesignView(), true);
    model.createTwins = false;
    return dropped;
}

void FileTest::Link(int first, int firstPin, int second, int secondPin) {
    ASSERT_GE(WireStoredLink(model, first, firstPin, second, secondPin), 0);
}

Variant FileTest::Get(const CCommon& model, int index, QStringView name) {
    Control* control = model.GetWindow(index);
    if (control == nullptr) return {};
    Variant value;
    // An unknown name is asked for as id -1.
    control->GetProperty(control->GetIdOfName(name).value_or(-1), value);
    return value;
}

void FileTest::Set(int index, QStringView name, Variant value) const {
    Control* control = model.GetWindow(index);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))))
        << name.toString().toStdString();
}

bool FileTest::Save(const QString& path) {
    return SaveProject(model, *pages, path, {}, saveMessages);
}

LoadOutcome FileTest::Open(const QString& path) {
    LoadOutcome outcome = LoadProject(loaded, *loadedPages, path, {});
    // Runs what the load posted, so callers see its effects at once.
    DeliverPostedMessages();
    return outcome;
}

LoadOutcome FileTest::OpenBytes(const QByteArray& bytes) {
    const QString path = PathOf(QStringLiteral("written.tpx"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Flushes the bytes before the loader reads the path.
    file.close();
    return Open(path);
}

int FileTest::Loaded(const QUuid& guid, bool op) const {
    const ComponentInstances found = FindInstances(loaded, guid);
    return op ? found.op : found.scheme;
}

}  // namespace tv
