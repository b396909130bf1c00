// Filling the property pane and writing its edits back.
#include "host/panes/property_pane.h"

#include "base/contract.h"
#include "host/panes/property_editors.h"

#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace tv {

namespace {

using jov::dispid::kHeight;
using jov::dispid::kLeft;
using jov::dispid::kTop;
using jov::dispid::kWidth;

std::uint32_t ReadGeometry(IDispatch& object, DispId id) {
    Variant value;
    if (!Succeeded(object.GetProperty(id, value))) return 0;
    auto converted = value.ChangeType(VarType::UI4);
    return converted ? *converted->Get<std::uint32_t>() : 0;
}

}  // namespace

PropertyPane::PropertyPane(CCommon& model, WindowHandle owner, QWidget* parent)
    : QWidget(parent), model_(model), set_(model, owner) {
    setObjectName(QStringLiteral("PropertyPane"));
    grid_ = new PropertyGrid(owner, this);

    alphabetic_ = new QToolButton(this);
    alphabetic_->setText(QStringLiteral("А–Я"));
    alphabetic_->setToolTip(QStringLiteral("По алфавиту"));
    alphabetic_->setCheckable(true);
    alphabetic_->setAutoRaise(true);
    auto* expand = new QToolButton(this);
    expand->setText(QStringLiteral("⊞"));
    expand->setToolTip(QStringLiteral("Развернуть все"));
    expand->setAutoRaise(true);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(title_, 1);
    bar->addWidget(alphabetic_);
    bar->addWidget(expand);

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("HelpLine"));
    description_->setWordWrap(true);
    description_->setTextFormat(Qt::RichText);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setMinimumHeight(56);
    description_->setMargin(6);
    description_->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    layout->addWidget(description_);
    setFocusProxy(grid_);

    connect(grid_, &PropertyGrid::edited, this, [this] { OnPropertyEdited(0); });
    // The grid is rebuilt once the view has let its editor go, never from within the closing.
    connect(grid_, &PropertyGrid::editEnded, this, [this] {
        if (!std::exchange(reloadAfterEdit_, false)) return;
        QTimer::singleShot(0, this, &PropertyPane::ReloadProperties);
    });
    connect(alphabetic_, &QToolButton::toggled, grid_, &PropertyGrid::SetAlphabetic);
    connect(expand, &QToolButton::clicked, this, &PropertyPane::ExpandAll);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &PropertyPane::ShowDescription);
}

void PropertyPane::SetActivePage(int page, bool operatorView) {
    const bool otherPage = page != activePage_;
    const bool otherView = operatorView != operatorView_;
    activePage_ = page;
    operatorView_ = operatorView;
    if (!otherPage && !otherView) return;
    if (page >= 0 && model_.selectedComponents.empty()) {
        FillGrid(Mode::Page);
    } else if (!showsPage_ && (otherPage || ShownComponent() < 0)) {
        // What the grid shows belongs to the page or the view that was active; it must not look editable here. The
        // switch of views has handed the instances' values to their twins, and a put may have sent values along
        // the links, so the values it showed may be no one's now.
        ShowNothing();
    }
}

void PropertyPane::ShowNothing() {
    ClearProperties();
    grid_->Model().removeRows(0, grid_->Model().rowCount());
    title_->clear();
    description_->clear();
    showsPage_ = false;
}

void PropertyPane::ShowProperties() {
    FillGrid(Mode::Component);
}

void PropertyPane::ShowPageProperties() {
    FillGrid(Mode::Page);
}

void PropertyPane::ClearProperties() {
    alignTargets_.clear();
    set_.Clear();
}

void PropertyPane::ExpandAll() {
    grid_->expandAll();
}

