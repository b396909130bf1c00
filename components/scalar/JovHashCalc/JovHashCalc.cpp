// File hash: on each pulse, the MD5 digest of the named file as lower-case hexadecimal text.
#include "base/component.h"
#include "components/scalar/common/md5.h"

// Computes the digest of the file named in the FileName property when something arrives on the
// pulse pin, and sends it as text. RefreshData checks the pin and the name, SendFileHash checks
// the type and does the work, and the arrival goes on to the base whatever the outcome. No digest
// is kept here, so each pulse asks for the hash afresh.
class CJovHashCalcCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovHashCalcCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Имя файла для вычисления хэш-функции", &CJovHashCalcCtrl::GetFileName,
                   &CJovHashCalcCtrl::SetFileName);
        m.Property(2, "HashType", "Тип хэш-функции: MD5", &CJovHashCalcCtrl::GetHashType,
                   &CJovHashCalcCtrl::SetHashType);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }
    QString GetHashType() const { return md5_ ? QStringLiteral("MD5") : QString(); }
    // MD5 is the only type; any other text leaves the choice as it was.
    void SetHashType(const QString& type) {
        if (type == QStringLiteral("MD5")) md5_ = true;
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1, kHash };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Вычисление хэш-функции"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Синхро", "Сигнал на вычисление хэш-функции")
                   .Flags(false, false));
        AddPin(jov::Output(kHash, jov::PinType::OUT_STRING, "хэш", "Строка с хэш-суммой").Flags(false, true));
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only the pin is tested, not the value that arrived on it. With an empty file name the
        // pulse sends nothing.
        if (in.pin == kPulse && !fileName_.isEmpty()) SendFileHash();
        CJovBasicOle::RefreshData(in);
    }

    // The digest is worked out inside the RefreshData call, so a large file delays both the send
    // and the base's handling of the pulse.
    void SendFileHash() {
        if (!md5_) return;
        tv::TypedValue out = tv::TypedValue::FromText(jov::CMd5().FileHexDigest(fileName_), jov::kind::kText);
        // This has to follow FromText, which creates the record, and precede the send, which takes
        // the record as it then stands.
        out.SetDouble(-1.0);
        SendTypedValue(kHash, HelpString(), &out);
    }

    QString fileName_;
    bool md5_ = true;
};

JOV_COMPONENT(CJovHashCalcCtrl, {.progId = "JOV.HashCalc.1",
                                 .name = "Вычисление хэш-функции",
                                 .group = jov::Group::Scalar,
                                 .icon = "#",
                                 .help = "По импульсу посылает MD5-сумму файла шестнадцатеричной строкой"})
