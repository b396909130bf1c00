// What the list tests share: menus answered by the test, channel lists pushed as the host pushes them, dialogs
// answered as they open, and the real widget behind an operator instance.
#pragma once

#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "platform/surface/control_widget.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>
#include <utility>

namespace texts_lists {

// Pop-up menus answered by a function of the items shown; every menu is kept.
class MenuAnswers final : public tv::UnattendedQuestions {
public:
    MenuAnswers() { tv::Questions::Install(this); }
    ~MenuAnswers() override { tv::Questions::Install(nullptr); }
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int x, int y) override {
        menus.push_back(items);
        at = {x, y};
        return choose ? choose(items) : 0;
    }
    // Chooses the item with this text.
    void ChooseText(const QString& text) {
        choose = [text](const std::vector<tv::MenuItem>& items) {
            for (const tv::MenuItem& item : items)
                if (item.text == text) return item.id;
            return 0;
        };
    }
    std::function<int(const std::vector<tv::MenuItem>&)> choose;
    std::vector<std::vector<tv::MenuItem>> menus;
    std::pair<int, int> at;  // where the last menu opened
};

struct Channel {
    QString name;
    std::int32_t id = 0;
    QString unit;
    std::int32_t type = 0;
};

// The host's push of the server's channels into a server client, and the base's comparison a second later.
inline void PushChannels(rig::Rig& rig, tv::Control& client, const std::vector<Channel>& channels) {
    client.Call(jov::dispid::kRemoveAllChannels, {});
    for (const Channel& c : channels)
        client.Call(jov::dispid::kFillChannels, {c.id, c.name, c.unit, 1000.0f, 0.1f, c.type});
    client.Call(jov::dispid::kApplyChannels, {});
    rig.Wait(1000);
}

// The text of a value sent as a typed text, or "<none>".
inline QString TextOf(const rig::Sent* s) {
    return s != nullptr && s->typed && s->typed->Text() != nullptr ? *s->typed->Text() : QStringLiteral("<none>");
}

using rig::OnNextDialog;

// The widget of type W inside the operator instance's face (made by a shot if there is none yet).
template <class W>
W* WidgetOf(rig::Instance& instance) {
    instance.Shot();
    for (QWidget* w : QApplication::allWidgets())
        if (auto* face = dynamic_cast<tv::ControlWidget*>(w); face != nullptr && face->Bound() == instance.Operator())
            return face->findChild<W*>();
    return nullptr;
}

}  // namespace texts_lists
