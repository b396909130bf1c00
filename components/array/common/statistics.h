// The statistics family: one control class, configured by a small spec per library, wires pin 1 to the statistic
// and sends the result on pin 2.
#pragma once

#include "components/array/common/array_component.h"
#include "components/array/common/statistics_math.h"

#include <span>

namespace jov::array {

struct StatisticSpec {
    Statistic statistic;
    const char* caption;           // the caption base of new instances
    const char* inputDescription;  // of pin 1
    CountRule rule;
    std::int32_t minimum;  // the least taken count that computes
};

class CArrayStatisticCtrl : public CArrayComponent {
protected:
    enum Pin { kInput = 1, kOutput };

    explicit CArrayStatisticCtrl(const StatisticSpec& spec) : spec_(spec) {}

    // Max and Min: whether the index of the extreme is sent instead of its value.
    bool resultIndex_ = false;
    // Max and Min: the word of the result type, and a change of it, which computes again while running.
    QString ResultTypeText() const;
    void SetResultTypeText(const QString& text);
    void ExchangeResultType(tv::PropExchange& px, const QString& name);

private:
    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void RefreshData2(const tv::ArrayArrival& in) override;
    virtual void ExchangeOwn(tv::PropExchange&) {}
    void ComputeAndSend();

    const StatisticSpec& spec_;
    KeptArray kept_;
    std::vector<float> scratch_;
};

// A member without properties of its own.
template <const StatisticSpec& Spec>
class CStatisticCtrl : public CArrayStatisticCtrl {
public:
    CStatisticCtrl() : CArrayStatisticCtrl(Spec) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }
};

// Max and Min, whose result type is a property under a name of their own, stored under another.
template <const StatisticSpec& Spec, const char* PropertyName, const char* StoredName>
class CExtremeCtrl : public CArrayStatisticCtrl {
public:
    CExtremeCtrl() : CArrayStatisticCtrl(Spec) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, PropertyName, "Результат: значение (Value) или индекс (Index in the array)",
                   &CExtremeCtrl::GetResultType, &CExtremeCtrl::SetResultType);
    }
    QString GetResultType() const { return ResultTypeText(); }
    void SetResultType(QString text) { SetResultTypeText(text); }

private:
    void ExchangeOwn(tv::PropExchange& px) override { ExchangeResultType(px, QString::fromUtf8(StoredName)); }
};

}  // namespace jov::array
