// Picture: shows one of up to ten picture files on the run screen; the number of the one shown comes from the input
// or from a property. White in a picture lets the component's background show through.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Draws one picture out of ten file names, chosen by an index that a property, the input pin or
// loaded settings can set. Each of these routes clamps the index to the slot range, because OnDraw
// uses it to index the names without a check of its own. A change only invalidates the control;
// the file is read and its white keyed out when the paint comes. Drawing happens in the operator
// instance alone.
constexpr std::uint32_t kVersion = 0x30001;
constexpr int kSlots = 10;
constexpr QRgb kColorKey = 0xFFFFFF;

// The file as a picture, its pure white made transparent; a null image when it cannot be read.
QImage LoadKeyed(const QString& name) {
    QImage image(tv::MakeFullPath(name));
    if (image.isNull()) return image;
    // The pixel loop below reads each scan line as QRgb values, which fits only a 32-bit format,
    // and it needs an alpha channel to write transparency. Other formats must therefore be
    // converted first.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask drops alpha before the comparison, so 0xFFFFFFFF matches the key and becomes 0,
        // fully transparent. The match is exact: a near-white pixel such as 0xFFFEFEFE stays
        // opaque.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == kColorKey) line[x] = 0;
    }
    return image;
}

}  // namespace

class CJovPictureCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovPictureCtrl>& m) {
        using C = CJovPictureCtrl;
        m.Property(1, "CurrentPicture", "Номер показываемой картинки, от 0 до 9", &C::GetCurrentPicture,
                   &C::SetCurrentPicture);
        // Expands into one property per slot. Slots 0 to 9 take property numbers 2 to 11,
        // following CurrentPicture at 1.
        DescribeSlots(m, std::make_integer_sequence<int, kSlots>());
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    std::int32_t GetCurrentPicture() const { return current_; }
    void SetCurrentPicture(std::int32_t v) {
        // Out-of-range numbers are pulled to the nearest slot instead of being refused: 12 becomes
        // 9 and -3 becomes 0.
        current_ = std::clamp(v, 0, kSlots - 1);
        Invalidate();
        SetModifiedFlag();
    }

    // The slot is a template argument because the property table takes plain member pointers,
    // which carry no index. Each slot thus gets its own getter and setter.
    template <int Slot>
    QString GetFileName() const {
        return files_[Slot];
    }
    template <int Slot>
    void SetFileName(QString v) {
        files_[Slot] = std::move(v);
        current_ = std::clamp(current_, 0, kSlots - 1);
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& b) override {
        if (!IsOperatorInstance()) return;
        // The fill reaches one pixel past the bounds on every side. It comes before the early
        // returns below, so an empty name or an unreadable file leaves just the background.
        painter.fillRect(QRect(-1, -1, b.Width() + 2, b.Height() + 2),
                         QColor::fromRgba(jov::indicators::ArgbFromColorRef(BaseBackColor())));
        const QString& name = files_[static_cast<std::size_t>(current_)];
        if (name.isEmpty()) return;
        // Read at each paint, so a picture changed on disk shows at the next one.
        const QImage image = LoadKeyed(name);
        if (image.isNull()) return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The picture is stretched to the target rectangle, so its proportions follow the
        // control's size and not the file's.
        painter.drawImage(QRectF(b.left - 1, b.top - 1, b.right + 2, b.bottom + 2), image);
    }

private:
    enum Pin { kNumber = 1 };

