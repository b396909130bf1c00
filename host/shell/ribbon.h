// The ribbon: a row of category tabs over panels of large and small command buttons, with the application button,
// the quick-access toolbar and widgets at the right of the tab row. Every button acts through its command's QAction.
#pragma once

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tv::shell {

// The colours of the ribbon in the current application look.
struct RibbonColors {
    QColor tabRow;    // behind the tabs and the quick-access bar
    QColor panelTop;  // the panels' area, a vertical gradient
    QColor panelBottom;
    QColor border;
    QColor text;
    QColor caption;  // panel captions
    QColor accent;   // the application button and the current tab's mark
    QColor hover;
};

class RibbonPanel : public QFrame {
    Q_OBJECT

public:
    RibbonPanel(const QString& caption, QWidget* parent);

    const QString& Caption() const { return caption_; }
    void AddLarge(QAction* action);
    void AddSmall(QAction* action);
    void AddCheck(QAction* action);
    QLineEdit* AddEdit(QAction* action, const QString& label, const QString& text, int width);
    void AddSeparator();
    // Small buttons show their icons only.
    void SetCompact(bool compact);
    // About how much narrower the panel gets when compact.
    int CompactSaving() const;

private:
    QVBoxLayout* SmallColumn();

    QList<QToolButton*> smallButtons_;
    QString caption_;
    QHBoxLayout* columns_ = nullptr;
    QVBoxLayout* column_ = nullptr;  // the column that small items go into, or null
    int columnItems_ = 0;
};

class RibbonCategory : public QWidget {
    Q_OBJECT

public:
    RibbonCategory(const QString& name, QWidget* parent);

    const QString& Name() const { return name_; }
    RibbonPanel* AddPanel(const QString& caption);
    const QList<RibbonPanel*>& Panels() const { return panels_; }

private:
    QString name_;
    QHBoxLayout* layout_ = nullptr;
    QList<RibbonPanel*> panels_;
};

class Ribbon : public QWidget {
    Q_OBJECT

public:
    explicit Ribbon(QWidget* parent = nullptr);

    // The application button opens this menu; it is not owned.
    void SetApplicationMenu(const QString& label, const QString& toolTip, QMenu* menu);
    QToolButton* ApplicationButton() const { return appButton_; }
    void AddQuickAccess(QAction* action);
    RibbonCategory* AddCategory(const QString& name);
    // A widget at the right end of the tab row, such as the look menu or help.
    void AddTabRowWidget(QWidget* widget);

    QList<RibbonCategory*> Categories() const { return categories_; }
    void SelectCategory(int index);

    void SetColors(const RibbonColors& colors);

    // A minimised ribbon shows its tab rows only; choosing a tab brings the panels back.
    void SetMinimized(bool minimized);
    bool IsMinimized() const;

    // Tool and check buttons of a command follow its action: state, icon and tooltip.
    static void Follow(QToolButton* button, QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitPanels();

    RibbonColors colors_;
    QToolButton* appButton_ = nullptr;
    QHBoxLayout* quickAccess_ = nullptr;
    QHBoxLayout* tabRow_ = nullptr;
    QHBoxLayout* tabRowEnd_ = nullptr;
    QButtonGroup* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QList<RibbonCategory*> categories_;
    QHash<RibbonCategory*, int> fullWidths_;
};

}  // namespace tv::shell
