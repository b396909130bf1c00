// The configuration dialog's windows.
#include "host/panes/configuration_dialog.h"

#include "host/panes/edit_subclasses.h"
#include "host/panes/pane_tree.h"
#include "host/project/common.h"
#include "host/project/property_set.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>

namespace tv {
namespace {

// Edits a ProjectConfiguration in place, with widgets nested as the data is: a sheet per tab, a
// frame per parameter, a row per binding. The widgets keep indexes and look their entry up at each
// use, because a reference would go stale when a vector grows. Entries are added and removed only
// at the end, which keeps those indexes right. When adding, the data comes first and the widget
// second, since a new widget reads its entry at once. Changes reach the configuration directly and
// mark the model modified, so there is no step that applies them.
constexpr int kNameWidth = 240, kFieldHeight = 24, kButtonWidth = 80;
constexpr int kComponentButtonWidth = 300, kPropertyButtonWidth = 200, kRowButtonHeight = 21;

// A push button inside a QDialog is auto-default unless told otherwise, so each button here is
// made through this function.
QPushButton* PlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Enter never presses a button of the dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Opens the menu at the mouse pointer and returns the command chosen. Callers test the result
// against their own range of commands and take anything outside it as no choice.
int ChosenFromMenu(const QWidget& owner, const std::vector<MenuItem>& items) {
    (void)owner;
    const QPoint at = QCursor::pos();
    return Questions::Current().PopupMenu(0, items, at.x(), at.y());
}

}  // namespace

// --- MessageWindow ------------------------------------------------------------------------------------------------

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler)) {
    // The window has no parent and an empty rectangle: it serves as a handle to which child
    // controls can send their messages.
    CreateWindowAs(nullptr, 0, Rect{}, false);
}

MessageWindow::~MessageWindow() {
    // Done in the destructor's body, while handler_ still exists for a message that arrives during
    // destruction.
    DestroyWindow();
}

LResult MessageWindow::WindowProc(Message message, WParam wParam, LParam lParam) {
    // Messages from UserMessage(0) upwards go to the handler and are answered with 0; the rest, or
    // all of them when the handler is empty, take the base class's route.
    if (message >= UserMessage(0) && handler_) {
        handler_(message);
        return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
}

// --- CComponentProperty -------------------------------------------------------------------------------------------

CComponentProperty::CComponentProperty(CConfigurationDlg& dialog, int tab, int parameter, int binding, QWidget* parent)
    : QWidget(parent), dialog_(dialog), tab_(tab), parameter_(parameter), binding_(binding) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    componentButton_ = PlainButton(ConfigBinding::kNewComponent, this);
    componentButton_->setObjectName(QStringLiteral("componentButton"));
    componentButton_->setFixedSize(kComponentButtonWidth, kRowButtonHeight);
    propertyButton_ = PlainButton(ConfigBinding::kNewComponent, this);
    propertyButton_->setObjectName(QStringLiteral("propertyButton"));
    propertyButton_->setFixedSize(kPropertyButtonWidth, kRowButtonHeight);
    layout->addWidget(componentButton_);
    layout->addWidget(propertyButton_);
    layout->addStretch(1);
    connect(componentButton_, &QPushButton::clicked, this, &CComponentProperty::PopUpComponentMenu);
    connect(propertyButton_, &QPushButton::clicked, this, &CComponentProperty::PopUpPropertyMenu);
    // Replaces the placeholder texts with those of the binding, which must therefore be in the
    // configuration before the row is built.
    Refresh();
}

// The three indexes must name an existing binding. Use the reference at once: adding or removing
// entries at any level may invalidate it.
ConfigBinding& CComponentProperty::Binding() const {
    return dialog_.Configuration()
        .tabs[static_cast<std::size_t>(tab_)]
        .parameters[static_cast<std::size_t>(parameter_)]
        .bindings[static_cast<std::size_t>(binding_)];
}

void CComponentProperty::Refresh() {
    const ConfigBinding& binding = Binding();
    componentButton_->setText(binding.caption);
    // The button has a fixed width, so the tooltip gives the whole of a caption that does not fit.
    componentButton_->setToolTip(binding.caption);
    propertyButton_->setText(binding.property);
}

