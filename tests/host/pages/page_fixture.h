// A page of the program without widgets: the model, a page frame with its design view and run view, a main frame
// that records what is posted to it, a stepped clock and unattended questions. Components are dropped on it as the
// program drops them: the operator instance first when the component has one, then its scheme instance.
#pragma once

#include "host/pages/design_view.h"
#include "host/pages/run_view.h"
#include "tests/host/pages/host_probe.h"

#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <optional>

namespace tv {

// The main frame: counts frame::kShowProperties, keeping its last wParam, and the restack requests (frame::kRestack).
struct Frame final : Window {
    int showProperties = 0;
    int restacks = 0;
    WParam lastShown = 0;
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override;
};

// Answers as unattended, and keeps the texts of the messages.
struct RecordingQuestions final : UnattendedQuestions {
    std::vector<QString> messages;
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        messages.push_back(caption + u'|' + text);
        return UnattendedQuestions::Message(owner, text, caption, buttons, icon);
    }
};

// The instances of one dropped component.
struct Dropped {
    int scheme = -1;
    int op = -1;  // -1 without an operator appearance
};

class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One instance of the component, on the design view (scheme) or the run view; its record's index.
    int Create(const char* progId, bool scheme, int x = 10, int y = 20);
    // Both instances where the component's library says it has both, else its scheme instance only.
    Dropped Drop(const char* progId, int x = 10, int y = 20);
    // Makes these records the selection, in this order, the first one under the mouse.
    void Select(std::vector<int> indexes);
    // The instance's control, which the test may call as the host does.
    Control& ControlOf(int index) const;
    template <class T>
    T& As(int index) const {
        return dynamic_cast<T&>(ControlOf(index));
    }
    // A property of the instance, read or written by name.
    Variant Get(int index, QStringView name) const;
    void Set(int index, QStringView name, Variant value) const;

    CCommon model;
    Window pageFrame;
    Frame mainFrame;
    RecordingQuestions questions;
    std::optional<CTalvane2View> design;
    std::optional<CTalvane2ViewOperate> run;
};

// What a component's library says of its instances.
struct InstanceFlags {
    bool scheme = false;
    bool operatorView = false;
};
InstanceFlags FlagsOf(const char* progId);

}  // namespace tv
