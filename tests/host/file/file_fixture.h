// A project of real components on headless pages, saved and opened again in a fresh model with fresh pages.
#pragma once

#include "host/file/headless_pages.h"
#include "host/file/project_loader.h"
#include "host/file/project_saver.h"
#include "platform/window/questions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tv {

// Answers as unattended, keeps the texts of the messages and gives the file dialogs a prepared answer.
struct FileQuestions final : UnattendedQuestions {
    std::vector<QString> messages;
    std::optional<QString> openAnswer, saveAnswer;
    int dialogs = 0;
    FileQuestion lastSave;
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        messages.push_back(text);
        return UnattendedQuestions::Message(owner, text, caption, buttons, icon);
    }
    std::optional<QString> OpenFile(WindowHandle, const FileQuestion&) override { return ++dialogs, openAnswer; }
    std::optional<QString> SaveFile(WindowHandle, const FileQuestion& question) override {
        lastSave = question;
        return ++dialogs, saveAnswer;
    }
};

struct Dropped {
    int scheme = -1;
    int op = -1;
};

class FileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A component dropped on a page as the program drops it: its operator instance first when it has one.
    Dropped Drop(const char* progId, int page, bool twin = false, int x = 10, int y = 20);
    // A link between the scheme instances, wired on every pairing.
    void Link(int first, int firstPin, int second, int secondPin);
    Variant Get(int index, QStringView name) const { return Get(model, index, name); }
    void Set(int index, QStringView name, Variant value) const;
    static Variant Get(const CCommon& model, int index, QStringView name);

    QString PathOf(const QString& name) const { return dir.filePath(name); }
    bool Save(const QString& path);
    // Opens the file in `loaded` on `loadedPages`.
    LoadOutcome Open(const QString& path);
    LoadOutcome OpenBytes(const QByteArray& bytes);
    // The index of the loaded instance of a component, by GUID and kind; -1 when none.
    int Loaded(const QUuid& guid, bool op) const;

    QTemporaryDir dir;
    FileQuestions questions;
    CCommon model;
    std::optional<HeadlessPages> pages;
    CCommon loaded;
    std::optional<HeadlessPages> loadedPages;
    ProjectMessages saveMessages;
};

}  // namespace tv
