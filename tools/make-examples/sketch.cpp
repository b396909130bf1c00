// The main window's side of making an example: the same insertion, wiring and saving that the menus use.
#include "tools/make-examples/sketch.h"

#include "base/contract.h"
#include "host/shell/file_commands.h"
#include "host/shell/page_area.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/link_wiring.h"
#include "host/workbench/page_views.h"
#include "platform/window/post.h"

#include <QApplication>

#include <cstdio>

namespace tv::examples {

Sketch::Sketch() {
    frame_ = std::make_unique<shell::CMainFrame>(model_, shell::MainFrameOptions{.showSplash = false});
    frame_->OnCreate();
    bench_ = new workbench::Workbench(*frame_);
    frame_->resize(1400, 900);
    frame_->show();
}

// The body runs before the members are destroyed, so model_ is still alive both while the frame is
// torn down and while the messages posted up to then are delivered.
Sketch::~Sketch() {
    model_.SetModified(false);
    frame_.reset();
    DeliverPostedMessages();
}

void Sketch::Page(const QString& name) {
    page_ = frame_->Pages().NewPage(name);
    // Lets Qt handle the events pending after the page's creation before Add asks the page for its
    // design and run views.
    QApplication::processEvents();
}

// Also answers -1 when no page has been opened yet or when the insertion fails.
int Sketch::Add(const QString& progId, QPoint scheme, const QString& caption) {
    const PaletteEntry* entry = model_.catalogue.FindByProgId(progId);
    if (entry == nullptr || page_ == nullptr) return -1;
    workbench::DesignPageView* design = workbench::Workbench::DesignOf(*page_);
    workbench::RunPageView* run = workbench::Workbench::RunOf(*page_);
    // Records from this count upwards are the ones the insertion adds, which bounds the search
    // below.
    const int before = model_.ComponentCount();
    const bool onScheme = entry->inDesign;
    if (!workbench::OnInsertComponent(model_, {design->View(), run->View()}, onScheme, entry->index, scheme)) return -1;
    DeliverPostedMessages();
    // The operator instance is made first, the scheme instance last.
    int index = -1;
    // Searches from the newest record back for the wanted kind. If 5 records existed and the
    // insertion added operator 5 and scheme 6, a component with a scheme block yields 6; one
    // without a block yields its operator record.
    for (int i = model_.ComponentCount() - 1; i >= before && index < 0; --i)
        if (model_.HasWindow(i) && model_.Component(i).isOperatorView != onScheme) index = i;
    if (index < 0) return -1;
    Set(index, u"Caption", caption);
    // The record keeps a caption of its own beside the control's property, and Link's failure
    // message prints the record's.
    for (int record : {index, Operator(index)})
        if (record >= 0) model_.Component(record).caption = caption;
    return index;
}

// Accepts either record of a pair: an operator record answers itself, a scheme record answers its
// twin.
int Sketch::Operator(int index) const {
    if (!model_.HasWindow(index)) return -1;
    if (model_.Component(index).isOperatorView) return index;
    const int twin = model_.FindTwin(index);
    return twin >= 0 && model_.Component(twin).isOperatorView ? twin : -1;
}

void Sketch::Set(int index, QStringView name, const Variant& value) {
    const int twin = model_.FindTwin(index);
    for (int record : {index, twin}) {
        if (record < 0 || !model_.HasWindow(record)) continue;
        Control* control = model_.GetWindow(record);
        // An instance that lacks the property is passed over without a report, so a misspelt name
        // changes nothing.
        if (const auto id = control->GetIdOfName(name)) control->PutProperty(*id, value);
    }
    DeliverPostedMessages();
}

void Sketch::Place(int index, QRect rect) {
    const int op = Operator(index);
    if (op < 0) return;
    Control* control = model_.GetWindow(op);
    const auto put = [&](DispId id, int v) { control->PutProperty(id, Variant(static_cast<std::uint32_t>(v))); };
    put(jov::dispid::kLeft, rect.left());
    put(jov::dispid::kTop, rect.top());
    put(jov::dispid::kWidth, rect.width());
    put(jov::dispid::kHeight, rect.height());
    DeliverPostedMessages();
}

void Sketch::Move(int index, QPoint topLeft) {
    const QSize size = Size(index);
    // A size with a zero width or height counts as empty too, and the window then stays where it
    // is.
    if (!size.isEmpty()) Place(index, QRect(topLeft, size));
}

QSize Sketch::Size(int index) const {
    const int op = Operator(index);
    if (op < 0) return {};
    Control* control = model_.GetWindow(op);
    const auto read = [&](DispId id) {
        Variant v;
        control->GetProperty(id, v);
        // A value that does not convert to an integer reads as 0, which makes the size empty for
        // Move.
        return static_cast<int>(v.ToInt32().value_or(0));
    };
    return {read(jov::dispid::kWidth), read(jov::dispid::kHeight)};
}

int Sketch::Text(const QString& text, QRect rect, int size, bool bold) {
    const int index = Add(QStringLiteral("JOV.StdLabelText.1"), {}, text);
    if (index < 0) return -1;
    Set(index, u"String", text);
    Set(index, u"TextSize", static_cast<std::int16_t>(size));
    if (bold) Set(index, u"TextStyle", QStringLiteral("FontStyleBold"));
    Set(index, u"Transparent", VBool(true));
    Place(index, rect);
    return index;
}

// CompleteAt runs only if BeginAt accepted the output pin; a refusal at either end cancels the
// wiring. MakeSeismicPost gathers the results with &=, so one refusal does not stop later links
// from being tried and reported.
bool Sketch::Link(int from, int fromPin, int to, int toPin) {
    workbench::LinkWiring wiring(model_);
    const bool done =
        wiring.BeginAt(from, fromPin) && wiring.CompleteAt(to, toPin) == workbench::LinkWiring::Result::Completed;
    if (!done) wiring.Cancel();
    DeliverPostedMessages();
    if (!done)
        std::fprintf(stderr, "no link from %s pin %d to %s pin %d\n", qPrintable(model_.Component(from).caption),
                     fromPin, qPrintable(model_.Component(to).caption), toPin);
    return done;
}

bool Sketch::Save(const QString& path) {
    const bool saved = bench_->Files().SaveProjectTo(path);
    // The flag is cleared whether or not the save succeeded, so a failure shows only in the
    // returned value.
    model_.SetModified(false);
    return saved;
}

}  // namespace tv::examples
