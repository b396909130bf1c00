// The records of the project model: a component instance with its contact slots, a link, a page. They hold no
// widgets; an instance is reached through its control's window handle, which the views fill in.
#pragma once

#include "base/contract.h"
#include "host/project/pin_types.h"
#include "platform/automation/array.h"
#include "platform/window/handle.h"
#include "platform/window/window.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace tv {

class Control;

// Pin numbers that a record can hold: slot k describes pin k + 1.
inline constexpr int kMaxPins = jov::kMaxPins;
inline constexpr const char* kGroupBoxProgId = "GroupBox";

// One pin as the host knows it. A project of thousands of components keeps thousands of these and empties them all
// at a close, so the slot holds only what the host reads again.
struct ContactSlot {
    bool flagA = false;
    bool present = false;
    int side = 0;       // a jov::PinSide as published, 0 for none
    int valueKind = 0;  // the declared kind, then the kind of the last reported value
    int pinType = 0;    // a jov::PinType as published, 0 for none
    float x = 0;
    float y = 0;  // 1 minus the published y
    ColorRef linkColor = 0;
    ColorRef fillColor = 0;
    float lastFloat = 0;  // the last float, or the last array's count
    int lastInteger = 0;
    QString shortName;
    QString description;
    QString lastText;
    ArrayView lastArray;
};

// One value that a component in report mode told the host of, with the kind that its contact slot takes.
struct ValueReport {
    int kind = 0;
    float floatValue = 0;  // a float, or an array's count
    int intValue = 0;
    QString text;
    ArrayView array;

    static ValueReport Float(float value) { return {.kind = jov::kind::kFloat, .floatValue = value}; }
    static ValueReport Int(int value) { return {.kind = jov::kind::kInteger, .intValue = value}; }
    static ValueReport Text(QString text) { return {.kind = jov::kind::kText, .text = std::move(text)}; }
    static ValueReport Array(int count, ArrayView array) {
        return {.kind = jov::kind::kFloatArray, .floatValue = static_cast<float>(count), .array = std::move(array)};
    }
    void StoreInto(ContactSlot& slot) const;
};

// The value text of a contact for the watch pane.
QString FormatContactValue(const ContactSlot& slot);

// What a record knows of the instance's control. A window object may exist while its control failed to come up; a
// deleted or never-created instance has neither.
struct InstanceRef {
    bool exists = false;
    WindowHandle window = 0;
    Control* control = nullptr;  // valid only while `window` lives

    bool IsLive() const { return window != 0 && IsWindow(window); }
    Control* LiveControl() const { return IsLive() ? control : nullptr; }
};

class CCommon;

// A scheme block's width, and its width once widened to show its pins' names.
inline constexpr int kBlockWidth = 62, kWideBlockWidth = 180;

// One component instance. The GUID, the identifier and the instance are indexed by the model, so only the model
// changes them (CCommon::SetGuid, SetIdentifier, SetInstance).
class CompRecord {
public:
    CompRecord() : guid_(QUuid::createUuid()) {}
    explicit CompRecord(const QUuid& guid) : guid_(guid) {}

    const QUuid& Guid() const { return guid_; }
    int Identifier() const { return identifier_; }
    const InstanceRef& Instance() const { return instance_; }
    bool HasWindowObject() const { return instance_.exists; }
    bool HasLiveWindow() const { return instance_.IsLive(); }
    bool HasGuid(const QUuid& guid) const { return guid_ == guid; }
    bool IsGroupBox() const { return progId == QLatin1String(kGroupBoxProgId); }

    // Stores a published pin; pin numbers outside 1 to kMaxPins are ignored (false). Slots grow to the pins.
    bool SetContact(int pin, const QString& shortName, const QString& description, float x, float y, int side, int type,
                    int kind, bool flagA);
    // The slot of a pin number, or null outside the range or when nothing was published there.
    const ContactSlot* Contact(int pin) const;
    ContactSlot* Contact(int pin);
    // The slot of a pin number for a value, made when the pin was never published; null outside 1 to kMaxPins.
    ContactSlot* SlotForValue(int pin);
    const std::vector<ContactSlot>& Contacts() const { return contacts_; }

    WindowHandle twinWindow = 0;
    int page = -1;  // the page whose view holds the instance; -1 when it is in no view
    Rect instanceRect;
    Rect blockRect;
    Rect hitRect;
    QUuid classId;  // the class the instance was created from
    int leftOffset = 0, topOffset = 0, rightOffset = 0, bottomOffset = 0;
    QString caption;
    bool selected = false;
    bool isDebug = false;
    bool labelVisible = true;
    bool wideBlock = false;
    int sortIndex = 0;
    ColorRef color = 0xFFFFFF;
    // What the walks of a start and a stop read, last and next to the instance: a project of thousands of records
    // is walked several times at each, and a walk then touches one cache line of a record rather than three.
    bool isOperatorView = false;
    int loadOrder = 20;
    QString progId;

private:
    friend class CCommon;
    InstanceRef instance_;
    QUuid guid_;
    int identifier_ = 0;
    std::vector<ContactSlot> contacts_;
};

// One link, drawn from a first end to a second end. The component indexes of its ends are indexed by the model
// and change only through CCommon::SetLinkEnds.
class ConnLinkRecord {
public:
    int FirstIndex() const { return firstIndex_; }
    int SecondIndex() const { return secondIndex_; }

    bool active = false;
    bool selected = false;
    bool isVertical = false;
    bool samePage = true;
    int firstPin = 0;
    int secondPin = 0;
    ColorRef color = kDefaultLinkColor;
    WindowHandle firstWindow = 0, secondWindow = 0;
    QUuid firstGuid;
    QUuid secondGuid;

private:
    friend class CCommon;
    int firstIndex_ = -1;
    int secondIndex_ = -1;
};

struct PageRecord {
    Rect frameRect;
    QString name;
    WindowHandle frameWindow = 0;
    ColorRef backColor = 0xFFFFFF;
    ColorRef foreColor = 0;
    bool startVisibility = false;
    bool coordinateGrid = true;
};

// A new page's name: "Страница %2d" with the number of pages.
QString NewPageName(int pageCount);

}  // namespace tv
