// Text field: a multi-line text box on the run screen. The operator types into it while running (when it is
// editable), or a text input replaces its text; the text leaves on every change in "change" mode, on a pulse, and to
// every newly linked peer.
#include "base/component.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace {

const QString kChangeType = QStringLiteral("change");
constexpr std::int32_t kSmallestFont = 4;

}  // namespace

class CJovTextFieldCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTextFieldCtrl>& m) {
        using C = CJovTextFieldCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Text", "Текст поля", &C::GetText, &C::SetText);
        m.Property(2, "Type", "change: текст посылается при каждом изменении", &C::GetType, &C::SetType);
        m.Property(3, "Editability", "Оператор может править текст при исполнении", &C::GetEditability,
                   &C::SetEditability);
        m.Property(4, "FontSize", "Высота шрифта, не меньше 4", &C::GetFontSize, &C::SetFontSize);
    }

    QString GetText() const { return text_; }
    void SetText(QString v) {
        text_ = std::move(v);
        // Send reads text_, not the box, so it can go before WriteBox. WriteBox raises writing_,
        // so one assignment sends once, even when the new text equals the old.
        if (type_ == kChangeType) Send();
        WriteBox();
        SetModifiedFlag();
    }
    QString GetType() const { return type_; }
    void SetType(QString v) {
        type_ = std::move(v);
        SetModifiedFlag();
    }
    tv::VBool GetEditability() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(editable_)); }
    void SetEditability(tv::VBool v) {
        // This governs only the operator's typing; SetText and the text input still replace the
        // text of a field that is not editable.
        editable_ = v.raw;
        EnableBox();
        SetModifiedFlag();
    }
    std::int32_t GetFontSize() const { return fontSize_; }
    void SetFontSize(std::int32_t v) {
        // Every value below 5 becomes 4: -1, 3 and 4 all give 4, while 5 stays 5. The floor keeps
        // the size above zero, as QFont::setPixelSize requires.
        fontSize_ = v < 5 ? kSmallestFont : v;
        // Before the box exists the size is only stored; CreateChildWidget applies it when it
        // makes the box.
        if (box_ != nullptr) box_->setFont(Font());
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        box_ = new QPlainTextEdit(parent);
        box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // One line of the default font fits the default height.
        box_->document()->setDocumentMargin(1);
        box_->setFont(Font());
        // The handle is copied into the handler so that it can ask whether the component's window
        // still exists without going through `this`. The order of the test matters: writing_ is a
        // member and is read only after the window check has passed.
        const tv::WindowHandle self = Handle();
        QObject::connect(box_, &QPlainTextEdit::textChanged, box_, [this, self] {
            if (tv::IsWindow(self) && !writing_) OnTyped();
        });
        // A text set or loaded before the box existed is shown now. The handler is already
        // connected, but writing_ keeps this first fill from being sent.
        WriteBox();
        EnableBox();
        return box_;
    }

private:
    enum Pin { kOut = 1, kPulse, kTextIn };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Текстовое поле"));
        ApplyStandardSize(180, 50, 130, 25, true);
        using jov::PinType;
        AddPin(jov::Output(kOut, PinType::OUT_STRING, "Текст", "Надпись текстового поля")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPin(jov::Input(kPulse, PinType::IN_BOOL, "Текст", "Передать строку")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kTextIn, PinType::IN_STRING, "Текст", "Передать строку")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    // The field's own settings live in the project file under their names, not in the exchange.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only the value 1 sends, and only while running; the Type setting plays no part here.
        if (in.pin == kPulse && RunFlag() && IsOperatorInstance() && in.bits == 1) Send();
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kTextIn && RunFlag() && IsOperatorInstance() && in.value != nullptr &&
            in.value->kind == jov::kind::kText)
            if (const QString* text = in.value->Text()) SetText(*text);
        CJovBasicOle::RefreshDataU(in);
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        // A new link on the output sends the current text at once, whatever the Type and whether
        // or not the project is running, so the peer need not wait for the next change.
        if (ownPin == kOut) Send();
        return 0;
    }

    void SetRunMode(bool run) override {
        // The base class is told the new mode first, because EnableBox takes the mode from
        // RunFlag() and not from `run`.
        CJovBasicOle::SetRunMode(run);
        EnableBox();
    }

    // What the operator typed; the component's own writes into the box send nothing more.
    void OnTyped() {
        // The box already holds this text, so it is only copied back; text_ has to be updated
        // before Send, which reads it.
        text_ = box_->toPlainText();
        if (type_ == kChangeType) Send();
    }

    void Send() {
        tv::TypedValue record = tv::TypedValue::FromText(text_);
        record.SetDouble(-1.0);
        SendTypedValue(kOut, HelpString(), &record);
    }

    void WriteBox() {
        // An equal text is left alone, because setPlainText would drop the undo history and the
        // operator's cursor position.
        if (box_ == nullptr || box_->toPlainText() == text_) return;
        // setPlainText emits textChanged before it returns. Without the flag OnTyped would run for
        // the component's own write and, in "change" mode, send the text a second time.
        writing_ = true;
        box_->setPlainText(text_);
        box_->moveCursor(QTextCursor::End);
        writing_ = false;
    }

    void EnableBox() {
        // Both conditions must hold: an editable field is still disabled while the project is
        // stopped. Any non-zero editable_ counts as yes, both the initial 1 and a raw value from
        // the property.
        if (box_ != nullptr) box_->setEnabled(RunFlag() && editable_ != 0);
    }

    // The face stored screens name; where it is missing, the sans-serif family stands in.
    QFont Font() const {
        QFont font(QStringLiteral("Curier New"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(fontSize_);
        return font;
    }

    QString text_;
    QString type_;
    std::int32_t editable_ = 1;
    std::int32_t fontSize_ = 15;
    bool writing_ = false;
    QPointer<QPlainTextEdit> box_;
};

JOV_COMPONENT(CJovTextFieldCtrl, {.progId = "JOV.TextField.1",
                                  .name = "Текстовое поле",
                                  .group = jov::Group::Text,
                                  .icon = "✎",
                                  .inOperate = true,
                                  .help = "Многострочное поле текста, который вводит оператор или приносит вход",
                                  .classId = "{AC686872-FC81-4B6B-9603-537AEBA25084}"})
