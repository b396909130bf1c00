// The access point's three dialogs: the modeless login of the operator instance, the management of users and the
// management of groups, both modal, whose lists are edited in place and written back by "Применить". They read and
// write the database on the library's work queue, so the GUI thread never waits on it.
#pragma once

#include "platform/window/clock.h"
#include "platform/window/handle.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jov::access {

class CListCtrlEx;

// A dialog's size in the dialog units of its font.
QSize DialogUnits(const QWidget& dialog, int width, int height);

class CSingleLogin final : public QDialog {
public:
    explicit CSingleLogin(QWidget* parent = nullptr);
    ~CSingleLogin() override;

    void SetOwnerWindow(tv::WindowHandle owner) { owner_ = owner; }
    bool ShowUsers() const { return showUsers_; }
    void SetShowUsers(bool show) { showUsers_ = show; }

    // Shows the dialog afresh; with show users, the names are read first, and a database that cannot be reached
    // is told and the dialog hides again.
    void ShowLogin();
    void OnLoginClicked();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void OnLayoutTimer();
    void StopTimer();

    tv::WindowHandle owner_ = 0;
    bool showUsers_ = false;
    int lastSelection_ = -1;
    int lastLayout_ = 0;
    tv::Clock::TimerId timer_ = 0;
    QComboBox* userBox_;
    QLineEdit* passwordBox_;
    QLabel* layout_;
    QPushButton* enter_;
};

class CGroupDlg final : public QDialog {
public:
    CGroupDlg(tv::WindowHandle control, QWidget* parent);
    ~CGroupDlg() override;
    void FillGroupList();

    void done(int result) override;

private:
    void ShowGroups();
    void OnAdd();
    void OnDelete();
    void OnApply();
    int GroupCellBegin(int column, const QString& text);
    int GroupCellEnd(int row, int column, QString& text);

    tv::WindowHandle control_;
    CListCtrlEx* list_;
    QPushButton *add_, *delete_, *apply_;
    QComboBox* rights_;
    QLineEdit* name_;
};

class CLoginDlg final : public QDialog {
public:
    CLoginDlg(tv::WindowHandle control, QWidget* parent = nullptr);
    ~CLoginDlg() override;
    void FillUserList();
    // The groups dialog while it runs.
    CGroupDlg* Groups() const { return groups_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnAdd();
    void OnDelete();
    void OnApply();
    void OnGroups();
    void ShowUsers();
    void AddUserRow(int row);
    int UserCellBegin(int column, const QString& text);
    int UserCellEnd(int row, int column, QString& text);

    tv::WindowHandle control_;
    CListCtrlEx* list_;
    QLineEdit* edit_;
    QPushButton *add_, *delete_, *apply_, *groupsButton_;
    QComboBox* groupBox_;
    std::unique_ptr<CGroupDlg> groups_;
};

}  // namespace jov::access
