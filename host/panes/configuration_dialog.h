// The dialog "Конфигурация проекта": a tab for each group of parameters, a frame for each parameter with its name
// (renamed in place by a double click), its value and its bindings, and a row of two buttons for each binding that
// choose the component from a menu of the project tree and then one of its properties. The dialog edits the
// project's configuration directly; closing it only hides it.
#pragma once

#include "host/project/configuration.h"
#include "platform/window/questions.h"
#include "platform/window/window.h"

#include <QDialog>
#include <QFrame>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QVBoxLayout;

namespace tv {

class CCommon;
class CMyEdit;
class CMyStatic;
class CConfigurationDlg;

// A plain window that hands its messages to a function: the target of the in-place editors' messages.
class MessageWindow final : public Window {
public:
    using Handler = std::function<void(Message)>;
    explicit MessageWindow(Handler handler);
    ~MessageWindow() override;

protected:
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override;

private:
    Handler handler_;
};

// One binding's row: the component button and the property button.
class CComponentProperty final : public QWidget {
    Q_OBJECT
public:
    // Menu commands: a component of the table, a property of the bound component.
    static constexpr int kFirstComponentCommand = 11024, kLastComponentCommand = 21023;
    static constexpr int kFirstPropertyCommand = 2024, kLastPropertyCommand = 2123;

    CComponentProperty(CConfigurationDlg& dialog, int tab, int parameter, int binding, QWidget* parent);

    QPushButton& ComponentButton() const { return *componentButton_; }
    QPushButton& PropertyButton() const { return *propertyButton_; }

    void PopUpComponentMenu();
    void PopUpPropertyMenu();
    void ChooseComponent(int command);
    void ChooseProperty(const QString& name);
    // The buttons show the binding.
    void Refresh();

private:
    ConfigBinding& Binding() const;

    CConfigurationDlg& dialog_;
    int tab_, parameter_, binding_;
    QPushButton* componentButton_ = nullptr;
    QPushButton* propertyButton_ = nullptr;
};

// One parameter: its name, its value and its bindings.
class CConfigProperty final : public QFrame {
    Q_OBJECT
public:
    CConfigProperty(CConfigurationDlg& dialog, int tab, int parameter, QWidget* parent);
    ~CConfigProperty() override;

    CMyStatic& NameLabel() const { return *nameLabel_; }
    CMyEdit& RenameEdit() const { return *renameEdit_; }
    QLineEdit& ValueEdit() const { return *valueEdit_; }
    QPushButton& AddButton() const { return *addButton_; }
    QPushButton& RemoveButton() const { return *removeButton_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    CComponentProperty& Row(int k) const { return *rows_[static_cast<std::size_t>(k)]; }

    void BeginRename();
    void EndRename();
    void CancelRename();
    void AddBinding();
    void RemoveLastBinding();

private:
    ConfigParameter& Parameter() const;
    void AddRow();
    void OnMessage(Message message);

    CConfigurationDlg& dialog_;
    int tab_, parameter_;
    MessageWindow window_;
    CMyStatic* nameLabel_ = nullptr;
    CMyEdit* renameEdit_ = nullptr;
    QLineEdit* valueEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<CComponentProperty*> rows_;
};

// One tab: its parameters, one under the other.
class CConfigSheet final : public QScrollArea {
    Q_OBJECT
public:
    CConfigSheet(CConfigurationDlg& dialog, int tab, QWidget* parent);

    int ParameterCount() const { return static_cast<int>(parameters_.size()); }
    CConfigProperty& Parameter(int j) const { return *parameters_[static_cast<std::size_t>(j)]; }
    void AddParameter();
    void RemoveLastParameter();
    // Shows one window for each parameter the tab holds.
    void Fill();

private:
    void AddWindow(int parameter);

    CConfigurationDlg& dialog_;
    int tab_;
    QVBoxLayout* layout_ = nullptr;
    std::vector<CConfigProperty*> parameters_;
};

class CConfigurationDlg final : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Конфигурация проекта");

    CConfigurationDlg(CCommon& model, ProjectConfiguration& configuration, QWidget* parent = nullptr);
    ~CConfigurationDlg() override;

    CCommon& Model() const { return model_; }
    // Every edit of the configuration is an edit of the project.
    void MarkModified() const;
    ProjectConfiguration& Configuration() const { return configuration_; }
    // The project tree's items, which the component menu lists; not owned.
    void SetProjectTree(const QStandardItemModel* tree) { tree_ = tree; }
    // The component menu: a submenu for each group below the tree's root, one for each type in it, and a command
    // for each instance (11024 + its record index).
    void BuildComponentMenu();
    const std::vector<MenuItem>& ComponentMenu() const { return componentMenu_; }

    QTabWidget& Tabs() const { return *tabs_; }
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    CConfigSheet& Sheet(int i) const { return *sheets_[static_cast<std::size_t>(i)]; }
    QPushButton& Button(int id) const;

    // A new tab at the end with that name, selected, its sheet shown when `show` is set.
    void AddTab(const QString& name, bool show);
    // The buttons' work.
    void OnAddTab();
    void OnRemoveTab();
    void OnAddParameter();
    void OnRemoveParameter();
    // The configuration changed underneath (a project was loaded or merged): tabs come for what is new.
    void Refresh();

    // Button ids of the dialog.
    enum ButtonId { kAddTab = 1098, kRemoveTab = 1099, kAddParameter = 1100, kRemoveParameter = 1101 };

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void accept() override;

private:
    bool Confirm(const QString& question) const;

    CCommon& model_;
    ProjectConfiguration& configuration_;
    const QStandardItemModel* tree_ = nullptr;
    std::vector<MenuItem> componentMenu_;
    QTabWidget* tabs_ = nullptr;
    std::vector<CConfigSheet*> sheets_;
    std::vector<QPushButton*> buttons_;
};

}  // namespace tv