void PropertyPane::FillGrid(Mode mode) {
    ClearProperties();
    QString firstProgId;
    bool scheme = false;
    if (mode == Mode::Page) {
        if (activePage_ >= 0) set_.ReadPageProperties(activePage_);
    } else if (!model_.selectedComponents.empty()) {
        const int index = model_.selectedComponents.front();
        if (model_.IsComponentIndex(index)) {
            const CompRecord& record = model_.Component(index);
            firstProgId = record.progId;
            scheme = !record.isOperatorView;
            if (record.HasWindowObject())
                set_.ReadFromComponent(index, record.Instance().window, record.progId, PropertyScope::BySelection);
            if (record.IsGroupBox()) set_.ReadGroupBox(index);
        }
    }
    set_.snapshot = set_.Properties();
    // With nothing to show, the grid keeps what it showed.
    if (set_.Properties().empty()) return;

    const PaletteEntry* entry = model_.catalogue.FindByProgId(set_.ProgId());
    const QString displayName = entry != nullptr ? entry->name : QString();
    grid_->Build(set_, displayName, firstProgId, scheme, choices_);
    showsPage_ = mode == Mode::Page;
    if (mode == Mode::Page)
        title_->setText(QStringLiteral("Страница"));
    else
        title_->setText(displayName.isEmpty() ? set_.ProgId() : displayName);
    description_->clear();
}

void PropertyPane::OnPropertyEdited(int command) {
    alignTargets_.clear();
    if (activePage_ < 0) return;
    if (command >= static_cast<int>(AlignCommand::Left) &&
        command <= static_cast<int>(AlignCommand::DistributeVertically)) {
        Align(static_cast<AlignCommand>(command));
        return;
    }
    if (model_.selectedComponents.empty()) {
        ApplyPageProperties(activePage_);
        emit pageApplied(activePage_);
        model_.SetModified(true);
        return;
    }
    bool changed = false;
    for (int index : model_.selectedComponents) {
        if (!model_.IsComponentIndex(index)) continue;
        const CompRecord& record = model_.Component(index);
        if (record.progId != set_.ProgId() || record.isOperatorView != operatorView_) continue;
        if (record.IsGroupBox()) {
            ApplyGroupBox(index);
            emit groupBoxApplied(index);
            changed = true;
        } else {
            alignTargets_.emplace_back(record.Instance().window, index);
        }
    }
    // The last cell edited, as typed, and how the shown component took it.
    int edited = -1;
    for (int i = 0; i < static_cast<int>(set_.Properties().size()); ++i)
        if (grid_->EditOrder(i) > 0 && (edited < 0 || grid_->EditOrder(i) > grid_->EditOrder(edited))) edited = i;
    const QString typed =
        edited >= 0 && grid_->ValueItem(edited) != nullptr ? grid_->ValueItem(edited)->text() : QString();
    const int shown = ShownComponent();
    std::optional<EditTaken> taken;
    for (const auto& [window, index] : alignTargets_) {
        if (!IsWindow(window)) continue;
        // A component may refuse a value without a word, keeping its own: only a value that it now holds
        // differently changes the project.
        const QStringList before = HeldValues(index, window);
        const std::vector<int> failed = ApplyGridToComponent(window);
        changed = changed || HeldValues(index, window) != before;
        if (index == shown && edited >= 0 && edited < before.size())
            taken = EditTaken{.before = before[edited],
                              .given = ComponentPropertySet::ValueText(set_.Properties()[edited]),
                              .failed = std::ranges::find(failed, edited) != failed.end()};
        if (!model_.running) model_.Component(index).labelVisible = !model_.Component(index).isOperatorView;
        emit componentApplied(index);
    }
    alignTargets_.clear();
    ShowHeldValues(edited, typed, taken);
    if (changed) model_.SetModified(true);
}

QStringList PropertyPane::HeldValues(int index, WindowHandle window) {
    ComponentPropertySet probe(model_);
    probe.Properties() = set_.Properties();
    probe.ReadValues(index, window);
    QStringList texts;
    for (const PropertyDescriptor& d : probe.Properties())
        texts << ComponentPropertySet::ValueText(d);
    return texts;
}

