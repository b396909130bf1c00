// What the folder and the file selector share: the chosen path as their one property, the dialog opened by a pulse
// of 1 while the project runs (once, as it begins) or by the designer's settings command, and the path sent as a text
// after a choice or on the second input. A selector says only which dialog it shows and how it keeps the path in the
// project.
#pragma once

#include "base/component.h"

namespace jov::services {

class CJovPathSelectorCtrl : public CJovBasicOle {
public:
    QString GetPath() const { return path_; }
    // Sends nothing: the path goes out only after a choice or on request.
    void SetPath(QString path) {
        path_ = std::move(path);
        SetModifiedFlag();
    }

protected:
    enum Pin { kShow = 1, kPath, kSend };

    // The texts in which the two selectors differ.
    struct Names {
        const char* caption;
        const char* pathName;
        const char* pathDescription;
        const char* sendDescription;
    };
    explicit CJovPathSelectorCtrl(const Names& names) : names_(names) {}

    // Shows the dialog, modal on the GUI thread, and acts on the answer.
    virtual void SelectPath() = 0;

    void SendPath() {
        const tv::TypedValue record = tv::TypedValue::FromText(path_);
        SendTypedValue(kPath, HelpString(), &record);
    }

    // The exchange of the path under its stored name, from the version `threshold` on (`inclusive`), or above it.
    void ExchangePath(tv::PropExchange& px, std::uint32_t defaultVersion, std::uint32_t threshold, bool inclusive,
                      const QString& stored) {
        ExchangeBaseProperties(px, defaultVersion);
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (inclusive ? version >= threshold : version > threshold) px.Exchange(QStringLiteral("Путь"), path_, stored);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    QString path_;

private:
    void OnCreate() override {
        SetNumberedCaption(QString::fromUtf8(names_.caption));
        AddPin(Input(kShow, PinType::IN_BOOL, "Импульс", "Показать проводник").At(1.0f / 3).Kind(kind::kInteger));
        AddPin(Output(kPath, PinType::OUT_STRING, names_.pathName, names_.pathDescription)
                   .Flags(true, false)
                   .Kind(kind::kText));
        AddPin(Input(kSend, PinType::IN_BOOL, "Синхро", names_.sendDescription).At(2.0f / 3).Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    // The dialog opens as the pulse begins: a 1 that only repeats the one before (a latched button asked to send
    // again at the start, once by each of its two instances) opens nothing more.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kShow) {
            const bool high = in.AsInt() == 1;
            if (high && !showHigh_ && RunFlag()) SelectPath();
            showHigh_ = high;
        }
        if (in.pin == kSend) SendPath();
        CJovBasicOle::RefreshData(in);
    }

    // A run starts and stops with no pulse begun, as the inputs lose their values.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        showHigh_ = false;
    }

    // The designer's settings command opens the dialog whether the project runs or not.
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == message::kOpenSettings) {
            SelectPath();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    const Names& names_;
    bool showHigh_ = false;  // the last value on the pulse input was 1
};

}  // namespace jov::services