void CComponentProperty::PopUpComponentMenu() {
    const int chosen = ChosenFromMenu(*this, dialog_.ComponentMenu());
    if (chosen >= kFirstComponentCommand && chosen <= kLastComponentCommand) ChooseComponent(chosen);
}

void CComponentProperty::ChooseComponent(int command) {
    // Undoes the offset that BuildComponentMenu adds: the command kFirstComponentCommand + 7
    // stands for component index 7.
    ProjectConfiguration::ChooseComponent(dialog_.Model(), Binding(), command - kFirstComponentCommand);
    dialog_.MarkModified();
    Refresh();
}

void CComponentProperty::PopUpPropertyMenu() {
    CCommon& model = dialog_.Model();
    const ConfigBinding& binding = Binding();
    // The properties are read from the component's window, so without one there is nothing to list
    // and no menu opens.
    if (!model.HasWindow(binding.component)) return;
    const CompRecord& record = model.Component(binding.component);
    ComponentPropertySet set(model);
    set.ReadFromComponent(binding.component, record.Instance().window, record.progId);
    std::vector<MenuItem> items;
    // Both ends of the command range are usable, hence the + 1; properties beyond the range are
    // left out of the menu rather than given commands outside it.
    const int count =
        std::min<int>(static_cast<int>(set.Properties().size()), kLastPropertyCommand - kFirstPropertyCommand + 1);
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back({.id = kFirstPropertyCommand + i, .text = set.Properties()[static_cast<std::size_t>(i)].name});
    const int chosen = ChosenFromMenu(*this, items);
    // The upper limit is the number of items shown, not the end of the command range, so the index
    // into `items` stays within bounds.
    if (chosen >= kFirstPropertyCommand && chosen < kFirstPropertyCommand + count)
        ChooseProperty(items[static_cast<std::size_t>(chosen - kFirstPropertyCommand)].text);
}

void CComponentProperty::ChooseProperty(const QString& name) {
    // Only the property's name is stored; the component of the binding stays as it was.
    Binding().property = name;
    dialog_.MarkModified();
    Refresh();
}

// --- CConfigProperty ----------------------------------------------------------------------------------------------

CConfigProperty::CConfigProperty(CConfigurationDlg& dialog, int tab, int parameter, QWidget* parent)
    : QFrame(parent), dialog_(dialog), tab_(tab), parameter_(parameter), window_([this](Message message) {
          // Double clicks on the label and Enter or Escape in the rename edit arrive here as
          // messages to window_.
          OnMessage(message);
      }) {
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    // The label and the rename edit are given window_'s handle, so that window has to exist first;
    // the initialiser list sees to it.
    nameLabel_ = new CMyStatic(window_.Handle(), this);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setFixedSize(kNameWidth, kFieldHeight);
    nameLabel_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    nameLabel_->setWordWrap(false);
    nameLabel_->setToolTip(QStringLiteral("Двойной щелчок меняет название"));
    renameEdit_ = new CMyEdit(window_.Handle(), this);
    renameEdit_->setObjectName(QStringLiteral("renameEdit"));
    renameEdit_->setFixedSize(kNameWidth, kFieldHeight);
    renameEdit_->hide();
    valueEdit_ = new QLineEdit(this);
    valueEdit_->setObjectName(QStringLiteral("valueEdit"));
    valueEdit_->setFixedWidth(kNameWidth);
    addButton_ = PlainButton(QStringLiteral("Добавить"), this);
    removeButton_ = PlainButton(QStringLiteral("Удалить"), this);
    for (QPushButton* button : {addButton_, removeButton_})
        button->setFixedSize(kButtonWidth, kFieldHeight);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch(1);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(2);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);

    // The label and the rename edit share one cell, and one of them is hidden at a time, so
    // renaming does not shift the grid.
    grid->addWidget(nameLabel_, 0, 0);
    grid->addWidget(renameEdit_, 0, 0);
    grid->addWidget(valueEdit_, 1, 0, Qt::AlignTop);
    grid->addLayout(buttons, 0, 1);
    // The rows span the value's grid row and the stretching one beneath it, so a long list of
    // bindings does not push the value field down.
    grid->addLayout(rowsLayout_, 1, 1, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    const ConfigParameter& p = Parameter();
    nameLabel_->setText(p.name);
    // Set before textChanged is connected; otherwise merely opening the dialog would mark the
    // project as modified.
    valueEdit_->setText(p.value);
    connect(valueEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Parameter().value = text;
        dialog_.MarkModified();
    });
    connect(addButton_, &QPushButton::clicked, this, &CConfigProperty::AddBinding);
    connect(removeButton_, &QPushButton::clicked, this, &CConfigProperty::RemoveLastBinding);
    // Makes widgets for bindings that are there already, so it calls AddRow and not AddBinding,
    // which would append new ones.
    for (std::size_t k = 0; k < p.bindings.size(); ++k)
        AddRow();
    setTabOrder(valueEdit_, addButton_);
    setTabOrder(addButton_, removeButton_);
}

