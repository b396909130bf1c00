// The page views' context menus and their commands.
#include "host/workbench/component_commands.h"

#include "base/contract.h"
#include "host/pages/arranging.h"
#include "host/panes/component_icons.h"
#include "host/project/component_calls.h"
#include "host/project/frame_messages.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

namespace tv::workbench {
namespace {

constexpr std::uint32_t kCommandTile = 0x3C6E9B, kDangerTile = 0xB3261E, kOrderTile = 0x5B6C7D, kClipTile = 0x7A5C2E;
constexpr ColorRef kGroupCommentColor = 0x3CDCDC;
constexpr int kGroupHalfWidth = 100, kGroupHalfHeight = 50;
constexpr DispId kFillList = 1;      // FillNaibList and FillNeighbourList
constexpr DispId kReceiverFlag = 2;  // Receiver of an external connection

MenuItem Item(int id, const QString& text, const QString& glyph = {}, std::uint32_t tile = kCommandTile) {
    MenuItem item;
    item.id = id;
    item.text = text;
    item.glyph = glyph;
    item.tile = glyph.isEmpty() ? 0 : tile;
    return item;
}

MenuItem Separator() {
    return MenuItem{};
}

MenuItem Popup(const QString& text, std::vector<MenuItem> items, const QString& glyph = {},
               std::uint32_t tile = kCommandTile) {
    MenuItem item = Item(-1, text, glyph, tile);
    item.submenu = std::move(items);
    item.enabled = !item.submenu.empty();
    return item;
}

// The tile colour of a catalogue group in the menus, as the palette shows the group.
std::uint32_t GroupTile(const PaletteEntry& entry) {
    return GroupTileColor(entry.groupName, entry.group).rgb() & 0xFFFFFF;
}

int Current(const CCommon& model) {
    const auto& selection = model.selectedComponents;
    if (model.selectedUnderMouse >= 0 && static_cast<std::size_t>(model.selectedUnderMouse) < selection.size())
        return selection[static_cast<std::size_t>(model.selectedUnderMouse)];
    return selection.empty() ? -1 : selection.front();
}

// The record of the other instance as the view's "find the second view" sees it: a scheme instance names its
// operator twin's window; an operator instance is named by its scheme twin. kGoneTwin: the scheme instance had a twin
// whose window is gone.
constexpr int kGoneTwin = -2;
int TwinRecord(const CCommon& model, int index) {
    if (!model.IsComponentIndex(index)) return -1;
    const CompRecord& r = model.Component(index);
    if (r.twinWindow != 0) {
        const int twin = model.FindComponentByWindow(r.twinWindow);
        if (twin >= 0) return twin;
        const int byGuid = model.FindTwin(index);
        return byGuid >= 0 ? byGuid : kGoneTwin;
    }
    const WindowHandle window = r.Instance().window;
    if (window == 0) return -1;
    for (int k = 0; k < model.ComponentCount(); ++k)
        if (k != index && model.Component(k).twinWindow == window) return k;
    // A pair that came from a file knows each other by the GUID.
    return model.FindTwin(index);
}

void MakeOnlySelected(CCommon& model, int index) {
    model.ClearSelection();
    model.Component(index).selected = true;
    model.selectedComponents = {index};
    model.selectedUnderMouse = 0;
}

}  // namespace

int FirstPageLinkCommand(const CCommon& model) {
    return std::max<int>(kFirstPageLink, kFirstInsert + static_cast<int>(model.catalogue.palette.size()));
}

std::vector<MenuItem> ComponentMenu(const CCommon& model, const CBasic& view) {
    std::vector<MenuItem> menu;
    menu.push_back(Item(kEditComponent, QStringLiteral("Редактировать компонент"), QStringLiteral("✎")));
    menu.push_back(Item(kCustomProperties, QStringLiteral("Настраиваемые свойства"), QStringLiteral("☰")));
    const int first = model.selectedComponents.empty() ? -1 : model.selectedComponents.front();
    if (model.IsComponentIndex(first) && !model.Component(first).IsGroupBox()) {
        menu.push_back(model.Component(first).isDebug
                           ? Item(kRemoveFromDebug, QStringLiteral("Убрать из отладки"), QStringLiteral("⊘"))
                           : Item(kAddToDebug, QStringLiteral("Добавить в отладку"), QStringLiteral("⚑")));
    }
    menu.push_back(Separator());
    if (view.OperatorLayout()) {
        menu.push_back(Popup(QStringLiteral("Порядок"),
                             {Item(kBringToFront, QStringLiteral("На передний план"), QStringLiteral("⬒"), kOrderTile),
                              Item(kSendToBack, QStringLiteral("На задний план"), QStringLiteral("⬓"), kOrderTile)},
                             QStringLiteral("⧉"), kOrderTile));
        menu.push_back(Separator());
    }
    if (model.selectedComponents.size() == 1) {
        const int current = model.selectedComponents.front();
        const int twin = TwinRecord(model, current);
        if (twin >= 0 || twin == kGoneTwin) {
            MenuItem find = Item(kFindTwin, QStringLiteral("Найти второй вид"), QStringLiteral("⇄"));
            find.enabled = model.HasWindow(twin);
            menu.push_back(find);
        }
        menu.push_back(Separator());
    }
    menu.push_back(Item(kDeleteComponent, QStringLiteral("Удалить"), QStringLiteral("✕"), kDangerTile));
    menu.push_back(Separator());
    menu.push_back(Item(kCopyComponent, QStringLiteral("Копировать"), QStringLiteral("⧉"), kClipTile));
    return menu;
}

std::vector<MenuItem> ViewMenu(const CCommon& model, const CBasic& view, const std::vector<QString>& pageNames,
                               bool canPaste) {
    std::vector<MenuItem> components;
    if (!model.running) {
        // One pop-up per run of the catalogue with the same group, holding what this view can show.
        const auto& palette = model.catalogue.palette;
        for (std::size_t i = 0; i < palette.size();) {
            const int group = palette[i].group;
            std::vector<MenuItem> entries;
            const std::size_t start = i;
            for (; i < palette.size() && palette[i].group == group; ++i) {
                const PaletteEntry& e = palette[i];
                if (view.IsDesignView() ? !e.inDesign : !e.inOperate) continue;
                entries.push_back(Item(kFirstInsert + static_cast<int>(i), e.name,
                                       e.glyph.isEmpty() ? e.name.left(1) : e.glyph, GroupTile(e)));
            }
            if (!entries.empty())
                components.push_back(Popup(palette[start].groupName, std::move(entries),
                                           palette[start].groupName.left(1), GroupTile(palette[start])));
        }
        std::vector<MenuItem> pages;
        const int firstLink = FirstPageLinkCommand(model);
        for (std::size_t k = 0; k < pageNames.size(); ++k)
            pages.push_back(Item(firstLink + static_cast<int>(k), pageNames[k], QStringLiteral("▤")));
        components.push_back(Popup(QStringLiteral("Страницы"), std::move(pages), QStringLiteral("▤")));
    }
    std::vector<MenuItem> menu;
    menu.push_back(Popup(QStringLiteral("Компоненты ВП"), std::move(components), QStringLiteral("✚"), 0x2E7D32));
    menu.push_back(Separator());
    menu.push_back(Item(kRunStop, QStringLiteral("Запуск\\остановка проекта"),
                        model.running ? QStringLiteral("■") : QStringLiteral("▶"),
                        model.running ? kDangerTile : 0x2E7D32));
    if (view.IsDesignView()) {
        MenuItem group = Item(kGroupComment, QStringLiteral("Групповой комментарий"), QStringLiteral("▭"));
        group.enabled = !model.running;
        menu.push_back(group);
    }
    menu.push_back(Separator());
    menu.push_back(Item(kCopySelection, QStringLiteral("Копировать"), QStringLiteral("⧉"), kClipTile));
    MenuItem paste = Item(kPasteHere, QStringLiteral("Вставить"), QStringLiteral("📋"), kClipTile);
    paste.enabled = canPaste;
    menu.push_back(paste);
    return menu;
}

CommandEffects OnComponentCommand(CCommon& model, CBasic& view, int command) {
    CommandEffects effects;
    effects.handled = true;
    const int current = Current(model);
    switch (command) {
        case kEditComponent:
            if (model.IsComponentIndex(current)) effects = EditComponent(model, current, true);
            break;
        case kCustomProperties: {
            const int first = model.selectedComponents.empty() ? -1 : model.selectedComponents.front();
            const Control* control = model.GetWindow(first);
            if (control != nullptr && control->Parent() == &view)
                PostMessage(model.mainFrameWindow, frame::kShowProperties, static_cast<WParam>(first), 0);
            break;
        }
        case kBringToFront:
        case kSendToBack:
            if (command == kBringToFront ? BringToFront(model, current) : SendToBack(model, current)) {
                // The frame restacks the windows by their sort indexes.
                PostMessage(model.mainFrameWindow, frame::kRestack, 0, 0);
                model.SetModified(true);
            }
            break;
        case kFindTwin: {
            const int twin = TwinRecord(model, current);
            effects.locateTwin = model.HasWindow(twin) ? twin : -1;
            break;
        }
        case kDeleteComponent:
            effects.deleteSelection = true;
            break;
        case kCopyComponent:
            PostMessage(model.mainFrameWindow, frame::kCopy, 0, 0);
            break;
        case kAddToDebug:
        case kRemoveFromDebug:
            SetDebugging(model, command == kAddToDebug);
            effects.repaint = true;
            break;
        default:
            effects.handled = false;
            return effects;
    }
    effects.handled = true;
    if (model.IsComponentIndex(current))
        PostMessage(model.mainFrameWindow, frame::kShowProperties, static_cast<WParam>(current), 0);
    return effects;
}

CommandEffects EditComponent(CCommon& model, int index, bool opc) {
    CommandEffects effects;
    effects.handled = true;
    if (!model.IsComponentIndex(index)) return effects;
    const QString progId = model.Component(index).progId;
    if (progId == u"JOV.ExternalConnect.1") {
        SendExternalConnectionList(model, index);
    } else if (progId == u"JOV.Script.1") {
        SendComponentList(model, index);
    } else if (progId == u"JOV.Assistant.1") {
        SendComponentListToAssistant(model, index);
    } else if (progId == u"JOV.OPCInput.1" && opc) {
        effects.opcTags = true;
    }
    if (!model.HasWindow(index)) return effects;
    // The component opens its own settings; one without settings ignores the message.
    Window::SendTo(model.Component(index).Instance().window, jov::message::kOpenSettings, 0, 0);
    model.SetModified(true);
    if (model.IsComponentIndex(index)) MakeOnlySelected(model, index);
    effects.repaint = true;
    return effects;
}

void SetDebugging(CCommon& model, bool on) {
    for (int index : std::vector<int>(model.selectedComponents)) {
        for (int record : {index, model.FindTwin(index)}) {
            if (!model.HasWindow(record)) continue;
            model.Component(record).isDebug = on;
            PostMessage(model.Component(record).Instance().window, jov::message::kReportMode, on ? 1 : 0, on ? 1 : 0);
        }
    }
}

void SendComponentList(CCommon& model, int index) {
    model.SendNeighbourList(index, false);
}

void SendComponentListToAssistant(CCommon& model, int index) {
    model.SendNeighbourList(index, true);
}

void SendExternalConnectionList(CCommon& model, int index) {
    Control* control = model.GetWindow(index);
    if (control == nullptr) return;
    GuardedCall(*control, kFillList, {std::int32_t{0}, QString()});
    Variant receiver;
    if ((control = model.GetWindow(index)) == nullptr || !Succeeded(GuardedGet(*control, kReceiverFlag, receiver)))
        return;
    // TRUE may arrive as 1 or as -1; any other value than those and 0 lists nothing.
    const std::int32_t flag = receiver.ToInt32().value_or(2);
    if (flag != 0 && flag != 1 && flag != -1) return;
    const bool isReceiver = flag != 0;
    const WindowHandle self = model.Component(index).Instance().window;
    for (int i = 0; i < model.ComponentCount(); ++i) {
        Control* other = model.GetWindow(i);
        if (other == nullptr || i == index || model.Component(i).progId != u"JOV.ExternalConnect.1") continue;
        Variant otherFlag;
        if (!Succeeded(GuardedGet(*other, kReceiverFlag, otherFlag))) continue;
        if ((otherFlag.ToInt32().value_or(0) != 0) == isReceiver) continue;
        const QString caption = ReadText(*other, jov::dispid::kCaption).value_or(QString());
        if (Control* target = dynamic_cast<Control*>(Window::FromHandle(self)))
            GuardedCall(*target, kFillList, {static_cast<std::int32_t>(model.Component(i).Instance().window), caption});
    }
}

int SnapToGrid(int value) {
    const int rest = ((value % 10) + 10) % 10;
    return rest <= 5 ? value - rest : value - rest + 10;
}

QPoint SnapToGrid(QPoint point) {
    return {SnapToGrid(point.x()), SnapToGrid(point.y())};
}

bool OnInsertComponent(CCommon& model, PageViews views, bool designLayout, int paletteIndex, QPoint at) {
    const auto& palette = model.catalogue.palette;
    if (paletteIndex < 0 || static_cast<std::size_t>(paletteIndex) >= palette.size()) return false;
    model.drag.active = true;
    model.drag.kind = QString::fromLatin1(PaletteDrag::kComponentKind);
    model.drag.entry = palette[static_cast<std::size_t>(paletteIndex)];
    return DropComponent(model, views, designLayout, at);
}

bool OnInsertPageLink(CCommon& model, PageViews views, bool designLayout, const QString& pageName, QPoint at) {
    PaletteEntry link;
    link.name = pageName;
    link.progId = QString::fromLatin1(kPageLinkProgId);
    link.classId = classes::ClassIdFromProgId(link.progId).value_or(QUuid());
    link.inDesign = true;
    model.drag.active = true;
    model.drag.kind = QString::fromLatin1(PaletteDrag::kComponentKind);
    model.drag.entry = link;
    return DropComponent(model, views, designLayout, at);
}

int OnGroupComment(CCommon& model, CTalvane2View& design, QPoint viewPoint) {
    CompRecord record;
    record.progId = QString::fromLatin1(kGroupBoxProgId);
    record.caption = QStringLiteral("Компонентформирование");
    record.color = kGroupCommentColor;
    record.isOperatorView = false;
    record.page = design.PageIndex();
    record.sortIndex = model.ComponentCount();
    const int a = viewPoint.x(), b = viewPoint.y();
    record.instanceRect =
        record.blockRect = {a - kGroupHalfWidth, -b - kGroupHalfHeight, a + kGroupHalfWidth, kGroupHalfHeight - b};
    const int index = model.AddComponent(std::move(record));
    model.SetModified(true);
    PostMessage(model.mainFrameWindow, frame::kFillTree, 0, 0);
    design.Invalidate();
    return index;
}

}  // namespace tv::workbench
