// File generator: plays a signal file on one generator output of a converter device through the generator unit, with
// a gain and, if asked, over and over. The component resolves the file's name against the current folder and hands
// the unit the path; the unit reads and plays the file.
#include "components/generators/common/generator_control.h"

#include "platform/files/cp1251.h"
#include "platform/files/paths.h"

namespace gen = jov::generators;

class CJovGeneratorFileCtrl final : public gen::CGeneratorCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorFileCtrl>& m) {
        using C = CJovGeneratorFileCtrl;
        DescribeSignal(m, "Задать файл, усиление и цикличность и включить воспроизведение", &C::SetSignal,
                       "Выключить воспроизведение");
        m.Property(3, "FileName", "Файл сигнала для воспроизведения", &C::GetFileName, &C::SetFileName);
        DescribeParameter<kGain>(m, 4, "Amplify", "Коэффициент усиления сигнала из файла");
        m.Property(5, "Cycle", "Воспроизводить файл по кругу", &C::GetCycle, &C::SetCycle);
        m.Property(6, "Activate", "Включение генератора", &C::GetActivate, &C::SetOn);
        DescribeDevice(m, 7, &C::SetGeneratorNumber);
    }

    // Gain, cycle.
    CJovGeneratorFileCtrl() : CGeneratorCtrl({1.0f, 1.0f}, {}, true) {}

    void SetSignal(QString fileName, float gain, tv::VBool cycle) {
        if (!CanDriveUnit()) return;
        fileName_ = std::move(fileName);
        StartSignal({gain, static_cast<float>(cycle.raw)});
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        if (name != fileName_) {
            fileName_ = std::move(name);
            if (Remote())
                SendRemote(kFileNameCode, 0.0f, fileName_);
            else
                WriteFileName();
        }
        SetModifiedFlag();
    }
    tv::VBool GetCycle() const { return gen::StoredFlag(Parameter(kCycle)); }
    void SetCycle(tv::VBool cycle) {
        ChangeCycle(static_cast<bool>(cycle) ? 1 : 0);
        SetModifiedFlag();
    }
    void SetOn(tv::VBool on) {
        ChangeOn(static_cast<bool>(on) ? 1 : 0);
        SetModifiedFlag();
    }
    // The number reaches the unit with the next full write, which always writes the address.
    void SetGeneratorNumber(std::int32_t number) {
        SetModifiedFlag();
        if (Remote()) return;
        gen::GeneratorBlock& b = Block();
        b.number = number;
        b.address = gen::GeneratorAddress(b.number, b.serial, b.deviceType);
    }