void PropertyPane::ShowHeldValues(int edited, const QString& typed, const std::optional<EditTaken>& taken) {
    const int index = ShownComponent();
    if (index < 0 || !model_.HasWindow(index)) return;
    set_.ReadValues(index, model_.Component(index).Instance().window);
    grid_->ShowValues();
    // The line under the grid tells of the current property again, unless the edit has to be told of.
    ShowDescription(grid_->currentIndex());
    if (!taken || edited < 0 || edited >= static_cast<int>(set_.Properties().size())) return;
    const PropertyDescriptor& d = set_.Properties()[edited];
    const QStandardItem* cell = grid_->ValueItem(edited);
    if (cell == nullptr) return;
    const QString held = ComponentPropertySet::ValueText(d);
    const QString name = d.name.toHtmlEscaped();
    if (d.masked) {
        // A secret is kept sealed, so what the component holds never reads as what was typed: only the
        // component's own answer tells a refusal, and neither text is ever shown.
        if (taken->failed) description_->setText(QStringLiteral("<b>%1</b><br>Значение не принято.").arg(name));
        return;
    }
    // Refused is what the component answered as a failure, or a value written that left it holding what it held.
    // A value that it keeps in a form of its own (a number rounded, a text put in its usual form) was taken.
    const bool refused = taken->failed || (held == taken->before && taken->given != taken->before);
    if (refused)
        description_->setText(QStringLiteral("<b>%1</b><br>Значение «%2» не принято: у компонента «%3».")
                                  .arg(name, typed.toHtmlEscaped(), cell->text().toHtmlEscaped()));
    else if (held != taken->given)
        description_->setText(QStringLiteral("<b>%1</b><br>Значение «%2» принято как «%3».")
                                  .arg(name, typed.toHtmlEscaped(), cell->text().toHtmlEscaped()));
}

std::vector<int> PropertyPane::ApplyGridToComponent(WindowHandle window) {
    set_.SetComponentWindow(window);
    std::vector<int> failed;
    if (!IsWindow(window) || set_.Properties().empty()) return failed;
    auto& list = set_.Properties();
    // Every shown value is written, the cells the user did not edit first and then the edited ones in the order of
    // the edits: where two properties are one value (a state under two names), neither a stale cell nor an earlier
    // edit under the other name may undo the last edit.
    std::vector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [this](int i) { return grid_->EditOrder(i); });
    for (const int i : order) {
        // A property that the grid does not show keeps its value: an absent cell is no value to write.
        if (auto value = grid_->Value(i))
            if (!set_.ApplyValue(list[i], *value)) failed.push_back(i);
    }
    return failed;
}

void PropertyPane::ApplyGroupBox(int index) {
    if (set_.Properties().size() != 2) return;
    CompRecord& record = model_.Component(index);
    if (auto name = grid_->Value(0)) record.caption = name->ToText().value_or(record.caption);
    if (auto colour = grid_->Value(1)) record.color = static_cast<ColorRef>(*colour->ToInt32());
}

void PropertyPane::ApplyPageProperties(int page) {
    if (page < 0 || page >= static_cast<int>(model_.Pages().size())) return;
    if (set_.Properties().size() != 5) return;
    PageRecord& record = model_.Pages()[page];
    auto text = [&](int i) { return grid_->Value(i) ? grid_->Value(i)->ToText().value_or(QString()) : QString(); };
    auto colour = [&](int i, ColorRef old) {
        return grid_->Value(i) ? static_cast<ColorRef>(*grid_->Value(i)->ToInt32()) : old;
    };
    auto flag = [&](int i, bool old) { return grid_->Value(i) ? grid_->Value(i)->ToBool().value_or(old) : old; };
    record.name = text(0);
    record.backColor = colour(1, record.backColor);
    record.foreColor = colour(2, record.foreColor);
    record.coordinateGrid = flag(3, record.coordinateGrid);
    record.startVisibility = flag(4, record.startVisibility);
}

