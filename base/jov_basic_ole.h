// The base of every component control: identity and geometry, pins and link ends, the senders and receivers of
// values, the host's events and messages, the channel and device lists, script names and the persistence of the
// common properties. It is compiled into every component library, so its module-wide state is per library.
#pragma once

#include "base/contract.h"
#include "base/records.h"
#include "platform/automation/control.h"
#include "platform/automation/members.h"

#include <QString>
#include <QUuid>

#include <bit>
#include <memory>
#include <span>
#include <vector>

namespace tv {
class CDWindowslog;
}

class CJovBasicOle : public tv::Control, public tv::ValueReceiver, protected tv::ControlSite {
public:
    CJovBasicOle();
    ~CJovBasicOle() override;

    // The base's dispatch members, the same ids in every component.
    template <class T>
    static void DescribeBase(tv::Members<T>& m);

    tv::ValueReceiver* QueryReceiver() override { return this; }

    // Receivers (the component overrides them, selects the input by pin and calls the base last).
    void RefreshData(const tv::Arrival& in) override {
        if (reporting_) [[unlikely]]
            Report(in.pin, in.AsInt(), in.kind, in.label);
    }
    void RefreshData2(const tv::ArrayArrival& in) override;
    void RefreshData5(const tv::DoubleArrival& in) override;
    void RefreshDataU(const tv::TypedArrival& in) override;
    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override;

    // Dispatch methods of the base.
    virtual std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                        std::int32_t peerPin);
    QString ContactCaption(std::int32_t pin);
    virtual void PostRunFromScada(std::int32_t unused);
    virtual std::int32_t OnChangeGenParam(std::int32_t parameter, float value, QString text);
    std::int32_t fillChannels(std::int32_t id, QString name, QString unit, float frequency, float fifthValue,
                              std::int32_t type);
    std::int32_t removeAllChannels();
    void applyChannels();
    std::int32_t fillDevices(std::int32_t type, std::int32_t number, std::int32_t idHighWord);
    std::int32_t ResetMemoryLeak() { return 0; }
    std::int32_t GetMemoryLeak() { return 0; }
    std::int32_t GetMethodsDisp() { return 0; }
    void AboutBox();

    // Records a failure that nobody is there to see (a result file that could not be written, a server that cannot
    // be reached) in the suite's event log as "<library>: <caption>: <text>". On the GUI thread.
    void ReportFailure(const QString& text);
    // The same from a worker: the text is posted to the component's window and recorded there, or by the close when
    // the notice has not arrived by then, or as the component is destroyed when it came after the close.
    void PostFailure(const QString& text);
    // Records one entry as it stands, for the entries of a fixed form of their own (the server client's).
    void RecordFailureEntry(const QString& entry);

    // State that components and tests read.
    bool IsOperatorInstance() const { return operatorInstance_; }
    bool RunFlag() const { return running_; }
    bool ReportFlag() const { return reporting_; }
    const QString& HelpString() const { return helpString_; }
    const QString& CaptionText() const { return caption_; }
    std::int32_t UniqueIdent() const { return uniqueIdent_; }
    std::span<const jov::PinRecord> Pins() const { return pins_; }
    std::span<const jov::LinkRecord> Links() const { return links_; }
    std::span<const jov::ScriptObjectRecord> ScriptObjects() const { return scriptObjects_; }
    const jov::ChannelDeviceLists& ChannelLists() const;
    std::uint32_t BaseBackColor() const { return backColor_; }
    std::int32_t QueOnRun() const { return queOnRun_; }
    tv::Control* InnerControl() const { return inner_.get(); }

    // Property accessors (the dispatch table binds them; components call them too).
    std::int32_t GetCompWidth() const { return width_; }
    void SetCompWidth(std::int32_t v) { width_ = v; }
    std::int32_t GetCompHeight() const { return height_; }
    void SetCompHeight(std::int32_t v) { height_ = v; }
    std::int32_t GetLeftX() const { return left_; }
    void SetLeftX(std::int32_t v) { left_ = v; }
    std::int32_t GetLeftY() const { return top_; }
    void SetLeftY(std::int32_t v) { top_ = v; }
    std::int32_t GetuniqueIdent() const { return uniqueIdent_; }
    void SetuniqueIdent(std::int32_t v);
    std::int32_t GetSecondIdent() const { return secondIdent_; }
    void SetSecondIdent(std::int32_t v);
    QString GetCaption() const { return caption_; }
    void SetCaption(QString caption);
    QString GetsHelpString() const { return helpString_; }
    void SetsHelpString(QString text);
    QString GetConfiguration() const { return configuration_; }
    void SetConfiguration(QString text);
    std::int32_t GethasLeftOffset() const { return borderLeft_; }
    std::int32_t GethasRightOffset() const { return borderRight_; }
    void SetIgnoredMarkModified(std::int32_t) { SetModifiedFlag(); }
    std::int32_t GetZero() const { return 0; }
    std::int32_t GetIdentModify() const { return IsModified() ? 1 : 0; }
    void SetIdentModify(std::int32_t v) { SetModifiedFlag(v != 0); }
    void SetIsSource(std::int32_t v);
    tv::VBool GetIsVisibleAtRunTime() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(visibleAtRunTime_)); }
    void SetIsVisibleAtRunTime(tv::VBool v);
    std::int32_t Getqueue() const { return queue_; }
    void Setqueue(std::int32_t v);
    tv::DispatchRef GetmeDispatch() { return meDispatch_; }
    void SetmeDispatch(tv::DispatchRef) { SetModifiedFlag(); }
    std::uint32_t GetWidth() const { return static_cast<std::uint32_t>(width_); }
    void SetWidth(std::uint32_t v);
    std::uint32_t GetHeight() const { return static_cast<std::uint32_t>(height_); }
    void SetHeight(std::uint32_t v);
    std::uint32_t GetLeft() const { return static_cast<std::uint32_t>(left_); }
    void SetLeft(std::uint32_t v);
    std::uint32_t GetTop() const { return static_cast<std::uint32_t>(top_); }
    void SetTop(std::uint32_t v);
    std::int32_t GetQueOnRun() const { return queOnRun_; }
    void SetQueOnRun(std::int32_t v);

