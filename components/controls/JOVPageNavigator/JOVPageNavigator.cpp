// Page navigator: a pulse of 1 on its input asks the host to bring the page named by PageNameToGo to the top.
#include "base/component.h"

class CJOVPageNavigatorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVPageNavigatorCtrl>& m) {
        using C = CJOVPageNavigatorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "PageNameToGo", "Имя страницы проекта, на которую выполняется переход", &C::GetPageNameToGo,
                   &C::SetPageNameToGo);
    }

    QString GetPageNameToGo() const { return pageName_; }
    void SetPageNameToGo(QString v) {
        pageName_ = std::move(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Переход на страницу"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Импульс перехода на другую страницу проекта")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    // Only an integer 1 switches, running or not: a float's bit pattern is never 1.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.kind == jov::kind::kInteger && in.bits == 1)
            tv::Fire(*this, jov::event::kShowPage, pageName_);
        CJovBasicOle::RefreshData(in);
    }

    QString pageName_;
};

JOV_COMPONENT(CJOVPageNavigatorCtrl, {.progId = "JOV.PageNavigator.1",
                                      .name = "Переход на страницу",
                                      .group = jov::Group::Control,
                                      .icon = "⇥",
                                      .help = "По импульсу 1 на входе открывает страницу проекта с заданным именем"})