    // One picture slot as the settings keep it: the picture and its size, which nothing draws.
    struct Slot {
        tv::Block picture;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    // The pack Slots is 0 to 9, and the fold expression at the end registers one property for each
    // value. Names count from 1 while slots count from 0, so slot 0 is "pic1_FileName".
    template <int... Slots>
    static void DescribeSlots(tv::Members<CJovPictureCtrl>& m, std::integer_sequence<int, Slots...>) {
        // Static storage keeps the strings alive after this function returns, since the table is
        // handed raw constData() pointers.
        static const std::array<QByteArray, kSlots> names = [] {
            std::array<QByteArray, kSlots> n;
            for (int i = 0; i < kSlots; ++i)
                n[static_cast<std::size_t>(i)] = QByteArray("pic") + QByteArray::number(i + 1) + "_FileName";
            return n;
        }();
        // The alias differs from the property name only in its capital P: "Pic1_FileName" beside
        // "pic1_FileName".
        static const std::array<QByteArray, kSlots> stored = [] {
            std::array<QByteArray, kSlots> n;
            for (int i = 0; i < kSlots; ++i)
                n[static_cast<std::size_t>(i)] = QByteArray("Pic") + QByteArray::number(i + 1) + "_FileName";
            return n;
        }();
        // The description gives both numbers, the name's and the one CurrentPicture expects: the
        // first slot reads as picture 1 (number 0).
        static const std::array<QByteArray, kSlots> docs = [] {
            std::array<QByteArray, kSlots> n;
            for (int i = 0; i < kSlots; ++i)
                n[static_cast<std::size_t>(i)] =
                    QString(QStringLiteral("Файл картинки %1 (номер %2)")).arg(i + 1).arg(i).toUtf8();
            return n;
        }();
        ((m.Property(Slots + 2, names[Slots].constData(), docs[Slots].constData(), &CJovPictureCtrl::GetFileName<Slots>,
                     &CJovPictureCtrl::SetFileName<Slots>)
              .Alias(stored[Slots].constData())),
         ...);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Рисунок"));
        ApplyStandardSize(115, 40, 128, 128, true);
        AddPin(jov::Input(kNumber, jov::PinType::IN_SIGNAL, "Номер", "Порядковый номер отображаемой картинки")
                   .Kind(jov::kind::kFloat));
        for (QString& name : files_)
            name.clear();
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        // The lower of the two versions decides, so data older than 0x10000 skips the whole block
        // and the index keeps its present value.
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            // All ten slots exchange under the same three names, so the names don't tell one slot
            // from another. Keep the order of the loop and of the fields within it.
            for (Slot& slot : slots_) {
                px.Exchange(QStringLiteral("Картинка"), slot.picture);
                px.Exchange(QStringLiteral("Ширина картики"), slot.width, 0);
                px.Exchange(QStringLiteral("Высота картинки"), slot.height, 0);
            }
            px.Exchange(QStringLiteral("Текущая картинка"), current_, 0);
            // A stored index gets the same clamp as the setter, because OnDraw relies on it.
            current_ = std::clamp(current_, 0, kSlots - 1);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Both number kinds are accepted, although the pin is declared as float. Other kinds leave
        // the picture as it is.
        if (in.pin == kNumber && (in.kind == jov::kind::kFloat || in.kind == jov::kind::kInteger)) {
            // The fraction is cut, not rounded: 2.9 shows picture 2. Unlike the property setter,
            // this path doesn't set the modified flag, so a running input doesn't mark the
            // settings as changed.
            current_ = in.kind == jov::kind::kFloat ? tv::TruncateToInt32(in.AsFloat()) : in.AsInt();
            current_ = std::clamp(current_, 0, kSlots - 1);
            Invalidate();
        }
        // The base class gets every arrival, including those for other pins and those already
        // handled above.
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (IsOperatorInstance()) Invalidate();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Answers the settings message here, so the base class never sees it.
        if (message == jov::message::kOpenSettings) return 1;
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // Carried through load and save by DoPropExchange; OnDraw works from files_ instead.
    std::array<Slot, kSlots> slots_;
    std::array<QString, kSlots> files_;
    // Zero-based index into files_, kept within 0 to kSlots - 1 by everything that writes it.
    std::int32_t current_ = 0;
};

JOV_COMPONENT(CJovPictureCtrl, {.progId = "JOV.Picture.1",
                                .name = "Рисунок",
                                .group = jov::Group::Text,
                                .icon = "▣",
                                .inOperate = true,
                                .help = "Показывает одну из десяти картинок по номеру на входе",
                                .classId = "{A25C7D07-822D-4EC0-8E57-22F8AA3EC75A}"})
