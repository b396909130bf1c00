// Building the ribbon: the application menu with the recent projects, the three categories with their panels, the
// look menu and help in the tab row, and the quick-access commands.
#include "host/shell/main_frame.h"

#include "host/shell/ribbon.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tv::shell {
namespace {

// The widest and tallest window a dialog program may ask for.
constexpr int kLargestDialogSide = 32767;

// A wide button of the application menu that closes the menu and runs its command.
QToolButton* MenuButton(QAction* action, QMenu* menu, QWidget* parent, int iconSize) {
    auto* button = new QToolButton(parent);
    Ribbon::Follow(button, action);
    // These settings come after Follow, so they have the last word over whatever it has set on the
    // button. The same order is kept for the about button at the end of BuildRibbon.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button sits in the menu as part of an embedded widget, and a click there does not close
    // a QMenu by itself. Without this connection the menu would stay open over the command that it
    // has just started.
    QObject::connect(button, &QToolButton::clicked, menu, &QMenu::close);
    return button;
}

}  // namespace

// A QMenu stacks its actions in rows, so the two columns and the bottom row are laid out in one
// ordinary widget, which then goes into the menu as a single QWidgetAction. The list of recent
// projects gets only its empty layout here; RefreshRecentList fills it.
QMenu* CMainFrame::BuildApplicationMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("applicationMenu"));
    auto* body = new QWidget(menu);
    body->setObjectName(QStringLiteral("applicationMenuBody"));
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    auto* commands = new QVBoxLayout;
    commands->setSpacing(1);
    for (int id : {kFileNew, kFileOpen, kMergeProjects, kFileSave, kFileSaveAs, kCloseAllWindows}) {
        commands->addWidget(MenuButton(commands_.Action(id), menu, body, 32));
    }
    auto* line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    commands->addWidget(line);
    commands->addWidget(MenuButton(commands_.Action(kExit), menu, body, 32));
    // The list of recent projects can be taller than this column. The stretch takes up the spare
    // height, so the buttons stay together at the top.
    commands->addStretch(1);
    columns->addLayout(commands);

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    columns->addWidget(divider);

    // Kept in a member because RefreshRecentList replaces the contents each time the list changes,
    // while this widget and its layout stay for the life of the menu.
    recentList_ = new QWidget(body);
    recentList_->setObjectName(QStringLiteral("recentFiles"));
    // The width is fixed, so a long project name cannot widen the whole menu.
    recentList_->setFixedWidth(300);
    auto* recent = new QVBoxLayout(recentList_);
    recent->setContentsMargins(6, 0, 0, 0);
    recent->setSpacing(1);
    columns->addWidget(recentList_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QToolButton* leave = MenuButton(commands_.Action(kAppExit), menu, body, 16);
    // MenuButton lets its buttons grow sideways. This one goes back to a fixed size, so that the
    // stretch before it pushes it to the right edge.
    leave->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(leave);
    outer->addLayout(bottom);

    auto* holder = new QWidgetAction(menu);
    // The action takes ownership of the body here, and the menu owns the action, so deleting the
    // menu frees everything built above.
    holder->setDefaultWidget(body);
    menu->addAction(holder);
    return menu;
}

// Changes the list in memory first, then writes it to the settings and rebuilds the buttons from
// it. The buttons are refreshed whatever the result of the write, which goes to SettingsWritten.
void CMainFrame::AddRecentFile(const QString& path) {
    recent_.Add(path);
    SettingsWritten(recent_.Write());
    RefreshRecentList();
}

// Rebuilds the whole list instead of patching it, so the numbers match the order of
// recent_.Paths(). Before BuildApplicationMenu has made the list widget there is nothing to fill,
// and the call does nothing.
void CMainFrame::RefreshRecentList() {
    if (recentList_ == nullptr) return;
    // The cast is unchecked and relies on BuildApplicationMenu giving this widget a QVBoxLayout. A
    // different layout there needs a change here too.
    auto* layout = static_cast<QVBoxLayout*>(recentList_->layout());
    // takeAt hands the item over to the caller, so both the widget and its layout item are deleted
    // here. The closing stretch has no widget; deleting its null pointer does nothing. The loop
    // ends when takeAt(0) finds the layout empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* header = new QLabel(QStringLiteral("Недавно открытые документы"), recentList_);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);
    int number = 1;
    for (const QString& path : recent_.Paths()) {
        auto* entry = new QToolButton(recentList_);
        // Numbers start at 1, so a first project displayed as "Pump" reads "1  Pump". The name is
        // filled in last, so a percent sign inside it is not taken for a marker. The full path is
        // left to the tooltip.
        entry->setText(QStringLiteral("%1  %2").arg(number++).arg(RecentFiles::DisplayName(path)));
        entry->setToolTip(path);
        entry->setAutoRaise(true);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The path is captured by value, because the loop's reference is gone long before anyone
        // clicks.
        connect(entry, &QToolButton::clicked, this, [this, path] {
            // These entries are not made by MenuButton, so they close the menu themselves, and do
            // so before the project starts to open.
            appMenu_->close();
            OnOpenDocument(path);
        });
        layout->addWidget(entry);
    }
    layout->addStretch(1);
}

