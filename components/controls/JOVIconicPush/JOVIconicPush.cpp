// Picture button: a push button that shows a built-in image of the icon set, or a picture from a file, on a blue
// panel. A click sends a pulse, 1 then 0; while it is held down the picture shrinks by a small inset. It can carry a
// tooltip.
#include "components/controls/common/button.h"
#include "components/indicators/common/look.h"
#include "platform/files/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>

#include <array>

using namespace jov::controls;

namespace {

// The built-in images by name, in index order; any other name selects the last.
struct BuiltIn {
    const char* name;
    const char* glyph;
    QRgb tile;
};
constexpr QRgb kBlue = 0xFF2B579A, kGreen = 0xFF2E8B3E, kRed = 0xFFC0392B, kGrey = 0xFF6B6B6B;
constexpr std::array<BuiltIn, 21> kBuiltIns{{
    {"Calculator", "🖩", kBlue},    {"Clock", "🕓", kBlue},     {"Floppy disk", "🖫", kBlue},
    {"Document", "🗎", kBlue},      {"Settings", "⚙", kBlue},  {"Printer", "🖶", kBlue},
    {"Configuration", "⚒", kBlue},    {"Exciter 1", "∿", kBlue}, {"Exciter 2", "⎍", kBlue},
    {"Information", "ℹ", kBlue},      {"Timer", "⏱", kBlue},     {"Update", "⟳", kBlue},
    {"Select folder", "🗁", kBlue}, {"Save", "💾", kBlue},      {"Open", "📂", kBlue},
    {"Forward", "→", kBlue},          {"Backward", "←", kBlue},  {"Upward", "↑", kBlue},
    {"Start", "▶", kGreen},           {"Stop", "■", kRed},       {"Clear", "✖", kGrey},
}};
constexpr int kClear = 20;

}  // namespace

class CJOVIconicPushCtrl final : public CJovButtonCtrl {
public:
    static void Describe(tv::Members<CJOVIconicPushCtrl>& m) {
        using C = CJOVIconicPushCtrl;
        m.Property(6, "Статус", "Кнопка нажата (только чтение)", &C::GetStatus, &C::SetStatus);
        m.Property(5, "ImageSource", "Источник картинки: Download list или Load from file", &C::GetImageSource,
                   &C::SetImageSource);
        m.Property(1, "Image", "Встроенная картинка: Calculator, Clock, ... Clear", &C::GetImage, &C::SetImage);
        m.Property(4, "FileName", "Файл картинки", &C::GetFileName, &C::SetFileName);
        m.Method(2, "Нажатие", "Отправить импульс: 1, затем 0", &C::Press).Alias("Press");
        m.Property(3, "ToolTip", "Всплывающая подсказка", &C::GetToolTip, &C::SetToolTip);
    }

    // The pulse, then 0 once more: peers that count falling edges see two.
    void Press() {
        Pulse();
        Record(0);
        Send(0);
    }

    tv::VBool GetStatus() const { return tv::VBool(pressed_); }
    void SetStatus(tv::VBool) {}
    QString GetImageSource() const { return sourceText_; }
    void SetImageSource(QString v) {
        if (v == sourceText_) return;
        sourceText_ = std::move(v);
        if (sourceText_ == u"Download list") builtIn_ = true;
        if (sourceText_ == u"Load from file") builtIn_ = false;
        Repaint();
    }
    QString GetImage() const {
        return QString::fromUtf8(kBuiltIns[index_ >= 0 && index_ < kClear ? index_ : kClear].name);
    }
    void SetImage(QString v) {
        index_ = kClear;
        for (std::size_t i = 0; i < kBuiltIns.size(); ++i)
            if (v == QString::fromUtf8(kBuiltIns[i].name)) index_ = static_cast<int>(i);
        Changed();
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) {
        if (v != fileName_) {
            fileName_ = std::move(v);
            Repaint();
        }
        SetModifiedFlag();
    }
    QString GetToolTip() const { return toolTip_; }
    void SetToolTip(QString v) {
        if (v != toolTip_) toolTip_ = std::move(v);
        SetModifiedFlag();
    }

