// Pins, link ends and script objects.
#include "base/jov_basic_ole.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

using namespace jov;

// The lookup table gives equal texts one shared QString buffer, so pins built over and over
// neither decode nor allocate their names again. A null pointer gives a null string and never
// reaches strlen. The lock makes calls from several threads take turns.
QString jov::PinText(const char* utf8) {
    if (utf8 == nullptr) return {};
    // By content, not by address: a caller may build its names in a buffer that it reuses. The texts of a library's
    // pins are few; beyond a bound, names made up at run time are simply decoded.
    constexpr qsizetype kMaxShared = 4096;
    static std::mutex guard;
    static auto* shared = new QHash<QByteArray, QString>;  // kept to the end: pins may be built during exit
    const auto length = static_cast<qsizetype>(std::strlen(utf8));
    const std::lock_guard lock(guard);
    // The lookup key only wraps the caller's bytes. The insert below makes a deep copy, because
    // the stored key must outlive a buffer that the caller may reuse.
    if (auto it = shared->constFind(QByteArray::fromRawData(utf8, length)); it != shared->constEnd()) return *it;
    QString text = QString::fromUtf8(utf8, length);
    if (shared->size() < kMaxShared) shared->insert(QByteArray(utf8, length), text);
    return text;
}

std::int32_t jov::DefaultKind(PinType type) {
    switch (type) {
        case PinType::OUT_SIGNAL:
        case PinType::IN_SIGNAL:
            return kind::kFloat;
        case PinType::OUT_STRING:
        case PinType::IN_STRING:
            return kind::kText;
        case PinType::OUT_PARRAY:
        case PinType::IN_PARRAY:
            return kind::kFloatArray;
        case PinType::OUT_PARRAY_STRING:
        case PinType::IN_PARRAY_STRING:
            return kind::kStringArray;
        case PinType::OUT_MANAGE:
        case PinType::IN_MANAGE:
            return kind::kManager;
        case PinType::OUT_DOUBLE:
        case PinType::IN_DOUBLE:
            return kind::kDouble;
        case PinType::OUT_STRUCTURE:
        case PinType::IN_STRUCTURE:
            return kind::kStructure;
        // Types outside the pairs above fall back to an integer, so a new pin type that carries
        // anything else needs its own case here.
        default:
            return kind::kInteger;
    }
}

void CJovBasicOle::AddPin(std::int32_t number, const QString& shortName, const QString& description, float x, float y,
                          PinSide side, PinType type, std::int32_t kind, bool flagA, bool flagB) {
    PinRecord pin;
    pin.number = number;
    pin.shortName = shortName;
    pin.description = description;
    pin.x = x;
    pin.y = y;
    pin.side = side;
    pin.type = type;
    pin.kind = kind;
    pin.flagA = flagA;
    pin.flagB = flagB;
    // A pin added again after a rebuild keeps the links that the host holds to its number.
    pin.connected = std::any_of(links_.begin(), links_.end(), [&](const LinkRecord& l) { return l.ownPin == number; });
    // Growing the list may move it, so a pointer taken from PinAt must not be kept across this
    // call. Numbers are not checked for duplicates.
    pins_.push_back(std::move(pin));
}

void CJovBasicOle::AddPin(const PinSpec& p) {
    AddPin(p.number, p.shortName, p.description, p.x, p.y, p.side, p.type, p.kind, p.flagA, p.flagB);
}

void CJovBasicOle::AddPropertyManagerPin() {
    // The number is the pin count plus one: after three pins it is 4. That is why components call
    // this last; a pin added later under the next number in sequence would share it.
    AddPin(static_cast<std::int32_t>(pins_.size()) + 1, QString(), QStringLiteral("Контакт связи с менеджером свойств"),
           0.5f, 1.0f, PinSide::Bottom, PinType::IN_MANAGE, kind::kManager, false, false);
}

