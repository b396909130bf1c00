/*
 * Builds a page for each test from a model, two frames and two views, and gives tests short ways
 * to create components and reach their properties. Drop asks FlagsOf which instances a component
 * has and makes each through Create, which returns the index of the model's record; ControlOf
 * turns that index into the live control that Get and Set work on. The application object, probe
 * factories and manual clock are shared by the whole process, while the model and views are new
 * for each test.
 */
#include "tests/host/pages/page_fixture.h"

#include "host/project/frame_messages.h"
#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QCoreApplication>

namespace tv {

LResult Frame::WindowProc(Message message, WParam wParam, LParam lParam) {
    if (message == frame::kShowProperties) {
        ++showProperties;
        lastShown = wParam;
    }
    if (message == frame::kRestack) ++restacks;
    return Window::WindowProc(message, wParam, lParam);
}

// An unknown ProgID, or a library that cannot be opened or lacks the export, gives both flags
// false, so Drop creates nothing and returns -1 twice. The twin probe is answered by name before
// any library is asked.
InstanceFlags FlagsOf(const char* progId) {
    const auto classId = classes::ClassIdFromProgId(QString::fromUtf8(progId));
    if (!classId) return {};
    if (QLatin1String(progId) == QLatin1String(hostprobe::kTwin)) return {true, true};
    const auto registration = classes::Find(*classId);
    if (!registration) return {true, false};  // the other probes: scheme only
    Library* library = Library::Open(registration->library);
    auto info =
        library != nullptr ? reinterpret_cast<exports::GetCompInfoFn>(library->Symbol(exports::kGetCompInfo)) : nullptr;
    if (info == nullptr) return {};
    std::int32_t scheme = 0, operatorView = 0;
    info(nullptr, nullptr, &scheme, &operatorView);
    return {scheme != 0, operatorView != 0};
}

void PageTest::SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps referring to argc and argv, so they must outlive this function.
        static int argc = 1;
        static char name[] = "talvane-pages-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    hostprobe::RegisterProbes();
    Clock::SetManual(true);
}

void PageTest::SetUp() {
    Questions::Install(&questions);
    // The journal outlives a test, so entries from the previous one are dropped here.
    hostprobe::Journal().clear();
    // The page record goes in first, since both views are built for page index 0.
    model.Pages().push_back(PageRecord{});
    mainFrame.CreateWindowAs(nullptr, 0, Rect::FromSize(0, 0, 1600, 1200), true);
    model.mainFrameWindow = mainFrame.Handle();
    pageFrame.CreateWindowAs(nullptr, 0, Rect::FromSize(0, 0, 1600, 1200), true);
    design.emplace(model, 0);
    run.emplace(model, 0);
    design->CreateWindowAs(&pageFrame, 0xE900, Rect::FromSize(0, 0, 1600, 1200), true);
    run->CreateWindowAs(&pageFrame, 0xE901, Rect::FromSize(0, 0, 1600, 1200), false);
}

void PageTest::TearDown() {
    run.reset();
    design.reset();
    // Runs after the views are gone but while the model, frames and question recorder still exist,
    // so messages left in the queue do not reach the next test.
    DeliverPostedMessages();
    Questions::Install(nullptr);
}

int PageTest::Create(const char* progId, bool scheme, int x, int y) {
    const auto classId = classes::ClassIdFromProgId(QString::fromUtf8(progId));
    EXPECT_TRUE(classId.has_value()) << progId;
    model.creatingClassId = classId.value_or(QUuid());
    CBasic& view = scheme ? static_cast<CBasic&>(*design) : *run;
    // The view's scroll offset goes along with the point: x 10 in a design view scrolled by 100
    // puts the block's left edge at 110.
    return model.CreateComponent(false, &view, x, y, scheme, view.ScrollX(), view.ScrollY());
}

Dropped PageTest::Drop(const char* progId, int x, int y) {
    const InstanceFlags flags = FlagsOf(progId);
    Dropped dropped;
    if (flags.operatorView) dropped.op = Create(progId, false, x, y);
    // Set after the operator instance exists and true just while its scheme instance is made, so
    // later direct calls to Create are unaffected.
    model.createTwins = flags.operatorView;
    if (flags.scheme) dropped.scheme = Create(progId, true, x, y);
    model.createTwins = false;
    return dropped;
}

void PageTest::Select(std::vector<int> indexes) {
    model.ClearSelection();
    for (int i : indexes)
        model.Component(i).selected = true;
    // The list is moved from, so the loop that flags the records has to come first.
    model.selectedComponents = std::move(indexes);
    model.selectedUnderMouse = 0;
}

Control& PageTest::ControlOf(int index) const {
    Control* control = model.GetWindow(index);
    // A reference cannot express a missing instance, so the test ends with an exception.
    if (control == nullptr) throw std::runtime_error("no live instance at that index");
    return *control;
}

Variant PageTest::Get(int index, QStringView name) const {
    Control& control = ControlOf(index);
    Variant value;
    // The result is not checked: an unknown name is looked up as -1 and shows up merely as an
    // unexpected value, whereas Set reports a failure with the property's name.
    control.GetProperty(control.GetIdOfName(name).value_or(-1), value);
    return value;
}

void PageTest::Set(int index, QStringView name, Variant value) const {
    Control& control = ControlOf(index);
    EXPECT_TRUE(Succeeded(control.PutProperty(control.GetIdOfName(name).value_or(-1), std::move(value))))
        << name.toString().toStdString();
}

}  // namespace tv
