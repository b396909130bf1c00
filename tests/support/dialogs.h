// The modal dialogs that settings sheets open: a test says what to do with the next one before it opens it, since
// the dialog's own event loop holds the test until the dialog closes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace rig {

// Runs `act` on the next modal dialog once it shows.
inline void OnNextDialog(std::function<void(QDialog&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        act(*dialog);
    });
}

// The button of `d` that reads `text`; a failure of the test when there is none.
inline QAbstractButton* ButtonText(QDialog& d, const QString& text) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

}  // namespace rig