void CJovBasicOle::PublishPins() {
    // An operator instance announces no pins to the host; it only lays itself out again at its
    // current size.
    if (operatorInstance_) {
        OnSize(0, width_, height_);
        return;
    }
    // Each event below carries the identifier as its first argument, so nothing is announced while
    // it is still 0.
    if (uniqueIdent_ == 0) return;
    for (const PinRecord& pin : pins_) {
        tv::Fire(*this, event::kContactPinInformation, uniqueIdent_, pin.number, pin.shortName, pin.description, pin.x,
                 pin.y, static_cast<std::int32_t>(pin.side), static_cast<std::int32_t>(pin.type), pin.kind,
                 tv::VBool(pin.flagA), tv::VBool(pin.flagB));
    }
    tv::Fire(*this, event::kRefreshStandardSize, uniqueIdent_, standardWidth_, standardHeight_, borderLeft_,
             borderRight_, borderTop_, borderBottom_);
}

// Records the link end even when the peer cannot be found: the receiver then stays null, sends
// pass over it, and the result is still 0. Wiring the same ends twice records two ends, and each
// value then goes out twice.
std::int32_t CJovBasicOle::connectionInfo(std::int32_t, std::int32_t ownPin, std::int32_t peerWindow,
                                          std::int32_t peerPin) {
    tv::DispatchRef peer;
    QString peerCaption;
    // The host fills in both the peer's dispatch and its caption during this call.
    tv::Fire(*this, event::kGetJovIDispatch, peerWindow, tv::Out(peer), tv::Out(peerCaption));
    const auto peerHandle = static_cast<tv::WindowHandle>(peerWindow);
    tv::Window* peerObject = tv::Window::FromHandle(peerHandle);
    if (peer.object != nullptr && peerObject != nullptr) {
        QString name;
        // Outside script mode CaptionToScriptName returns a message instead of a name, so the name
        // stays empty here. The object is recorded all the same.
        if (scriptMode_) {
            const bool sameView = peerObject->ParentHandle() == ParentHandle();
            name = CaptionToScriptName(peerCaption) + (sameView ? QStringLiteral("_D") : QStringLiteral("_L"));
        }
        // The result is empty only for a null dispatch, since even an empty name comes back padded
        // with spaces. So back() is the entry just added, and its window is what UnlinkPeer later
        // searches by.
        if (!AddScriptObject(name, peer).isEmpty()) scriptObjects_.back().window = peerHandle;
    }
    LinkRecord link;
    link.peerWindow = peerHandle;
    link.peerLiveness = tv::LiveHandle(peerHandle);
    link.peerDispatch = peer.object != nullptr ? peer : tv::DispatchRef{};
    link.ownPin = ownPin;
    link.peerPin = peerPin;
    if (tv::IDispatch* d = link.peerDispatch.Get()) link.receiver = d->QueryReceiver();
    // This may move the list in the middle of a send, which is why DeliverToEnds copies the
    // receiver and peer pin before it calls out.
    links_.push_back(link);

    // A window without a grandparent gives null, so two such windows count as being on the same
    // page.
    auto grandparent = [](const tv::Window* w) -> const tv::Window* {
        const tv::Window* parent = w != nullptr ? w->Parent() : nullptr;
        return parent != nullptr ? parent->Parent() : nullptr;
    };
    for (PinRecord& pin : pins_) {
        if (pin.number != ownPin) continue;
        if (grandparent(peerObject) != grandparent(this)) pin.linkedToAnotherPage = true;
        pin.connected = true;
    }
    return 0;
}