protected:
    // The component's part of WM_CREATE, after the base's (which makes the instance a scheme or an operator
    // instance): caption, pins, buffers, inner controls, and last AddPropertyManagerPin.
    virtual void OnCreate() {}
    // The component's own properties, after ExchangeBaseProperties.
    void DoPropExchange(tv::PropExchange& exchange) override;
    // Events of the controls that this component hosts (an inner control, a suite client).
    virtual void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args);

    // Creation and closing.
    void EnableConnectToServer() { serverClient_ = true; }
    void SetNumberedCaption(const QString& baseName);
    void SetDefaultCaption(const QString& text);
    void SetCaptionText(const QString& text) { caption_ = text; }
    std::int32_t SetBorderFlags(std::uint8_t left, std::uint8_t right, std::uint8_t top, std::uint8_t bottom);
    bool CreateInnerControl(const QString& classIdText, bool enable, const QString& unused = {});
    void SetComponentSize(std::int32_t width, std::int32_t height);
    void ApplyStandardSize(std::int32_t schemeWidth, std::int32_t schemeHeight, std::int32_t operatorWidth,
                           std::int32_t operatorHeight, bool remember);
    void ExchangeBaseProperties(tv::PropExchange& exchange, std::uint32_t defaultVersion);
    std::uint32_t LoadedVersion() const { return loadedVersion_; }
    std::uint32_t DefaultVersion() const { return defaultVersion_; }
    void ClearExchangeBaseFlag() { exchangeBase_ = false; }
    void OnClose() override;

    // Pins.
    void AddPin(std::int32_t number, const QString& shortName, const QString& description, float x, float y,
                jov::PinSide side, jov::PinType type, std::int32_t kind, bool flagA, bool flagB);
    void AddPin(const jov::PinSpec& pin);
    void AddPropertyManagerPin();
    // Pins rebuilt at any time: the list is emptied; the links stay with their pin numbers.
    void RemoveAllPins() { pins_.clear(); }
    jov::PinRecord* PinAt(std::size_t index) { return index < pins_.size() ? &pins_[index] : nullptr; }
    virtual void PublishPins();
    virtual void UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin);

    // Run and report mode.
    virtual void SetRunMode(bool run);
    virtual void SetReportMode(bool on) { reporting_ = on; }
    void ShowForRunMode(bool run);
    // The running flag alone, for components whose run mode leaves the inputs' last values alone.
    void SetRunFlag(bool run) { running_ = run; }

    // Senders; each skips dead, null and vanished peers and ignores their results. The scalar ones are inline, so
    // that a receiver passing a value on sends from its own frame: a chain of blocks costs one frame a hop.
    [[gnu::always_inline]] inline void SendValue(std::int32_t pin, const QString& label, std::int32_t value,
                                                 std::int32_t kind);
    [[gnu::always_inline]] inline void SendValue(std::int32_t pin, const QString& label, float value);
    void SendArray(std::int32_t pin, const QString& label, const tv::ArrayView& array, std::int32_t count,
                   std::int32_t kind);
    void SendTypedValue(std::int32_t pin, const QString& label, const tv::TypedValue* value);
    void SendDouble(std::int32_t pin, const QString& label, std::int32_t kind, double value);
    void SendDoubleValue(std::int32_t pin, const QString& label, std::int32_t kind, double value) {
        SendDouble(pin, label, kind, value);
    }
    void SendTypedString(const QString& text);
    void FireFloatValue(float value, tv::WindowHandle hostWindow, std::int32_t pin);
    void FireTextValue(tv::WindowHandle hostWindow, std::int32_t pin, const QString& text);

    // Last values of pins, by index in the pin list.
    void StorePinFloat(std::uint32_t index, const QString& label, float value) {
        if (jov::PinRecord* pin = PinAt(index)) {
            pin->lastFloat = value;
            // Most components record their own label with every value; sharing it already, the pin leaves the
            // counts alone.
            if (!pin->label.isSharedWith(label)) pin->label = label;
            pin->hasValue = true;
        }
    }
    void StorePinDouble(std::uint32_t index, const QString& label, double value);
    void StorePinInt(std::uint32_t index, std::int32_t value, const QString& label);
    void StorePinTexts(std::uint32_t index, const QString& text, const QString& label);
    void StoreFirstPinFloat(const QString& label, float value) { StorePinFloat(0, label, value); }
    void StoreFirstPinInt(std::int32_t value, const QString& label) { StorePinInt(0, value, label); }

    // Resend protocol.
    void RequestResend(std::int32_t ownPin, std::size_t linkIndex);
    void RequestPinRefresh(std::size_t pinIndex);

    // Channels.
    QString GetChannelNameById(std::int32_t id) const;
    // Called once for each channel that entered or left the list, as the comparison finds it. The base does nothing.
    virtual void OnChannelChange(jov::ListChange, const jov::ChannelRecord&) {}
    // Called once for each device of non-negative type and number that entered or left the list, when the notice
    // that the comparison posted to the component's own window arrives. The base does nothing.
    virtual void OnDeviceChange(jov::ListChange, const jov::DeviceRecord&) {}
    void OnChannelTimer(std::uint32_t id);

    // Script objects.
    bool ScriptMode() const { return scriptMode_; }
    void SetScriptMode(bool on) { scriptMode_ = on; }
    QString CaptionToScriptName(const QString& caption) const;
    QString AddScriptObject(const QString& name, tv::DispatchRef dispatch);
    QString AddScriptControl(const QString& name, tv::Control* control);

    // Event wrappers.
    void FireComponentGeometry(std::int32_t id, std::int32_t left, std::int32_t top, std::int32_t width,
                               std::int32_t height);
    void FireMessageFromComponent(const QString& text, std::int32_t value);

    // Geometry and colour fields for components that draw.
    std::int32_t width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    std::int32_t standardWidth_ = 0, standardHeight_ = 0;
    std::uint32_t backColor_ = 0xC0C0C0;
    std::int32_t queOnRun_ = 3;

    // The window messages and timers of the base; components route their own and call these for the rest.
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(std::uint32_t id) override { OnChannelTimer(id); }
    void OnWindowPosChanging(tv::WindowPos& pos) override;
    virtual tv::LResult OnBackColor(std::uint32_t color);
    virtual tv::LResult OnToggleWidth();

