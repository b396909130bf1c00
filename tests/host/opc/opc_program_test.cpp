// The OPC client and its browser in the program: the browser's menu commands make and change OPC input components,
// and a run collects them, connects on real host threads and delivers the server's values.
#include "base/component.h"
#include "host/opc/opc_client.h"
#include "host/opc/opc_dialogs.h"
#include "host/project/common.h"
#include "host/shell/commands.h"
#include "host/shell/main_frame.h"
#include "host/workbench/workbench.h"
#include "platform/automation/registry.h"
#include "platform/opc/simulated_server.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>

QString tv::ThisLibraryName() {
    return QStringLiteral("OpcProgramTest");
}

namespace tv::opc {
namespace {

// Has the same member numbers and names as the fixture's FakeOpcInput, but keeps only the
// delivered values and drops their quality.
class ProgramInput final : public CJovBasicOle {
public:
    static void Describe(Members<ProgramInput>& m) {
        m.Property(9, "CurrTag", "Теги", &ProgramInput::tag);
        m.Property(10, "CurrSrv", "Серверы", &ProgramInput::server);
        m.Property(12, "CurrHost", "Хосты", &ProgramInput::host);
        m.Method(15, "SetComplex", "Значение и качество", &ProgramInput::SetComplex);
        m.Property(16, "AutoUpdate", "Автообновление", &ProgramInput::autoUpdate);
    }
    void SetComplex(Variant value, std::uint8_t) { delivered.push_back(std::move(value)); }
    QString tag, server, host;
    bool autoUpdate = false;
    std::vector<Variant> delivered;

protected:
    void OnCreate() override { SetNumberedCaption(QStringLiteral("Вход (OPC)")); }
};

// Runs the main frame and its workbench over a simulated network. There is no stepped clock here:
// a test has to wait for the host threads itself before it looks at what arrived.
class OpcProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication refers to argc and argv for its whole life, so they are static. So is the
        // factory below, which stays registered after this function has returned.
        static int argc = 1;
        static char name[] = "talvane_opc_program_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
        static jov::ComponentFactory<ProgramInput> factory(kOpcInputProgId, "");
        static const bool registered = (classes::RegisterFactory(&factory), true);
        (void)registered;
    }
    void SetUp() override {
        // The question recorder and the simulated network are in place before the frame and the
        // workbench are made, so both are there for whatever these do on creation.
        Questions::Install(&questions);
        network = std::make_shared<SimulatedNetwork>();
        InstallActivation(network);
        shell::MainFrameOptions options;
        options.showSplash = false;
        frame = std::make_unique<shell::CMainFrame>(model, options);
        ASSERT_TRUE(frame->OnCreate());
        // Kept as a plain pointer that the fixture never deletes. It is built on the frame, so it
        // must not be used once TearDown has reset the frame.
        bench = new workbench::Workbench(*frame);
        frame->Pages().NewPage();
        // The test's own OPC input takes the place of the catalogue's (its in-process factory answers the ProgID
        // first), so the browser's commands make the test's class.
        const QString progId = QString::fromLatin1(kOpcInputProgId);
        const QUuid own = classes::ClassIdFromProgId(progId).value_or(QUuid());
        std::vector<PaletteEntry>& palette = model.catalogue.palette;
        const auto catalogued =
            std::find_if(palette.begin(), palette.end(), [&](const PaletteEntry& e) { return e.progId == progId; });
        // An existing palette entry is only pointed at the test's class and keeps the rest.
        // Without one, an entry is appended whose index is the old size of the palette, and so
        // equals its position.
        if (catalogued != palette.end()) {
            catalogued->classId = own;
        } else {
            PaletteEntry entry;
            entry.index = static_cast<int>(palette.size());
            entry.name = QStringLiteral("Вход (OPC)");
            entry.progId = progId;
            entry.classId = own;
            entry.inDesign = true;
            palette.push_back(entry);
        }
    }
    void TearDown() override {
        // The frame goes first, while the network and the recorder still serve it. Posted messages
        // are delivered before the recorder is removed, so a question asked by one of them still
        // finds it.
        frame.reset();
        InstallActivation(nullptr);
        DeliverPostedMessages();
        Questions::Install(nullptr);
    }
    // The cast to a reference throws if the component at this index is of another class, so a
    // palette that still made the catalogue's input would fail the test here.
    ProgramInput& Input(int index) { return dynamic_cast<ProgramInput&>(*model.GetWindow(index)); }

