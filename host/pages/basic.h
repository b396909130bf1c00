// The base of a page's two views. A view is a plain window: the parent and the site of the component instances on
// it, which it owns. It keeps what both views need without drawing: its component windows, its colours, the layout
// flag, the scroll position and mouse points that the drawing view tells it, and the locating of a component. The
// design view and the run view differ in how they answer the components' events.
#pragma once

#include "host/pages/page_hooks.h"
#include "host/pages/service_mode.h"
#include "host/project/common.h"

#include <memory>
#include <vector>

namespace tv {

class CBasic : public InstanceHost {
public:
    // Asks a view to select, blink and show a component by index (wParam). The sender sets the view's layout flag
    // first: set, it asks for the blink.
    static constexpr Message kLocateComponent = UserMessage(214);
    static constexpr ColorRef kInitialBackColor = 0xF0FBFF;
    static constexpr ColorRef kInitialGridColor = 0xD3D3D3;

    CBasic(CCommon& model, int page, bool designView);
    ~CBasic() override;

    CCommon& Model() const { return model_; }
    void SetHooks(PageHooks* hooks);
    PageHooks& Hooks() const { return *hooks_; }

    // InstanceHost
    bool IsDesignView() const override { return design_; }
    // The index of the page's record: the one that names this view's frame window. An earlier page that closes
    // moves it down by one; a view whose frame names no record keeps the index it was made with.
    int PageIndex() const override;
    ColorRef BackgroundColor() const override { return backColor_; }
    void AdoptInstance(std::unique_ptr<Control> control) override;
    void AddOwnWindow(WindowHandle window) override { ownWindows_.push_back(window); }

    const std::vector<WindowHandle>& OwnWindows() const { return ownWindows_; }
    // Closes and frees the instance of that window, as deleting a component does.
    void DestroyInstance(WindowHandle window);
    // Closes and frees every instance on the view, as closing the page does.
    void CloseInstances();

    // The layout flag: the operator layout (run view) or the scheme layout (design view). Locating a component uses
    // it as a request and then returns the view to its own layout.
    bool OperatorLayout() const { return operatorLayout_; }
    void SetOperatorLayout(bool operatorLayout) { operatorLayout_ = operatorLayout; }
    bool OwnLayoutIsOperator() const { return !design_; }

    // Colours of the background and the grid, and the grid switch of event 114.
    void SetBackColor(ColorRef color) { backColor_ = color; }
    void SetForeColor(ColorRef color) { gridColor_ = color; }
    ColorRef ForeColor() const { return gridColor_; }
    bool GridSwitch() const { return gridSwitch_; }
    void SetGridSwitch(bool on) { gridSwitch_ = on; }

    // What the drawing view knows: the scroll position, the last mouse point and the last right-click point, in
    // client pixels.
    virtual void SetScrollPosition(int x, int y);
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    void SetMousePoint(int x, int y) { mouseX_ = x, mouseY_ = y; }
    void SetMenuPoint(int x, int y) { menuX_ = x, menuY_ = y; }

    // Components by index, guarded: the index lies in the table and the record's control window lives.
    bool IsComponentValid(int index) const { return model_.HasWindow(index); }
    CompRecord* GetCompRecord(int index) const;
    Control* GetComponentWnd(int index) const { return model_.GetWindow(index); }
    bool IsComponentEnabled(int index) const;
    // Enables or disables the windows of the components, group elements aside, whose parent is `view`.
    void EnableComponents(bool enable, const Window& view) const;
    // A record's rectangle in client coordinates (ToClient) or back; only the operator layout scrolls.
    enum class Direction { ToClient, FromClient };
    Rect ToViewRect(const Rect& rect, Direction direction) const;

    // kLocateComponent: selects the component, blinks it on request and centres the design view on it.
    void LocateComponent(int index);
    int LocatedIndex() const { return locateIndex_; }
    // jov::message::kCaptionChanged: the caption of the component with that window changed.
    void OnCaptionChanged(WindowHandle window, int flag);

    // The part of the interface switch that does not draw: this view's selection is kept aside and the other
    // view's comes back; the components of the view being shown stay disabled for arranging, and on the run view
    // enabled while the project runs.
    void HandOverTo(CBasic& shown, bool running);
    const std::vector<int>& SavedSelection() const { return savedSelection_; }
    void ClearSavedSelection() { savedSelection_.clear(); }
    void AddToSavedSelection(int index) { savedSelection_.push_back(index); }

    // A key released while the view has the focus, by its virtual-key number; both views run this at the end of
    // their own key handling. The hidden service mode listens here.
    void OnKeyUp(int virtualKey);
    const ServiceModeKeys& ServiceKeys() const { return serviceKeys_; }
    // jov::message::kServiceMode (mode, mode) to every component window, scheme and operator instances alike.
    void SetServiceMode(int mode);

protected:
    // One event of a component on this view; false when this view's map has no entry for it. Each view answers its
    // own events and passes the others on to the base, which answers those that both views share.
    virtual bool HandleEvent(Control& sender, DispId event, std::span<Variant> args);
    // Event 178: the design view answers its last right-click point, the run view its last mouse point.
    virtual void AnswerViewOffsets(std::span<Variant> args) const;
    // The record of the instance that sent an event, by its control id; -1 when none has a live window.
    int SenderIndex(const Control& sender) const;

    LResult WindowProc(Message message, WParam wParam, LParam lParam) override;
    void OnTimer(std::uint32_t id) override;

    int menuX_ = 0, menuY_ = 0;
    int mouseX_ = 0, mouseY_ = 0;

private:
    void OnControlEvent(Control& sender, DispId event, std::span<Variant> args) final;
    void OnValueReport(Control& sender, DispId event, std::span<Variant> args);
    void OnInputDataChanged(std::span<Variant> args);
    void OnRegistration(std::span<Variant> args);

    CCommon& model_;
    PageHooks* hooks_;
    int page_;
    bool design_;
    bool operatorLayout_;
    ColorRef backColor_ = kInitialBackColor;
    ColorRef gridColor_ = kInitialGridColor;
    bool gridSwitch_ = true;
    int scrollX_ = 0, scrollY_ = 0;
    std::vector<std::unique_ptr<Control>> instances_;  // in the order they were made; null where one was destroyed
    std::size_t emptySlots_ = 0;
    std::size_t firstInstance_ = 0;  // no instance stands before this slot
    std::vector<WindowHandle> ownWindows_;
    std::vector<int> savedSelection_;
    int locateIndex_ = -1;
    int blinkCount_ = 0;
    ServiceModeKeys serviceKeys_;
};

// Reading and answering event arguments: a missing or unconvertible argument reads as empty, and only by-reference
// arguments take answers.
namespace event_args {
std::int32_t Int(std::span<Variant> args, std::size_t index);
float Float(std::span<Variant> args, std::size_t index);
QString Text(std::span<Variant> args, std::size_t index);
bool Flag(std::span<Variant> args, std::size_t index);
WindowHandle WindowArg(std::span<Variant> args, std::size_t index);
void Answer(std::span<Variant> args, std::size_t index, Variant value);
}  // namespace event_args

}  // namespace tv