void CJovBasicOle::UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin) {
    // Runs backwards so that an erase shifts only places already visited; every end matching both
    // peer and pin goes.
    for (std::size_t i = links_.size(); i-- > 0;) {
        if (links_[i].peerWindow != peer || links_[i].ownPin != ownPin) continue;
        if (sending_ > 0) {
            links_[i] = LinkRecord{};  // a blank, so that the send in progress keeps its places
            blankLinks_ = true;
        } else {
            links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The pin stays connected while another link end remains on it.
        const bool stillLinked =
            std::any_of(links_.begin(), links_.end(), [&](const LinkRecord& l) { return l.ownPin == ownPin; });
        // By number, as connectionInfo sets it: rebuilt pins need not follow their numbers.
        if (!stillLinked)
            for (PinRecord& pin : pins_)
                if (pin.number == ownPin) pin.connected = false;
    }
    // Removes one entry, the latest recorded for this peer, because each connection adds its own.
    // A peer wired to two pins keeps an entry for the other link.
    for (std::size_t i = scriptObjects_.size(); i-- > 0;) {
        if (scriptObjects_[i].window == peer) {
            scriptObjects_.erase(scriptObjects_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

// Runs only once sending_ is back to 0, because erasing earlier would shift the indices that
// running sends count by.
void CJovBasicOle::DropBlankLinks() {
    std::erase_if(links_, [](const LinkRecord& l) { return l.IsBlank(); });
    blankLinks_ = false;
}

QString CJovBasicOle::ContactCaption(std::int32_t pinNumber) {
    // A pin whose type value is 30 or more is answered like an unknown number.
    for (const PinRecord& pin : pins_)
        if (pin.number == pinNumber && static_cast<std::int32_t>(pin.type) < 30)
            return pin.shortName + u'\t' + pin.description;
    return QStringLiteral("-.-");
}

// --- script names -----------------------------------------------------------------------------------------------

namespace {

// Latin forms of the lower-case Cyrillic letters а to я, and ё.
const char* Transliterate(QChar c) {
    // Indexed by distance from а, so г, at 3, gives "g". The hard and soft signs map to empty text
    // and vanish, whereas a null result tells the caller to keep the character.
    static constexpr std::array<const char*, 32> kTable = {"a",  "b",  "v",  "g",  "d", "e", "zh", "z", "i",  "i", "k",
                                                           "l",  "m",  "n",  "o",  "p", "r", "s",  "t", "u",  "f", "h",
                                                           "ts", "ch", "sh", "sh", "",  "i", "",   "e", "yu", "ya"};
    const char16_t u = c.unicode();
    if (u >= u'а' && u <= u'я') return kTable[u - u'а'];
    // ё lies outside the contiguous range а to я and needs its own test.
    if (u == u'ё') return "e";
    return nullptr;
}

}  // namespace

// Builds the name character by character: in script mode "Насос 1" becomes "nasos_1" and "2 Насос"
// becomes "m2_nasos". Different captions can give the same name, as ш and щ both become "sh".
QString CJovBasicOle::CaptionToScriptName(const QString& caption) const {
    if (!scriptMode_) return QStringLiteral("b_isScript not Supported");
    const QString lower = caption.toLower();
    QString result;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c == u' ') {
            if (i != 0) result += u'_';
        } else if (c.isDigit() && c.unicode() < 128) {
            if (i == 0) result += u'm';
            result += c;
        } else if (const char* latin = Transliterate(c)) {
            result += QLatin1String(latin);
        } else {
            // Latin letters, punctuation and digits of other scripts pass through unchanged.
            result += c;
        }
    }
    return result;
}

QString CJovBasicOle::AddScriptObject(const QString& name, tv::DispatchRef dispatch) {
    if (dispatch.object == nullptr) return {};
    // The window is left 0 here; connectionInfo fills it in afterwards.
    scriptObjects_.push_back({name, dispatch, 0});
    return QStringLiteral(" %1 ").arg(name);
}

QString CJovBasicOle::AddScriptControl(const QString& name, tv::Control* control) {
    // The control's window must already exist, because its handle is recorded with the entry.
    // Otherwise nothing is added and the result is empty.
    if (control == nullptr || !control->HasWindow()) return {};
    scriptObjects_.push_back({name, control->Self(), control->Handle()});
    return QStringLiteral(" %1 ").arg(name);
}
