// An instance saved and opened with the program's own file code, made from a stored exchange, and the properties and
// choices that do not come back.
#include "tests/support/rig_state.h"

#include "host/file/component_loader.h"
#include "host/file/headless_pages.h"
#include "host/file/project_saver.h"
#include "host/project/component_calls.h"
#include "platform/automation/registry.h"

#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace rig {

namespace {

[[noreturn]] void FailReopen(const QString& progId, const QString& reason) {
    throw std::runtime_error((progId + QStringLiteral(" saved and opened: ") + reason).toStdString());
}

// The program's records of an instance whose controls the rig keeps, as its model holds a loaded component.
int AddRecord(tv::CCommon& model, const QUuid& guid, const QString& progId, tv::Control& control, bool operatorView) {
    tv::CompRecord record(guid);
    record.progId = progId;
    record.classId = control.ClassId();
    record.isOperatorView = operatorView;
    record.page = 0;
    record.caption = tv::ReadText(control, kCaption).value_or(QString());
    const int index = model.AddComponent(std::move(record));
    model.SetInstance(index, {true, control.Handle(), &control});
    return index;
}

// The warnings of the twin hand-over, noted while the questions go on to the service installed before.
class HandOverWarnings final : public tv::Questions {
public:
    HandOverWarnings() : previous_(tv::Questions::Current()) { tv::Questions::Install(this); }
    ~HandOverWarnings() override { tv::Questions::Install(&previous_); }
    HandOverWarnings(const HandOverWarnings&) = delete;
    HandOverWarnings& operator=(const HandOverWarnings&) = delete;

    tv::Answer Message(tv::WindowHandle owner, const QString& text, const QString& caption, tv::Buttons buttons,
                       tv::Icon icon) override {
        if (text.contains(QStringLiteral("Свойство не поддерживается"))) texts.append(text);
        return previous_.Message(owner, text, caption, buttons, icon);
    }
    std::optional<QString> OpenFile(tv::WindowHandle owner, const tv::FileQuestion& question) override {
        return previous_.OpenFile(owner, question);
    }
    std::optional<QString> SaveFile(tv::WindowHandle owner, const tv::FileQuestion& question) override {
        return previous_.SaveFile(owner, question);
    }
    std::optional<std::uint32_t> ChooseColor(tv::WindowHandle owner, std::uint32_t color) override {
        return previous_.ChooseColor(owner, color);
    }
    int PopupMenu(tv::WindowHandle owner, const std::vector<tv::MenuItem>& items, int x, int y) override {
        return previous_.PopupMenu(owner, items, x, y);
    }
    std::optional<QString> InputText(tv::WindowHandle owner, const QString& prompt, const QString& title,
                                     const QString& initial) override {
        return previous_.InputText(owner, prompt, title, initial);
    }
    tv::Answer ShowBox(tv::WindowHandle owner, const QString& title, tv::Buttons buttons,
                       const std::function<tv::Answer()>& show) override {
        return previous_.ShowBox(owner, title, buttons, show);
    }
    std::optional<QString> ChooseFolder(tv::WindowHandle owner, const QString& title, const QString& start) override {
        return previous_.ChooseFolder(owner, title, start);
    }

    QStringList texts;

private:
    tv::Questions& previous_;
};

}  // namespace

Instance& Rig::SaveAndOpen(const Instance& saved, ShownView shown) {
    const Instance::Impl& from = *saved.impl_;
    const QString& progId = from.progId;
    QTemporaryDir dir;
    if (!dir.isValid()) FailReopen(progId, QStringLiteral("no folder for the file"));
    const QString path = dir.filePath(QStringLiteral("saved.tpx"));
    tv::CCommon& model = impl_->model;
    // The records stand in the rig's model only while the file is written and read; each goes as a deleted
    // component's does, so the next save finds none of them.
    struct Records {
        tv::CCommon& model;
        std::vector<int> added;
        int Add(const QUuid& guid, const QString& progId, tv::Control& control, bool operatorView) {
            added.push_back(AddRecord(model, guid, progId, control, operatorView));
            return added.back();
        }
        ~Records() {
            for (const int index : added)
                model.ClearRecord(index);
        }
    };

    // Saving: the instance stands on the rig's page, its operator twin first, as loading puts it, and the save
    // hands the shown view's values over to the twins, as the program's does.
    {
        Records records{model, {}};
        const bool runViewShown =
            from.op != nullptr && (shown == ShownView::Run || (shown == ShownView::OfTarget && from.targetOperator));
        impl_->pages.ShowRunView(0, runViewShown);
        const QUuid guid = QUuid::createUuid();
        if (from.op != nullptr) {
            const int index = records.Add(guid, progId, *from.op, true);
            model.Component(index).instanceRect = from.op->WindowRect();
        }
        records.Add(guid, progId, *from.scheme, false);
        // A twin that refuses a value handed over is a warning to the user in the program; here it fails the test.
        HandOverWarnings warnings;
        tv::ProjectMessages messages;
        const bool written = tv::SaveProject(model, impl_->pages, path, {}, messages);
        impl_->pages.ShowRunView(0, false);
        if (!written) FailReopen(progId, QStringLiteral("the file was not written"));
        for (const tv::ProjectMessage& m : messages)
            FailReopen(progId, m.text);
        if (!warnings.texts.isEmpty()) FailReopen(progId, warnings.texts.join(u'\n'));
    }

    // Opening: the reader's elements, each made into a control on the rig's page and given its stored values by
    // the loader's own steps.
    tv::ReadResult read = tv::ReadProjectFile(path);
    if (read.status != tv::ReadStatus::Ok || read.content.items.empty())
        FailReopen(progId, QStringLiteral("the file was not read"));
    const auto* page = std::get_if<tv::PageElement>(&read.content.items.front());
    if (page == nullptr || page->components.empty()) FailReopen(progId, QStringLiteral("no component in the file"));

    Records records{model, {}};
    tv::ProjectMessages messages;
    tv::LoadContext context{model, messages, {}, false, path};
    auto impl = std::make_unique<Instance::Impl>();
    impl->rig = impl_.get();
    impl->progId = progId;
    impl->targetOperator = from.targetOperator;
    // A failure leaves no half-made instance behind.
    struct Unfinished {
        Rig::Impl& rig;
        std::unique_ptr<Instance::Impl>& impl;
        ~Unfinished() {
            if (impl == nullptr) return;
            for (auto* control : {&impl->op, &impl->scheme}) {
                if (*control == nullptr) continue;
                (*control)->Close();
                rig.owners.erase(control->get());
            }
        }
    } unfinished{*impl_, impl};
    for (const tv::ComponentElement& element : page->components) {
        const tv::PropertyStream* exchange = element.exchange ? &*element.exchange : nullptr;
        QString error;
        bool exchangeRefused = false;
        std::unique_ptr<tv::Control>& made = element.isOperatorView ? impl->op : impl->scheme;
        if (made != nullptr) FailReopen(progId, QStringLiteral("two instances of one kind in the file"));
        made = impl_->MakeControl(tv::ClassToCreate(element), *impl, element.isOperatorView, &error, exchange,
                                  &exchangeRefused);
        if (made == nullptr) FailReopen(progId, error);
        if (exchangeRefused) FailReopen(progId, QStringLiteral("the stored exchange was not read"));
        // The operator instance comes first in the file, so the scheme instance finds its twin made.
        if (!element.isOperatorView) Rig::Impl::JoinTwins(*impl);
        const int index = records.Add(element.guid, element.progId, *made, element.isOperatorView);
        tv::CBasic& view = element.isOperatorView ? static_cast<tv::CBasic&>(impl_->RunView()) : impl_->DesignView();
        tv::LoadStoredValues(context, element, view, index);
    }
    if (impl->scheme == nullptr) FailReopen(progId, QStringLiteral("no scheme instance in the file"));
    for (const tv::ProjectMessage& m : messages)
        FailReopen(progId, m.text);
    // The operator instance keeps the place the file gave it.
    if (impl->op != nullptr) impl_->Update(*impl->op, true, false);
    return impl_->Adopt(std::move(impl));
}