void PropertyPane::Align(AlignCommand command) {
    struct Target {
        int index;
        IDispatch* object;
        std::uint32_t width, height, left, top;
    };
    std::vector<Target> targets;
    for (int index : model_.selectedComponents) {
        if (!model_.HasWindow(index) || model_.Component(index).isOperatorView != operatorView_) continue;
        auto* object = dynamic_cast<IDispatch*>(Window::FromHandle(model_.Component(index).Instance().window));
        if (object == nullptr) continue;
        targets.push_back({index, object, ReadGeometry(*object, kWidth), ReadGeometry(*object, kHeight),
                           ReadGeometry(*object, kLeft), ReadGeometry(*object, kTop)});
    }
    if (targets.empty()) return;
    const Target& ref = targets.front();
    const auto n = static_cast<std::uint32_t>(targets.size());
    std::uint32_t minLeft = UINT32_MAX, maxRight = 0, minTop = UINT32_MAX, maxBottom = 0;
    for (const Target& t : targets) {
        minLeft = std::min(minLeft, t.left);
        maxRight = std::max(maxRight, t.left + t.width);
        minTop = std::min(minTop, t.top);
        maxBottom = std::max(maxBottom, t.top + t.height);
    }
    const std::uint32_t stepX = (maxRight - minLeft) / n + 1;
    const std::uint32_t stepY = (maxBottom - minTop) / n + 1;
    auto half = [](std::uint32_t v) { return static_cast<std::int64_t>(v) / 2; };
    for (std::uint32_t i = 0; i < n; ++i) {
        const Target& t = targets[i];
        if (!model_.HasWindow(t.index)) continue;
        auto put = [&](DispId id, std::int64_t v) {
            t.object->PutProperty(id, Variant(static_cast<std::uint32_t>(v)));
        };
        switch (command) {
            case AlignCommand::Left:
                put(kLeft, ref.left);
                break;
            case AlignCommand::Top:
                put(kTop, ref.top);
                break;
            case AlignCommand::CenterHorizontally:
                put(kTop, half(ref.height) + ref.top - half(t.height));
                break;
            case AlignCommand::CenterVertically:
                put(kLeft, half(ref.width) + ref.left - half(t.width));
                break;
            case AlignCommand::Right:
                put(kLeft, std::int64_t(ref.left) + ref.width - t.width);
                break;
            case AlignCommand::Bottom:
                put(kTop, std::int64_t(ref.top) + ref.height - t.height);
                break;
            case AlignCommand::SameWidth:
                put(kWidth, ref.width);
                break;
            case AlignCommand::SameHeight:
                put(kHeight, ref.height);
                break;
            case AlignCommand::DistributeHorizontally:
                put(kLeft, std::int64_t(i) * stepX + minLeft);
                break;
            case AlignCommand::DistributeVertically:
                put(kTop, std::int64_t(i) * stepY + minTop);
                break;
        }
    }
    // The selection is taken again in the same order, so that the reference stays first.
    std::vector<int> indexes;
    indexes.reserve(targets.size());
    for (const Target& t : targets)
        indexes.push_back(t.index);
    model_.ClearSelection();
    if (model_.HasWindow(indexes.front()))
        for (int index : indexes) {
            model_.selectedComponents.push_back(index);
            model_.Component(index).selected = true;
        }
    model_.SetModified(true);
}

int PropertyPane::ShownComponent() const {
    if (set_.ComponentWindow() == 0 || set_.ProgId().isEmpty() || set_.Properties().empty()) return -1;
    return set_.Properties().front().componentIndex;
}

void PropertyPane::ReloadProperties() {
    const int index = ShownComponent();
    if (index < 0) return;
    // Rebuilt now, the grid would close the editor under the user's hands: the values are shown when it closes.
    if (grid_->IsEditing()) {
        reloadAfterEdit_ = true;
        return;
    }
    set_.ReadFromComponent(index, set_.ComponentWindow(), set_.ProgId(), PropertyScope::BySelection);
    // What the grid shows now is what an edit is compared with.
    set_.snapshot = set_.Properties();
    grid_->Refresh();
}

void PropertyPane::ShowDescription(const QModelIndex& index) {
    const QVariant descriptor = index.data(kDescriptorRole);
    if (!descriptor.isValid() || descriptor.toInt() >= static_cast<int>(set_.Properties().size())) {
        description_->clear();
        return;
    }
    const PropertyDescriptor& d = set_.Properties()[descriptor.toInt()];
    description_->setText(QStringLiteral("<b>%1</b><br>%2").arg(d.name.toHtmlEscaped(), d.description.toHtmlEscaped()));
}

}  // namespace tv