private:
    // Calls `deliver(receiver, peerPin)` for every live link end of `pin`. Links may change during the calls and the
    // sender itself may go away; an exception in a receiver stays there.
    // Always inline, so that a hop is one call of the sender and one of the receiver.
    template <class Deliver>
    [[gnu::always_inline]] void DeliverToEnds(std::int32_t pin, Deliver&& deliver);

    int OnCreateWindow() final;
    int OnCreateBase();
    void OnControlEvent(tv::Control& sender, tv::DispId event, std::span<tv::Variant> args) final {
        OnChildEvent(sender, event, args);
    }
    void Report(std::int32_t pin, std::int32_t value, std::int32_t kind, const QString& text);
    static void ReportReceiverFailure(std::int32_t peerPin);
    void ReportArray(std::int32_t pin, std::int32_t count, const tv::ArrayView& array);
    void ReportTyped(std::int32_t pin, const tv::TypedValue* value);
    bool OnDeviceNotice(tv::Message notice, tv::WParam wParam, tv::LParam lParam);
    // Records the failures posted to this component so far; `closing` turns later ones over to the destructor.
    void RecordPostedFailures(bool closing = false);
    void LayoutInnerControl();
    void ChangeGeometry(std::int32_t& field, std::uint32_t value, bool isSize);
    void DropBlankLinks();
    std::int32_t HostWindow() const { return static_cast<std::int32_t>(hostWindow_); }
    std::int32_t OwnWindow() const { return static_cast<std::int32_t>(ownWindow_); }

    // Dispatch adapters of the receivers.
    std::int32_t DispRefreshData(std::int32_t sender, std::int32_t pin, QString text, std::int32_t value,
                                 std::int32_t kind);
    std::int32_t DispRefreshData2(std::int32_t sender, std::int32_t pin, QString text, tv::ArrayView array,
                                  std::int32_t count, std::int32_t kind);
    std::int32_t DispRefreshData3(std::int32_t, std::int32_t, QString, std::int64_t, std::int32_t, std::int32_t) {
        return 0;
    }
    std::int32_t DispRefreshData5(std::int32_t sender, std::int32_t pin, QString text, double value, std::int32_t kind);
    std::int32_t DispRefreshDataU(std::int32_t sender, std::int32_t pin, QString text, tv::TypedValue value);
    std::int32_t DispRefreshDataArray1(std::int32_t, tv::Variant, tv::Variant) { return 0; }
    std::int32_t DispGetUncertainData(std::int32_t requester, std::int32_t requesterPin, std::int32_t outputPin);

    // What a send, a resend and a change of run mode read, side by side: a project of thousands of components
    // visits each of them several times at every start, and a scattered object costs a cache miss per field.
    tv::WindowHandle hostWindow_ = 0;
    tv::WindowHandle ownWindow_ = 0;
    tv::LiveHandle ownLiveness_;  // of ownWindow_: a receiver may close the sender in the middle of its send
    std::vector<jov::LinkRecord> links_;
    std::vector<jov::PinRecord> pins_;
    QString helpString_;
    int sending_ = 0;          // sends of this component in progress, nested ones included
    bool blankLinks_ = false;  // ends unlinked during a send, left blank until it is over
    bool running_ = false;
    bool reporting_ = false;
    bool operatorInstance_ = false;
    std::int32_t queue_ = 20;
    std::int32_t visibleAtRunTime_ = 1;
    std::int32_t secondIdent_ = 0;
    std::int32_t uniqueIdent_ = 0;
    std::int32_t borderLeft_ = 0, borderRight_ = 0, borderTop_ = 0, borderBottom_ = 0;
    QString caption_;
    double channelUniqueId_ = 0.0;
    QString channelName_;
    QString configuration_ = QStringLiteral("Release");
    bool serverClient_ = false;
    std::unique_ptr<tv::Control> inner_;
    std::vector<jov::ScriptObjectRecord> scriptObjects_;
    bool scriptMode_ = false;
    bool exchangeBase_ = true;
    tv::DispatchRef meDispatch_;
    std::unique_ptr<tv::CDWindowslog> log_;  // made at the first failure, kept while the component lives
    // Failures posted after the close (guarded by the library's lock of posted failures), and whether it came.
    std::vector<QString> lateFailures_;
    bool failuresClosed_ = false;
    // Made at the first push of the server's lists: most components never get one, and a project of thousands
    // would otherwise carry and free eight empty lists for each of them.
    std::unique_ptr<jov::ChannelDeviceLists> lists_;
    jov::ChannelDeviceLists& EditLists();
    // Where this scheme instance stands in the library's list of instances, while it is open.
    std::size_t openEntry_ = kNotOpen;
    static constexpr std::size_t kNotOpen = static_cast<std::size_t>(-1);
    std::int32_t borderThickness_ = 2;
    std::uint32_t defaultVersion_ = 0;
    std::uint32_t loadedVersion_ = 0;
};