    UnattendedQuestions questions;
    std::shared_ptr<SimulatedNetwork> network;
    CCommon model;
    std::unique_ptr<shell::CMainFrame> frame;
    workbench::Workbench* bench = nullptr;
};

// Follows one component through its whole course: the add command creates it, the change command
// gives it another tag, a run feeds it and a second use of the run command stops it.
TEST_F(OpcProgram, TheBrowsersCommandsMakeAndChangeInputsThatARunThenFeeds) {
    const QString local = QStringLiteral("localhost"), sim = QString::fromLatin1(kSimulatedProgId);
    ASSERT_TRUE(bench->AddOpcTag(local, sim, QStringLiteral("Setpoints.Count")));
    // A new component is expected at the end of the model's list. Its caption is taken from the
    // tag.
    const int index = model.ComponentCount() - 1;
    ProgramInput& input = Input(index);
    EXPECT_EQ(input.tag, QStringLiteral("Setpoints.Count"));
    EXPECT_EQ(input.server, sim);
    EXPECT_EQ(input.host, local);
    EXPECT_EQ(model.Component(index).caption, QStringLiteral("Setpoints.Count"));
    EXPECT_TRUE(model.IsModified());

    EXPECT_FALSE(bench->ChangeOpcTag(local, sim, QStringLiteral("Setpoints.Level")));  // nothing is selected
    model.selectedComponents = {index};
    ASSERT_TRUE(bench->ChangeOpcTag(local, sim, QStringLiteral("Setpoints.Level")));
    // Read through the reference taken before the change: the command alters the selected
    // component in place and does not make a new one.
    EXPECT_EQ(input.tag, QStringLiteral("Setpoints.Level"));

    // The input already names this tag; the server gets it only now, before the run reads it. 12.5
    // has an exact float form, so the delivered value can be compared for equality.
    SimulatedNetwork::Tag tag;
    tag.value = Variant(12.5f);
    tag.type = VarType::R4;
    tag.writable = true;
    network->SetTag(local, sim, QStringLiteral("Setpoints.Level"), tag);
    frame->Commands().Execute(shell::kRunProject);
    ASSERT_TRUE(model.running);
    // The order matters: the host threads must first finish their work, and only then are the
    // messages they posted delivered. The other way round, the check below could come before any
    // value had arrived.
    bench->Opc().Drain();
    DeliverPostedMessages();
    ASSERT_FALSE(input.delivered.empty());
    EXPECT_EQ(input.delivered.back(), Variant(12.5f));
    // The same command starts and stops the run, depending on the state it finds.
    frame->Commands().Execute(shell::kRunProject);
    EXPECT_FALSE(model.running);
}

// Opens, closes and opens the browser again, to show that the window survives its closing and the
// command can bring it back.
TEST_F(OpcProgram, TheRibbonCommandShowsTheBrowser) {
    EXPECT_FALSE(bench->OpcTags().isVisible());
    frame->Commands().Execute(shell::kOpcTags);
    EXPECT_TRUE(bench->OpcTags().isVisible());
    EXPECT_EQ(bench->OpcTags().windowTitle(), QStringLiteral("Просмотр тегов OPC-серверов"));
    bench->OpcTags().close();  // closing only hides it
    EXPECT_FALSE(bench->OpcTags().isVisible());
    frame->Commands().Execute(shell::kOpcTags);
    EXPECT_TRUE(bench->OpcTags().isVisible());
}

}  // namespace
}  // namespace tv::opc