    QString ToolTip() const override { return toolTip_; }
    bool TakesFocus() const override { return true; }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        Picture picture;
        if (builtIn_ && index_ >= 0) {
            picture.glyph = QString::fromUtf8(kBuiltIns[static_cast<std::size_t>(index_)].glyph);
            picture.tile = kBuiltIns[static_cast<std::size_t>(index_)].tile;
        } else if (!builtIn_) {
            picture.image = FileImage();
        }
        const QRgb background = jov::indicators::ArgbFromColorRef(BaseBackColor());
        const PictureKey key{pressed_, background, picture.glyph, picture.tile, picture.image.cacheKey()};
        cache_.Draw(painter, QSize(bounds.Width(), bounds.Height()), key,
                    [&](QPainter& p) { PaintPictureFace(p, bounds, background, picture, pressed_); });
    }

    void OnPointerMove() override {}
    void OnLeftDown() override {
        if (pressed_) return;
        pressed_ = true;
        Repaint();
    }
    void OnLeftUp() override {
        if (!pressed_) return;
        pressed_ = false;
        Repaint();
        Pulse();
    }
    void OnPointerLeave() override {
        if (!pressed_) return;
        pressed_ = false;
        Repaint();
    }

    // The focus lost while held down ends the press with 0.
    void OnFocus(bool gained) override {
        if (gained || !pressed_) return;
        Record(0);
        Send(0);
        pressed_ = false;
        Repaint();
    }

private:
    void OnCreate() override {
        CreateButton(QStringLiteral("Кнопка с картинкой"), 80, 80, "Импульс", "На выходе управляющий импульс");
    }

    // Only the base's properties: the own ones live in the project file under their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // A "setStatus" shows the pressed look from outside and records it, running or not; nothing is sent.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOutput && in.label == u"setStatus") {
            const bool down = NonZero(in);
            if (down != pressed_) {
                pressed_ = down;
                Repaint();
            }
            Record(pressed_ ? 1 : 0);
        }
        CJovBasicOle::RefreshData(in);
    }

    void Pulse() {
        Record(1);
        Send(1);
        Record(0);
        Send(0);
    }

    // The file's picture, read again when the name or the file changes; a file that cannot be read shows nothing.
    const QImage& FileImage() {
        const QString path = tv::MakeFullPath(fileName_);
        const QFileInfo file(path);
        const QDateTime stamp = file.exists() ? file.lastModified() : QDateTime();
        if (path != loadedPath_ || stamp != loadedStamp_) {
            loadedPath_ = path;
            loadedStamp_ = stamp;
            image_ = path.isEmpty() || !file.isFile() ? QImage() : QImage(path);
        }
        return image_;
    }

    // What shapes the face: the look and the picture (a loaded image by its identity).
    struct PictureKey {
        bool pressed = false;
        QRgb background = 0;
        QString glyph;
        QRgb tile = 0;
        qint64 image = 0;
        bool operator==(const PictureKey&) const = default;
    };

    int index_ = -1;
    QString fileName_;
    QString sourceText_ = QStringLiteral("Download from the list");
    bool builtIn_ = true;
    QString toolTip_;
    QString loadedPath_;
    QDateTime loadedStamp_;
    QImage image_;
    jov::indicators::FaceCache<PictureKey> cache_;
};

JOV_COMPONENT(CJOVIconicPushCtrl, {.progId = "JOV.IconicPush.1",
                                   .name = "Кнопка с картинкой",
                                   .group = jov::Group::Control,
                                   .icon = "🖼",
                                   .inOperate = true,
                                   .help = "Кнопка с картинкой: при нажатии отправляет импульс 1, затем 0",
                                   .classId = "{0FA11F01-C305-4CE1-BBE6-168E57BEC6C4}"})