template <class Deliver>
inline void CJovBasicOle::DeliverToEnds(std::int32_t pin, Deliver&& deliver) {
    tv::SendScope scope;
    if (!scope.Allowed()) return;
    const tv::LiveHandle own = ownLiveness_;
    // Ends wired during the send wait for the next one; ends unlinked during it stay in place as blanks until the
    // outermost send of this component is over, so that no remaining end is skipped.
    const std::size_t count = links_.size();
    ++sending_;
    for (std::size_t i = 0; i < count; ++i) {
        const jov::LinkRecord& end = links_[i];
        if (end.ownPin != pin || end.receiver == nullptr || !end.IsLive()) continue;
        tv::ValueReceiver& receiver = *end.receiver;
        const std::int32_t peerPin = end.peerPin;
        try {
            deliver(receiver, peerPin);
        } catch (...) {
            ReportReceiverFailure(peerPin);
        }
        if (!own.IsAlive()) return;
    }
    if (--sending_ == 0 && blankLinks_) DropBlankLinks();
}

inline void CJovBasicOle::SendValue(std::int32_t pin, const QString& label, std::int32_t value,
                                    std::int32_t valueKind) {
    if (reporting_) [[unlikely]]
        Report(pin, value, valueKind, label);
    DeliverToEnds(pin, [own = ownWindow_, &label, bits = static_cast<std::uint32_t>(value), valueKind](
                           tv::ValueReceiver& r, std::int32_t peerPin) {
        r.RefreshData(tv::Arrival{own, peerPin, label, bits, valueKind});
    });
}

