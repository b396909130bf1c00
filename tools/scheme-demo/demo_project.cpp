// The demonstration project of the scheme demo.
#include "demo_project.h"

#include "base/contract.h"

namespace tv::demo {
namespace {

// One row of a block's pin table. Builder::Block turns the rows into contacts in the order given:
// side 1 sits at the left edge (x 0), side 2 at the right (x 1), any other side in the middle (x
// 0.5). The manager's pin with side 6 and y 1.0 is thus the middle of the bottom edge.
struct Pin {
    const char* name;
    const char* description;
    int side;
    float y;  // as published: 0 at the top edge
    int type;
    bool flagA = false;
};

class Builder {
public:
    // Keeps a reference, so the model must outlive the builder. The windows stay here until
    // TakeWindows hands them over.
    explicit Builder(CCommon& model) : model_(model) {}

    int Block(const char* progId, const char* caption, int page, int left, int top, bool wide,
              std::initializer_list<Pin> pins) {
        auto window = std::make_unique<Window>();
        // The component count, read before this component is added, gives each block's window an
        // id of its own.
        window->CreateWindowAs(nullptr, 34000 + model_.ComponentCount(), {}, false);
        CompRecord record;
        record.progId = QString::fromLatin1(progId);
        record.caption = QString::fromUtf8(caption);
        record.page = page;
        record.wideBlock = wide;
        record.instanceRect = Rect::FromSize(left, top, wide ? 180 : 62, 52);
        const int index = model_.AddComponent(record);
        // The model gets the handle only; the Window itself stays owned by windows_. Moving the
        // pointer into the vector leaves the object where it is, so the handle remains good.
        model_.SetInstance(index, {true, window->Handle(), nullptr});
        windows_.push_back(std::move(window));
        int number = 0;
        // Contacts are numbered from 1 in table order, and Link is called with these numbers: the
        // adder's output, fourth in its table, is contact 4.
        for (const Pin& pin : pins)
            model_.SetContact(index, ++number, QString::fromUtf8(pin.name), QString::fromUtf8(pin.description),
                              pin.side == 2 ? 1.0f : (pin.side == 1 ? 0.0f : 0.5f), pin.y, pin.side, pin.type, 0,
                              pin.flagA, false);
        model_.LayOutBlock(index);
        return index;
    }

    // A group has neither window nor contacts and is not laid out by LayOutBlock, so its block
    // rectangle is set here, equal to the instance rectangle.
    int Group(const char* caption, Rect rect, ColorRef color) {
        CompRecord record;
        record.progId = QString::fromLatin1(kGroupBoxProgId);
        record.caption = QString::fromUtf8(caption);
        record.page = 0;
        record.color = color;
        record.instanceRect = record.blockRect = rect;
        return model_.AddComponent(record);
    }

    // Takes component indices as Block returned them and contact numbers from 1. Both contacts
    // must exist, as they are dereferenced without a check, so the blocks have to be built first.
    int Link(int first, int firstPin, int second, int secondPin) {
        ConnLinkRecord link;
        const CompRecord& a = model_.Component(first);
        const CompRecord& b = model_.Component(second);
        link.firstPin = firstPin;
        link.secondPin = secondPin;
        link.firstSide = a.Contact(firstPin)->side;
        link.secondSide = b.Contact(secondPin)->side;
        link.firstWindow = a.Instance().window;
        link.secondWindow = b.Instance().window;
        link.samePage = a.page == b.page;
        // Colour and direction follow from the pair of pin types, not from the blocks, which is
        // why the calls below join differing types such as 1 to 2, 3 to 4 and 19 to 20.
        const LinkLook look = LinkLookOf(a.Contact(firstPin)->pinType, b.Contact(secondPin)->pinType);
        link.color = look.color;
        link.isVertical = look.vertical;
        const int index = model_.AddLink(link);
        // The ends are component indices, set by a separate call once the link has an index.
        model_.SetLinkEnds(index, first, second);
        return index;
    }

