// The run-screen face of the table logger and viewer: the date and time range, the search filter, the status line
// and the three buttons above the list of the held rows, coloured by their keywords.
#pragma once
#include "components/database/JOVDataBase/table_view.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QDateEdit;
class QTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace jov::database {

// What the list shows: the component's rows, columns and keys, read where they are kept.
struct ListContent {
    const QStringList* columns = nullptr;
    const std::vector<Row>* rows = nullptr;
    const std::vector<int>* shown = nullptr;
    const RowKeys* keys = nullptr;
    bool rowsCleared = true;     // the list's items are deleted until the next fetch
    bool columnsCleared = true;  // and its columns too
};

class RowsModel final : public QAbstractTableModel {
public:
    explicit RowsModel(const ListContent& content, QObject* parent) : QAbstractTableModel(parent), content_(content) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const ListContent& content_;
};

class DatabasePanel final : public QWidget {
public:
    struct Actions {
        std::function<void()> search, print, excel, filterEnter;
        std::function<void(int row)> selected;
    };

    DatabasePanel(const ListContent& content, Actions actions, QWidget* parent);

    // Places the parts: the pickers only without automatic update, nothing but the list without the panel.
    void Layout(bool panelVisible, bool autoUpdate);
    void SetStatus(const QString& text);
    QString Status() const;
    void SetPrintEnabled(bool on);
    void SetExcelEnabled(bool on);

    QString Filter() const;
    // The range as the search takes it, "yyyy-MM-dd HH:mm:ss"; the date-to is raised to the date-from first.
    std::pair<QString, QString> Range();

    // The list after its content changed; `widths` for the columns in order, the default share of the fetched
    // columns' count for the others.
    void Refill(const QList<int32_t>& widths, int nameCount);
    void Repaint();
    // The widths of the list's columns as the user left them.
    QList<int32_t> ColumnWidths() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyWidths();

    RowsModel* model_;
    QDateEdit* dateFrom_;
    QDateEdit* dateTo_;
    QTimeEdit* timeFrom_;
    QTimeEdit* timeTo_;
    QPushButton* search_;
    QPushButton* print_;
    QPushButton* excel_;
    QLineEdit* filter_;
    QLabel* status_;
    QTableView* list_;
    Actions actions_;
    QString lastEnter_;
    bool panelVisible_ = false;
    bool autoUpdate_ = true;
    QList<int32_t> widths_;
    int nameCount_ = 0;
    bool sized_ = false;
};

// The date-to raised field by field towards the date-from.
QDate RaiseDate(QDate to, QDate from);

}  // namespace jov::database