QStringList RefusedProperties(const Instance& from, const Instance& to) {
    constexpr tv::DispId kFirstBaseId = 200;
    QStringList refused;
    for (const tv::VarInfo& property : from.Scheme().GetTypeInfo().Variables()) {
        tv::Variant value;
        if (property.id >= kFirstBaseId || !tv::Succeeded(from.Scheme().GetProperty(property.id, value))) continue;
        if (!tv::Succeeded(to.Scheme().PutProperty(property.id, value))) refused.append(property.name);
    }
    return refused;
}

std::vector<std::pair<QString, QStringList>> UnkeptChoices(const Instance& instance) {
    std::vector<std::pair<QString, QStringList>> unkept;
    for (const tv::VarInfo& property : instance.Scheme().GetTypeInfo().Variables()) {
        const qsizetype colon = property.doc.indexOf(u':');
        if (property.type != tv::VarType::BStr || colon < 0 || !property.doc.contains(u';')) continue;
        QStringList lost;
        QStringView rest = QStringView(property.doc).mid(colon + 1);
        for (qsizetype end = rest.indexOf(u';'); end >= 0; end = rest.indexOf(u';')) {
            const QString choice = (rest.startsWith(u' ') ? rest.mid(1, end - 1) : rest.left(end)).toString();
            rest = rest.mid(end + 1);
            tv::Variant back;
            if (!tv::Succeeded(instance.Scheme().PutProperty(property.id, tv::Variant(choice))) ||
                !tv::Succeeded(instance.Scheme().GetProperty(property.id, back)) ||
                back.ToText().value_or(QString()) != choice)
                lost.append(choice);
        }
        unkept.emplace_back(property.name, lost);
    }
    return unkept;
}

Instance& Rig::MakeFromExchange(QStringView progId, const tv::PropertyStream& exchange, bool withOperator) {
    const auto classId = tv::classes::ClassIdFromProgId(progId);
    if (!classId) throw std::runtime_error((progId.toString() + QStringLiteral(" is not registered")).toStdString());
    auto impl = std::make_unique<Instance::Impl>();
    impl->rig = impl_.get();
    impl->progId = progId.toString();
    impl->targetOperator = withOperator;
    const auto make = [&](bool operatorView) {
        QString error;
        bool refused = false;
        auto control = impl_->MakeControl(*classId, *impl, operatorView, &error, &exchange, &refused);
        if (control == nullptr || refused) {
            if (impl->op != nullptr) {
                impl->op->Close();
                impl_->owners.erase(impl->op.get());
            }
            if (refused && control != nullptr) {
                control->Close();
                impl_->owners.erase(control.get());
                error = QStringLiteral("the stream was not read");
            }
            throw std::runtime_error((progId.toString() + QStringLiteral(": ") + error).toStdString());
        }
        // As the loader finishes an element without typed properties: the identifier, then the exchange once more.
        control->PutProperty(kUniqueIdent, static_cast<std::int32_t>(control->Handle()));
        tv::GuardedLoad(*control, exchange);
        return control;
    };
    // The operator twin comes first, as loading makes it.
    if (withOperator) {
        impl->op = make(true);
        impl_->Update(*impl->op, true);
    }
    impl->scheme = make(false);
    return impl_->Adopt(std::move(impl));
}

}  // namespace rig