    // Call it last: it empties the builder, and from then on the caller decides how long the
    // windows behind the stored handles live.
    std::vector<std::unique_ptr<Window>> TakeWindows() { return std::move(windows_); }

private:
    CCommon& model_;
    std::vector<std::unique_ptr<Window>> windows_;
};

}  // namespace

std::vector<std::unique_ptr<Window>> BuildDemoProject(CCommon& model) {
    // Pages are counted from 0, so this makes room for page 0, which holds nearly everything, and
    // page 1, which holds the archive.
    model.Pages().resize(2);
    Builder b(model);
    b.Group("Измерительный тракт", {-470, -150, 60, 190}, 0x3CDCDC);
    const int generator =
        b.Block("JOV.Generator.1", "Генератор сигнала", 0, -420, 40, false,
                {{"Вых", "Сигнал генератора", 2, 0.35f, 1}, {"Вкл", "Генератор включён", 2, 0.7f, 3}});
    const int constant =
        b.Block("JOV.Constant.1", "Константа 1", 0, -420, -110, false, {{"Вых", "Значение константы", 2, 0.5f, 1}});
    // The only wide block, 180 units across instead of 62, and the only one with a pin whose flagA
    // is set.
    const int sum = b.Block("JOV.Sum.1", "Сумматор", 0, -200, -40, true,
                            {{"Вх1", "Первое слагаемое", 1, 0.25f, 2, true},
                             {"Вх2", "Второе слагаемое", 1, 0.5f, 2},
                             {"Разр", "Разрешение счёта", 1, 0.75f, 4},
                             {"Сумма", "Сумма входов", 2, 0.5f, 1}});
    const int indicator = b.Block("JOV.Digital.1", "Цифровой индикатор", 0, 160, -20, false,
                                  {{"Вх", "Показываемое значение", 1, 0.35f, 2}, {"Подп", "Подпись", 1, 0.7f, 14}});
    const int text =
        b.Block("JOV.Text.1", "Текстовая метка", 0, -120, 150, false, {{"Текст", "Текст метки", 2, 0.5f, 13}});
    const int manager =
        b.Block("JOV.Manager.1", "Менеджер свойств", 0, 170, 220, false, {{"Упр", "Управление", 6, 1.0f, 19}});
    const int recorder = b.Block("JOV.Recorder.1", "Регистратор", 0, -360, -300, false,
                                 {{"Вх", "Записываемый сигнал", 1, 0.5f, 12}, {"Упр", "Управление", 5, 0.0f, 20}});
    const int archive =
        b.Block("JOV.Archive.1", "Архив измерений", 1, 0, 0, false, {{"Вх", "Архивируемый сигнал", 1, 0.5f, 2}});
    model.Component(recorder).isDebug = true;

    // The generator feeds two adder inputs, its signal through contact 1 and its switch state
    // through contact 2.
    b.Link(generator, 1, sum, 1);
    b.Link(constant, 1, sum, 2);
    b.Link(generator, 2, sum, 3);
    b.Link(sum, 4, indicator, 1);
    b.Link(text, 1, indicator, 2);
    b.Link(manager, 1, recorder, 2);
    b.Link(sum, 4, recorder, 1);       // runs back to the left, far below: through the midpoint
    b.Link(indicator, 1, archive, 1);  // placeholder replaced below
    // A link to the archive on the second page, shown as a tab on each page.
    model.Link(model.LinkCount() - 1).samePage = false;
    model.SetLinkEnds(model.LinkCount() - 1, sum, archive);
    model.Link(model.LinkCount() - 1).firstPin = 4;

    // The selection is held twice, as a flag on the component and as a list of indices in the
    // model; both are set so that they agree.
    model.Component(sum).selected = true;
    model.selectedComponents = {sum};
    model.Component(indicator).selected = true;
    model.selectedComponents.push_back(indicator);
    return b.TakeWindows();
}

}  // namespace tv::demo