CConfigProperty::~CConfigProperty() = default;

// Looked up anew at each call, because adding a parameter or a tab may move the entries in memory.
ConfigParameter& CConfigProperty::Parameter() const {
    return dialog_.Configuration()
        .tabs[static_cast<std::size_t>(tab_)]
        .parameters[static_cast<std::size_t>(parameter_)];
}

void CConfigProperty::OnMessage(Message message) {
    if (message == CMyStatic::kDoubleClicked) {
        BeginRename();
    } else if (message == CMyEdit::kEnter) {
        // Acts only while the edit is on show: a stray Enter after the rename has ended would
        // otherwise write the edit's leftover text over the name.
        if (renameEdit_->isVisible()) EndRename();
    } else if (message == CMyEdit::kEscape) {
        if (renameEdit_->isVisible()) CancelRename();
    }
}

void CConfigProperty::BeginRename() {
    // Filled from the configuration each time, so text left from a cancelled rename does not come
    // back.
    renameEdit_->setText(Parameter().name);
    nameLabel_->hide();
    renameEdit_->show();
    renameEdit_->selectAll();
    renameEdit_->setFocus(Qt::OtherFocusReason);
}

void CConfigProperty::EndRename() {
    // Compared before the assignment below, so confirming an unchanged name leaves the modified
    // flag alone.
    if (Parameter().name != renameEdit_->text()) dialog_.MarkModified();
    Parameter().name = renameEdit_->text();
    nameLabel_->setText(Parameter().name);
    nameLabel_->show();
    renameEdit_->hide();
    renameEdit_->clearFocus();
}

// The configuration and the label were not touched while the edit was open, so swapping the two
// widgets back is enough.
void CConfigProperty::CancelRename() {
    nameLabel_->show();
    renameEdit_->hide();
    renameEdit_->clearFocus();
}

void CConfigProperty::AddRow() {
    // RowCount() is read before the row joins rows_, so it is the new binding's index: with two
    // rows present the new one gets 2.
    auto* row = new CComponentProperty(dialog_, tab_, parameter_, RowCount(), this);
    // Taken before push_back, or rows_.back() would be the new row itself. The first row follows
    // the remove button in the tab order.
    QWidget* previous = rows_.empty() ? static_cast<QWidget*>(removeButton_) : &rows_.back()->PropertyButton();
    rows_.push_back(row);
    rowsLayout_->addWidget(row);
    setTabOrder(previous, &row->ComponentButton());
    setTabOrder(&row->ComponentButton(), &row->PropertyButton());
}

void CConfigProperty::AddBinding() {
    // The binding must exist before AddRow, whose new row reads it in its constructor.
    Parameter().bindings.emplace_back();
    dialog_.MarkModified();
    AddRow();
}

void CConfigProperty::RemoveLastBinding() {
    if (rows_.empty()) return;
    // Deleting the widget also takes it out of its layout and parent. It goes before its binding,
    // so no row is left pointing past the end.
    delete rows_.back();
    rows_.pop_back();
    Parameter().bindings.pop_back();
    dialog_.MarkModified();
}

// --- CConfigSheet -------------------------------------------------------------------------------------------------

CConfigSheet::CConfigSheet(CConfigurationDlg& dialog, int tab, QWidget* parent)
    : QScrollArea(parent), dialog_(dialog), tab_(tab) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    layout_ = new QVBoxLayout(inner);
    layout_->setContentsMargins(4, 8, 4, 4);
    layout_->setSpacing(4);
    // This stretch must remain the layout's last item, because AddWindow inserts just before the
    // last one.
    layout_->addStretch(1);
    setWidget(inner);
}

