// The array makers: one control class, configured by a spec per library, that collects one element per input into
// an array and sends the whole array after each. Elements are the numbers of pin 1, its texts, or the current time
// on its pulses. The array either grows by one element an input, or is a window of the last N elements, oldest
// first.
#pragma once

#include "components/array/common/array_component.h"

#include <QString>

#include <vector>

namespace jov::array {

enum class MakerElement { Number, Text, Time };

struct MakerSpec {
    MakerElement element;
    const char* caption;  // the caption base of new instances
};

class CArrayMakerCtrl : public CArrayComponent {
public:
    // Reading and writing these is the same for every maker; the dispatch ids differ by element.
    std::int32_t GetArrayAutoSize() const { return autoSize_; }
    void SetArrayAutoSize(std::int32_t flag);
    std::int32_t GetArraySize() const { return autoSize_ != 0 ? count_ : size_; }
    void SetArraySize(std::int32_t size);
    void ClearArray();

protected:
    enum Pin { kInput = 1, kOutput, kReset, kSize };

    explicit CArrayMakerCtrl(const MakerSpec& spec) : spec_(spec) {}

    // The number maker's own members.
    void AddValueToArr(float value) { AddNumber(value); }
    void SetValueToIndex(std::int32_t index, float value);
    float GetValueFromIndex(std::int32_t index) const;
    void SendArrayMethod() { SendResult(); }
    std::int32_t GetTopLimit() const { return topLimit_; }
    void SetTopLimit(std::int32_t limit);

private:
    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void RefreshData(const tv::Arrival& in) override;
    void RefreshDataU(const tv::TypedArrival& in) override;
    void SetRunMode(bool run) override;
    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override;
    void PostRunFromScada(std::int32_t unused) override;

    bool IsNumber() const { return spec_.element == MakerElement::Number; }
    // The number maker keeps its window in the output buffer itself; the others keep it aside and copy it out.
    void AddNumber(float value);
    template <class Cell>
    void AddCell(std::vector<Cell>& window, const Cell& cell, const Cell& fill);
    // The count that goes out: the growing count, or the window size.
    std::int32_t ResultCount() const { return autoSize_ != 0 ? count_ : size_; }
    void SendResult();
    void Reset();
    void ClearBuffer();
    void Touch(std::size_t end) { touched_ = std::max(touched_, end); }

    const MakerSpec& spec_;
    tv::ArrayView buffer_;
    std::int32_t autoSize_ = 1;
    std::int32_t size_ = 1;   // the window size N
    std::int32_t count_ = 0;  // the growing count
    std::int32_t topLimit_ = kArrayCapacity;
    std::size_t touched_ = 0;     // the buffer's cells from 0 to here may hold something
    std::vector<QString> texts_;  // the text maker's window
    std::vector<float> times_;    // the date maker's window
};

// A member of the family.
template <const MakerSpec& Spec>
class CMakerCtrl : public CArrayMakerCtrl {
public:
    CMakerCtrl() : CArrayMakerCtrl(Spec) {}

    template <class T>
    static void Describe(tv::Members<T>& m) {
        using C = CMakerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        if constexpr (Spec.element == MakerElement::Number) {
            m.Method(1, "ClearArray", "Очистить массив", &C::ClearArray);
            m.Property(2, "ArrayAutoSize", "Авторазмер массива: 1 растущий, 0 окно постоянного размера",
                       &C::GetArrayAutoSize, &C::SetArrayAutoSize);
            m.Property(3, "ArraySize", "Размер массива (1 ... 500000)", &C::GetArraySize, &C::SetArraySize);
            m.Method(4, "AddValueToArr", "Добавить значение в массив", &C::AddValueToArr);
            m.Method(5, "SetValueToIndex", "Записать значение по индексу", &C::SetValueToIndex);
            m.Method(6, "GetValueFromIndex", "Значение по индексу", &C::GetValueFromIndex);
            m.Method(7, "SendArray", "Отправить массив", &C::SendArrayMethod);
            m.Property(8, "TopLimit", "Наибольший размер растущего массива (1 ... 500000)", &C::GetTopLimit,
                       &C::SetTopLimit);
        } else {
            m.Property(1, "ArrayAutoSize", "Авторазмер массива: 1 растущий, 0 окно постоянного размера",
                       &C::GetArrayAutoSize, &C::SetArrayAutoSize);
            m.Property(2, "ArraySize", "Размер массива (1 ... 500000)", &C::GetArraySize, &C::SetArraySize);
            m.Method(3, "ClearArray", "Очистить массив", &C::ClearArray);
        }
    }
};

}  // namespace jov::array