private:
    enum Field { kGain, kCycle };
    enum Pin { kFilePin = 2, kGainPin, kCyclePin, kOnPin };
    static constexpr std::int32_t kFileNameIndex = 72;
    static constexpr std::int32_t kGainCode = 32, kCycleCode = 33, kFileNameCode = 34, kOnCode = 35;

    const gen::GeneratorKind& Kind() const override { return *gen::FindKind(gen::kind::kFile); }

    void WriteFileName() {
        gen::GeneratorBlock& b = Block();
        if (b.Writable()) b.SetTextParamA(kFileNameIndex, tv::EncodeCp1251(tv::MakeFullPath(fileName_)));
    }

    // Off writes only the off pair; on sets the kind, its parameters and the file, then switches both on.
    void WriteAll() override {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.addressChanged = true;
        b.WriteAddress();
        if (OnFlag() == 0) {
            b.WriteOnOff(false);
            return;
        }
        b.Write(gen::index::kKind, gen::kind::kFile);
        WriteParameter(kGain);
        WriteParameter(kCycle);
        WriteFileName();
        b.WriteOnOff(true);
    }

    void ChangeCycle(std::int32_t cycle) {
        if (cycle == static_cast<std::int32_t>(Parameter(kCycle))) return;
        ParameterRef(kCycle) = static_cast<float>(cycle);
        if (Remote())
            SendRemote(kCycleCode, static_cast<float>(cycle));
        else
            WriteParameter(kCycle);
    }

    // Switching on writes everything, so that a generator switched on after the run start plays its file.
    void ChangeOn(std::int32_t on) {
        if (on == OnFlag()) return;
        OnFlag() = on;
        if (Remote())
            SendRemote(kOnCode, static_cast<float>(on));
        else if (on != 0)
            WriteAll();
        else
            Block().WriteOnOff(false);
    }

    void SendParametersTo(tv::WindowHandle peer, const gen::GeneratorKind&) override {
        FireChangeGenParam(peer, kFileNameCode, 0.0f, tv::MakeFullPath(fileName_));
        FireChangeGenParam(peer, kGainCode, Parameter(kGain));
        FireChangeGenParam(peer, kCycleCode, Parameter(kCycle) != 0 ? 1.0f : 0.0f);
        FireChangeGenParam(peer, kOnCode, OnFlag() != 0 ? 1.0f : 0.0f);
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kGainPin:
                ParameterRef(kGain) = in.AsFloat();
                if (Remote())
                    SendRemote(kGainCode, in.AsFloat());
                else
                    WriteParameter(kGain);
                break;
            case kCyclePin:
                ParameterRef(kCycle) = static_cast<float>(in.AsInt());
                if (Remote())
                    SendRemote(kCycleCode, in.AsInt() != 0 ? 1.0f : 0.0f);
                else
                    WriteParameter(kCycle);
                break;
            case kOnPin: {
                const std::int32_t on = in.AsInt() != 0 ? 1 : 0;
                if (Remote()) {
                    OnFlag() = on;
                    SendRemote(kOnCode, static_cast<float>(on));
                } else if (on != OnFlag()) {
                    ChangeOn(on);
                } else {
                    Block().WriteOnOff(on != 0);
                }
                break;
            }
            default:
                break;
        }
        CGeneratorCtrl::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kFilePin && in.value != nullptr && in.value->kind == jov::kind::kText) {
            if (const QString* text = in.value->Text()) {
                fileName_ = *text;
                if (Remote())
                    SendRemote(kFileNameCode, 0.0f, tv::MakeFullPath(fileName_));
                else
                    WriteFileName();
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void OnCreate() override {
        BeginCreate(QStringLiteral("Воспроизведение из файла"), QStringLiteral("Выход - канал генератора"),
                    jov::kind::kInteger);
        AddInput(kFilePin, "Файл", "Имя файла для воспроизведения", 0.2f, jov::PinType::IN_STRING, jov::kind::kText);
        AddInput(kGainPin, "Усиление", "Коеффициент усиления сигнала из файла", 0.4f, jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kCyclePin, "Цикличн.", "Цикличность сигнала из файла", 0.6f, jov::PinType::IN_BOOL,
                 jov::kind::kInteger);
        AddInput(kOnPin, "Вкл\\Выкл", "Включение генератора", 0.8f, jov::PinType::IN_BOOL, jov::kind::kInteger);
        FinishCreate();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Название файла для воспроизведения"), fileName_, QString());
            ExchangeFlag(px, QStringLiteral("Цикличность воспроизведения"), kCycle, Parameter(kCycle) != 0);
            ExchangeOnFlag(px, OnFlag() != 0);
            px.Exchange(QStringLiteral("Коэффициент усиления"), ParameterRef(kGain));
        }
        if (LoadedVersion() >= 0x10001 && DefaultVersion() >= 0x10001) {
            ExchangeNumberAndSerial(px);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    QString fileName_;
};

JOV_COMPONENT(CJovGeneratorFileCtrl, {.progId = "JOV.GeneratorFile.1",
                                      .name = "Воспроизведение из файла",
                                      .group = jov::Group::Unit,
                                      .icon = "▤",
                                      .help = "Воспроизведение сигнала из файла с усилением и повтором на выходе "
                                              "генератора устройства"})
