// A component stand-in for the host's tests: a window with a dispatch interface whose type information and stored
// values the test chooses, which counts the writes it receives, refuses the ids it is told to refuse and may keep a
// written value in a form of its own.
#pragma once

#include "base/contract.h"
#include "platform/automation/dispatch.h"
#include "platform/window/questions.h"
#include "platform/window/window.h"

#include <functional>
#include <map>
#include <set>

namespace tvtest {

class FakeComponent : public tv::Window, public tv::IDispatch {
public:
    static constexpr tv::DispId kMeDispatch = jov::dispid::kMeDispatch;

    explicit FakeComponent(tv::TypeInfo info) : info_(std::move(info)) { CreateWindowAs(nullptr, 0, {}, false); }
    ~FakeComponent() override { DestroyWindow(); }

    const tv::TypeInfo& GetTypeInfo() const override { return info_; }
    std::optional<tv::DispId> GetIdOfName(QStringView) const override { return std::nullopt; }
    tv::HResult Invoke(tv::DispId id, tv::InvokeKind kind, std::span<tv::Variant> args, tv::Variant* result) override {
        if (id == kMeDispatch && kind == tv::InvokeKind::PropertyGet) {
            if (result != nullptr) *result = tv::Variant(tv::DispatchRef{this, Handle()});
            return tv::HResult::Ok;
        }
        if (refused.contains(id)) return tv::HResult::Exception;
        if (kind == tv::InvokeKind::PropertyGet) {
            auto found = values.find(id);
            if (found == values.end()) return tv::HResult::MemberNotFound;
            if (result != nullptr) *result = found->second;
            return tv::HResult::Ok;
        }
        if (kind == tv::InvokeKind::PropertyPut && args.size() == 1) {
            values[id] = keep ? keep(id, args[0]) : args[0];
            ++puts;
            return tv::HResult::Ok;
        }
        return tv::HResult::MemberNotFound;
    }

    std::map<tv::DispId, tv::Variant> values;
    std::set<tv::DispId> refused;
    // The form a written value is kept in, when the component keeps it otherwise than written.
    std::function<tv::Variant(tv::DispId, const tv::Variant&)> keep;
    int puts = 0;

private:
    tv::TypeInfo info_;
};

inline tv::VarInfo Var(tv::DispId id, const char* name, tv::VarType type, const char* doc = "") {
    return tv::VarInfo{.id = id, .name = QString::fromUtf8(name), .doc = QString::fromUtf8(doc), .type = type};
}

// Records every message box and answers file and colour questions from what the test put in.
class RecordingQuestions : public tv::UnattendedQuestions {
public:
    RecordingQuestions() { tv::Questions::Install(this); }
    ~RecordingQuestions() override { tv::Questions::Install(nullptr); }
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        messages.push_back(text);
        return tv::Answer::Ok;
    }
    std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion&) override { return file; }
    std::optional<std::uint32_t> ChooseColor(tv::WindowHandle, std::uint32_t) override { return color; }

    std::vector<QString> messages;
    std::optional<QString> file;
    std::optional<std::uint32_t> color;
};

}  // namespace tvtest