// `parameter` must already be in the configuration, as the new frame reads its name, value and
// bindings while it is built.
void CConfigSheet::AddWindow(int parameter) {
    auto* window = new CConfigProperty(dialog_, tab_, parameter, widget());
    // Before the stretch that keeps the parameters at the top.
    layout_->insertWidget(layout_->count() - 1, window);
    parameters_.push_back(window);
    window->show();
}

void CConfigSheet::Fill() {
    const auto& parameters = dialog_.Configuration().tabs[static_cast<std::size_t>(tab_)].parameters;
    // Starts at the first parameter without a window: with two windows and five parameters it adds
    // 2, 3 and 4. A repeated call adds nothing.
    for (int j = ParameterCount(); j < static_cast<int>(parameters.size()); ++j)
        AddWindow(j);
}

void CConfigSheet::AddParameter() {
    dialog_.Configuration().tabs[static_cast<std::size_t>(tab_)].parameters.emplace_back();
    dialog_.MarkModified();
    // The window is not there yet, so the count of windows equals the index of the parameter just
    // appended.
    AddWindow(ParameterCount());
}

void CConfigSheet::RemoveLastParameter() {
    if (parameters_.empty()) return;
    // The window goes first and its parameter after it, so that no window outlives the entry it
    // looks up.
    delete parameters_.back();
    parameters_.pop_back();
    dialog_.Configuration().tabs[static_cast<std::size_t>(tab_)].parameters.pop_back();
    dialog_.MarkModified();
}

// --- CConfigurationDlg --------------------------------------------------------------------------------------------