inline void CJovBasicOle::SendValue(std::int32_t pin, const QString& label, float value) {
    SendValue(pin, label, std::bit_cast<std::int32_t>(value), jov::kind::kFloat);
}

template <class T>
void CJovBasicOle::DescribeBase(tv::Members<T>& m) {
    using B = CJovBasicOle;
    namespace id = jov::dispid;
    m.SetInherited(true);
    m.Property(id::kCompWidth, "CompWidth", "Ширина компонента", &B::GetCompWidth, &B::SetCompWidth);
    m.Property(id::kCompHeight, "CompHeight", "Высота компонента", &B::GetCompHeight, &B::SetCompHeight);
    m.Property(id::kLeftX, "LeftX", "Левая координата", &B::GetLeftX, &B::SetLeftX);
    m.Property(id::kLeftY, "LeftY", "Верхняя координата", &B::GetLeftY, &B::SetLeftY);
    m.Property(id::kCaption, "Caption", "Название компонента", &B::GetCaption, &B::SetCaption);
    m.Property(id::kUniqueIdent, "uniqueIdent", "Идентификатор", &B::GetuniqueIdent, &B::SetuniqueIdent);
    m.Property(id::kSecondIdent, "SecondIdent", "Идентификатор двойника", &B::GetSecondIdent, &B::SetSecondIdent);
    m.Property(id::kHasLeftOffset, "hasLeftOffset", "Левый отступ", &B::GethasLeftOffset, &B::SetIgnoredMarkModified);
    m.Property(id::kSavedHwnd, "savedHwnd",
               "Окно компонента, хранимое в проекте; читается как 0, запись лишь отмечает изменение", &B::GetZero,
               &B::SetIgnoredMarkModified);
    m.Property(id::kLabelHwnd, "LabelHWND",
               "Окно подписи, хранимое в проекте; читается как 0, запись лишь отмечает изменение", &B::GetZero,
               &B::SetIgnoredMarkModified);
    m.Property(id::kHasRightOffset, "hasRightOffset", "Правый отступ", &B::GethasRightOffset,
               &B::SetIgnoredMarkModified);
    m.Property(id::kIdentModify, "IdentModify", "Признак изменения", &B::GetIdentModify, &B::SetIdentModify);
    m.Property(id::kIsSource, "IsSource",
               "Если не 0, при следующем обмене свойствами передаются и общие; читается как 0", &B::GetZero,
               &B::SetIsSource);
    m.Property(id::kIsVisibleAtRunTime, "IsVisibleAtRunTime", "Видимость при исполнении", &B::GetIsVisibleAtRunTime,
               &B::SetIsVisibleAtRunTime);
    m.Property(id::kHelpString, "sHelpString", "Подсказка", &B::GetsHelpString, &B::SetsHelpString);
    m.Property(id::kQueue, "queue", "Порядковый номер загрузки", &B::Getqueue, &B::Setqueue);
    m.Property(id::kMeDispatch, "meDispatch",
               "Сам компонент как объект для вызовов по имени; запись лишь отмечает изменение", &B::GetmeDispatch,
               &B::SetmeDispatch);
    m.Property(id::kWidth, "Width", "Ширина", &B::GetWidth, &B::SetWidth);
    m.Property(id::kHeight, "Height", "Высота", &B::GetHeight, &B::SetHeight);
    m.Property(id::kLeft, "Left", "Левая граница", &B::GetLeft, &B::SetLeft);
    m.Property(id::kTop, "Top", "Верхняя граница", &B::GetTop, &B::SetTop);
    m.Property(id::kConfiguration, "Configuration", "Конфигурация", &B::GetConfiguration, &B::SetConfiguration);
    m.Property(id::kQueOnRun, "QueOnRun", "Группа запуска", &B::GetQueOnRun, &B::SetQueOnRun);
    m.Method(id::kGetMethodsDisp, "GetMethodsDisp", "Прежний вызов; возвращает 0", &B::GetMethodsDisp);
    m.Method(id::kRefreshData, "RefreshData", "Приём значения", &B::DispRefreshData);
    m.Method(id::kConnectionInfo, "connectionInfo", "Подключение связи", &B::connectionInfo);
    m.Method(id::kContactCaption, "ContactCaption", "Подпись контакта", &B::ContactCaption);
    m.Method(id::kRefreshDataArray1, "RefreshDataArray1", "Прежний приём массива; не действует, возвращает 0",
             &B::DispRefreshDataArray1);
    m.Method(id::kFillChannels, "fillChannels", "Добавить канал", &B::fillChannels);
    m.Method(id::kRemoveAllChannels, "removeAllChannels", "Очистить каналы", &B::removeAllChannels);
    m.Method(id::kApplyChannels, "applyChannels", "Применить каналы", &B::applyChannels);
    m.Method(id::kRefreshData2, "RefreshData2", "Приём массива", &B::DispRefreshData2);
    m.Method(id::kFillDevices, "fillDevices", "Добавить устройство", &B::fillDevices);
    m.Method(id::kOnChangeGenParam, "OnChangeGenParam", "Параметр генератора", &B::OnChangeGenParam);
    m.Method(id::kRefreshData3, "RefreshData3", "Прежний приём значения; не действует, возвращает 0",
             &B::DispRefreshData3);
    m.Method(id::kPostRunFromScada, "PostRunFromScada", "Запрос значений после пуска", &B::PostRunFromScada);
    m.Method(id::kGetUncertainData, "GetUncertainData", "Запрос повторной отправки", &B::DispGetUncertainData);
    m.Method(id::kRefreshData5, "RefreshData5", "Приём значения двойной точности", &B::DispRefreshData5);
    m.Method(id::kResetMemoryLeak, "ResetMemoryLeak", "Прежний сброс счёта памяти; не действует, возвращает 0",
             &B::ResetMemoryLeak);
    m.Method(id::kGetMemoryLeak, "GetMemoryLeak", "Прежний счёт памяти; возвращает 0", &B::GetMemoryLeak);
    m.Method(id::kRefreshDataU, "RefreshDataU", "Приём типизированного значения", &B::DispRefreshDataU);
    m.SetInherited(false);
}