// Commands are placed by id, and one id may appear in several places: kFileNew, kFileOpen and
// kFileSave are both in the application menu and among the quick-access commands. Panels and their
// entries are added in the order in which they are to appear.
void CMainFrame::BuildRibbon() {
    ribbon_ = new Ribbon(this);
    // The ribbon takes the place of the menu bar, and the main window owns it from here on.
    setMenuWidget(ribbon_);
    const auto action = [this](int id) { return commands_.Action(id); };

    appMenu_ = BuildApplicationMenu();
    ribbon_->SetApplicationMenu(QStringLiteral("Файл"), QStringLiteral("Файл"), appMenu_);

    RibbonCategory* home = ribbon_->AddCategory(QStringLiteral("&Главная панель"));
    RibbonPanel* clipboard = home->AddPanel(QStringLiteral("Копирование\\вставка\n"));
    clipboard->AddLarge(action(kPaste));
    clipboard->AddSmall(action(kCopy));
    clipboard->AddSmall(action(kSelectAll));

    RibbonPanel* project = home->AddPanel(QStringLiteral("Работа с проектом TALVANE"));
    project->AddLarge(action(kOperatorInterface));
    project->AddSeparator();
    project->AddSmall(action(kRunProject));
    project->AddCheck(action(kCompileProgram));
    project->AddCheck(action(kSaveConfigOnClose));
    project->AddSeparator();
    project->AddCheck(action(kAsDialog));
    // Both fields get a validator below that accepts 1 to 32767: 498 passes, 0 does not. An empty
    // field counts as unfinished input, not as an error, so code that reads these fields can meet
    // one.
    cxEdit_ = project->AddEdit(action(kDialogWidth), QStringLiteral("CX"), QStringLiteral("498"), 50);
    cyEdit_ = project->AddEdit(action(kDialogHeight), QStringLiteral("CY "), QStringLiteral("200"), 50);
    // A dialog program's window is as large as these say, so they take sizes only.
    for (QLineEdit* edit : {cxEdit_, cyEdit_})
        edit->setValidator(new QIntValidator(1, kLargestDialogSide, edit));
    project->AddCheck(action(kAsFullWindow));

    RibbonPanel* align = home->AddPanel(QStringLiteral("Выравнивание компонентов"));
    for (int id : {kAlignLeft, kAlignVerticalCentre, kAlignRight})
        align->AddSmall(action(id));
    align->AddSeparator();
    for (int id : {kAlignTop, kAlignHorizontalCentre, kAlignBottom})
        align->AddSmall(action(id));
    align->AddSeparator();
    for (int id : {kSameWidth, kSameHeight})
        align->AddSmall(action(id));
    align->AddSeparator();
    for (int id : {kSpaceHorizontally, kSpaceVertically})
        align->AddSmall(action(id));

    RibbonPanel* zoom = home->AddPanel(QStringLiteral("Масштабирование"));
    zoom->AddLarge(action(kAutoScale));

    // The look menu sits in the tab row.
    auto* looks = new QToolButton;
    looks->setObjectName(QStringLiteral("lookMenu"));
    looks->setText(QStringLiteral("Стили TALVANE 3.2"));
    looks->setToolTip(QStringLiteral("Изменить стиль"));
    looks->setStatusTip(QStringLiteral("Выберите одну из тем оформления программы"));
    // The button has no command of its own, so a press opens the menu at once.
    looks->setPopupMode(QToolButton::InstantPopup);
    looks->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // setMenu does not take ownership of a menu, so the button is made its parent and frees it.
    auto* lookMenu = new QMenu(looks);
    lookMenu->setObjectName(QStringLiteral("lookMenuItems"));
    for (int id :
         {kLookXp1, kLookXp2, kLookWindows7, kLookOfficeBlue, kLookOfficeBlack, kLookOfficeSilver, kLookOfficeAqua}) {
        lookMenu->addAction(action(id));
    }
    looks->setMenu(lookMenu);
    ribbon_->AddTabRowWidget(looks);

    RibbonCategory* workspace = ribbon_->AddCategory(QStringLiteral("Рабочая среда"));
    RibbonPanel* show = workspace->AddPanel(QStringLiteral("Отображение"));
    for (int id :
         {kShowStatusBar, kShowPalette, kShowProperties, kShowProjectTree, kShowWatch, kScrollBarsWhileRunning}) {
        show->AddCheck(action(id));
    }
    RibbonPanel* mode = workspace->AddPanel(QStringLiteral("Режим работы"));
    for (int id : {kFullScreenProgram, kFullScreenPage, kGridLinkage})
        mode->AddCheck(action(id));
    RibbonPanel* exchange = workspace->AddPanel(QStringLiteral("Протоколы обмена"));
    exchange->AddLarge(action(kOpcTags));

    RibbonCategory* configuring = ribbon_->AddCategory(QStringLiteral("Конфигурирование"));
    RibbonPanel* configuration = configuring->AddPanel(QStringLiteral("Конфигурация"));
    configuration->AddLarge(action(kProjectConfiguration));
    configuration->AddSeparator();
    configuration->AddSmall(action(kSaveConfiguration));
    configuration->AddCheck(action(kCheckConfiguration));

    for (int id : {kFileNew, kFileOpen, kFileSave})
        ribbon_->AddQuickAccess(action(id));
    auto* about = new QToolButton;
    about->setObjectName(QStringLiteral("aboutButton"));
    Ribbon::Follow(about, action(kAbout));
    // The text is cleared after Follow, and the icon-only style keeps the button small enough for
    // the tab row.
    about->setText(QString());
    about->setToolButtonStyle(Qt::ToolButtonIconOnly);
    about->setIconSize(QSize(16, 16));
    ribbon_->AddTabRowWidget(about);
    // Index 0 is the home category, the first one added. The choice is made last, when all the
    // categories and their panels are in place.
    ribbon_->SelectCategory(0);
}

}  // namespace tv::shell