CConfigurationDlg::CConfigurationDlg(CCommon& model, ProjectConfiguration& configuration, QWidget* parent)
    : QDialog(parent), model_(model), configuration_(configuration) {
    setObjectName(QStringLiteral("configurationDialog"));
    setWindowTitle(kTitle);
    setModal(false);
    resize(800, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The order matters twice: Button() turns an id into a position by subtracting kAddTab, and
    // the connections below use positions 0 to 3.
    const std::pair<int, const char*> buttons[] = {{kAddTab, "Добавить вкладку"},
                                                   {kRemoveTab, "Удалить вкладку"},
                                                   {kAddParameter, "Добавить параметр"},
                                                   {kRemoveParameter, "Удалить параметр"}};
    for (const auto& [id, text] : buttons) {
        QPushButton* button = PlainButton(QString::fromUtf8(text), this);
        button->setProperty("controlId", id);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("configurationTabs"));
    layout->addWidget(tabs_, 1);
    connect(buttons_[0], &QPushButton::clicked, this, &CConfigurationDlg::OnAddTab);
    connect(buttons_[1], &QPushButton::clicked, this, &CConfigurationDlg::OnRemoveTab);
    connect(buttons_[2], &QPushButton::clicked, this, &CConfigurationDlg::OnAddParameter);
    connect(buttons_[3], &QPushButton::clicked, this, &CConfigurationDlg::OnRemoveParameter);
    // Builds sheets for the tabs that the configuration already holds.
    Refresh();
}

CConfigurationDlg::~CConfigurationDlg() = default;

void CConfigurationDlg::MarkModified() const {
    model_.SetModified(true);
}

QPushButton& CConfigurationDlg::Button(int id) const {
    return *buttons_[static_cast<std::size_t>(id - kAddTab)];
}

// Walks the tree from its root item through groups and types to instances and makes a menu of the
// same three levels. The rows open this menu, and a chosen command carries the component's index.
// Without a tree or a root item the menu stays empty.
void CConfigurationDlg::BuildComponentMenu() {
    componentMenu_.clear();
    if (tree_ == nullptr) return;
    const QStandardItem* root = tree_->invisibleRootItem()->child(0);
    if (root == nullptr) return;
    for (int g = 0; g < root->rowCount(); ++g) {
        const QStandardItem* group = root->child(g);
        MenuItem groupItem{.text = group->text()};
        for (int t = 0; t < group->rowCount(); ++t) {
            const QStandardItem* type = group->child(t);
            MenuItem typeItem{.text = type->text()};
            for (int i = 0; i < type->rowCount(); ++i) {
                const QStandardItem* instance = type->child(i);
                if (instance->data(kItemKindRole).toInt() != static_cast<int>(PaneItemKind::Instance)) continue;
                const int index = instance->data(kComponentIndexRole).toInt();
                // An index outside the command range is skipped: its command would fail the range
                // check in PopUpComponentMenu or mean something else.
                if (index < 0 ||
                    index > CComponentProperty::kLastComponentCommand - CComponentProperty::kFirstComponentCommand)
                    continue;
                typeItem.submenu.push_back(
                    {.id = CComponentProperty::kFirstComponentCommand + index, .text = instance->text()});
            }
            // A type without instances would be a submenu of nothing; it shows as a disabled entry.
            if (typeItem.submenu.empty()) typeItem.enabled = false;
            groupItem.submenu.push_back(std::move(typeItem));
        }
        // Only a group without types is disabled; one whose types are all disabled still opens and
        // shows them.
        if (groupItem.submenu.empty()) groupItem.enabled = false;
        componentMenu_.push_back(std::move(groupItem));
    }
}

void CConfigurationDlg::AddTab(const QString& name, bool show) {
    // Serves new tabs and loaded ones alike. With three tabs and three sheets it appends a tab;
    // with four tabs and three sheets it only makes the sheet for index 3. On that second path
    // `name` may refer into the tabs themselves, and it stays valid because nothing is appended.
    if (static_cast<int>(configuration_.tabs.size()) <= SheetCount()) configuration_.tabs.push_back({name, {}});
    // SheetCount() is read before the sheet is stored, so it is the index of the tab the sheet
    // will show.
    auto* sheet = new CConfigSheet(*this, SheetCount(), tabs_);
    sheets_.push_back(sheet);
    sheet->Fill();
    tabs_->addTab(sheet, name);
    if (show) {
        tabs_->setCurrentWidget(sheet);
        sheet->show();
    }
}

void CConfigurationDlg::Refresh() {
    // Tabs that a load appended get their sheets; those there already stay as they are.
    for (int i = SheetCount(); i < static_cast<int>(configuration_.tabs.size()); ++i)
        AddTab(configuration_.tabs[static_cast<std::size_t>(i)].name, false);
    // Tabs that had their sheets may have gained parameters; for the sheets just made this adds
    // nothing.
    for (CConfigSheet* sheet : sheets_)
        sheet->Fill();
}

void CConfigurationDlg::OnAddTab() {
    // Numbers start from 0: with three tabs present the new one is called "TAB 3".
    AddTab(QStringLiteral("TAB %1").arg(SheetCount()), true);
    MarkModified();
}

bool CConfigurationDlg::Confirm(const QString& question) const {
    // Any answer other than Yes counts as a refusal.
    return Questions::Current().Message(0, question, kTitle, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

void CConfigurationDlg::OnRemoveTab() {
    if (sheets_.empty()) return;
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить последнюю вкладку?"))) return;
    // The last tab goes, whichever one is on show, so the tab indexes held by the other sheets
    // stay right.
    CConfigSheet* last = sheets_.back();
    sheets_.pop_back();
    // removeTab only takes the page out of the tab widget and does not delete it, hence the delete
    // that follows.
    tabs_->removeTab(tabs_->indexOf(last));
    delete last;
    configuration_.tabs.pop_back();
    MarkModified();
}

void CConfigurationDlg::OnAddParameter() {
    // Works on the tab on show; with no tabs the current widget is null and nothing happens.
    if (auto* sheet = qobject_cast<CConfigSheet*>(tabs_->currentWidget())) sheet->AddParameter();
}

void CConfigurationDlg::OnRemoveParameter() {
    auto* sheet = qobject_cast<CConfigSheet*>(tabs_->currentWidget());
    if (sheet == nullptr) return;
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить последний параметр?"))) return;
    sheet->RemoveLastParameter();
}

void CConfigurationDlg::showEvent(QShowEvent* event) {
    // Rebuilt whenever the dialog is shown, so the menu follows the tree's instances as they are
    // at that moment.
    BuildComponentMenu();
    Refresh();
    QDialog::showEvent(event);
}

void CConfigurationDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape neither close the dialog nor press a button; the rename edit has its own use of them.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CConfigurationDlg::reject() {
    // The close box hides the dialog; Escape never gets here.
    hide();
}

// Replaces the base class's accept, which would close the dialog; edits are in the configuration
// already, so there is nothing to confirm.
void CConfigurationDlg::accept() {}

}  // namespace tv
