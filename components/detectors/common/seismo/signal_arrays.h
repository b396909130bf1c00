// The station detector's growable sample arrays and its ".dtu" signal dump files.
#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace jov::detectors::seismo {

// A sample array that grows on demand and never shrinks its allocation. Growing does not keep the old contents.
template <class T>
class SmartArrayOf {
public:
    // True at once for the same size; within the allocation only the size changes; beyond it a fresh allocation of
    // n elements. A failed allocation leaves the array empty and returns false.
    bool ReSize(std::uint32_t n) {
        if (n == size_) return true;
        if (n <= capacity_) {
            size_ = n;
            return true;
        }
        data_.reset(new (std::nothrow) T[n]);
        if (!data_) {
            size_ = capacity_ = 0;
            return false;
        }
        size_ = capacity_ = n;
        return true;
    }
    // A copy of the source's valid elements; an empty source makes this one empty.
    bool CopyFrom(const SmartArrayOf& source) { return Assign(source.Data(), source.Size()); }
    bool Assign(const T* source, std::uint32_t count) {
        if (source == nullptr || count == 0) {
            size_ = 0;
            return true;
        }
        if (source == data_.get()) return ReSize(count);
        if (!ReSize(count)) return false;
        std::copy(source, source + count, data_.get());
        return true;
    }

    std::uint32_t Size() const { return size_; }
    std::uint32_t Capacity() const { return capacity_; }
    T* Data() { return data_.get(); }
    const T* Data() const { return data_.get(); }
    T& operator[](std::uint32_t i) { return data_[i]; }
    const T& operator[](std::uint32_t i) const { return data_[i]; }

private:
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::unique_ptr<T[]> data_;
};

using SmartArray = SmartArrayOf<float>;
using SmartArrayF64 = SmartArrayOf<double>;

// One ".dtu" dump: the header, then one line per sample with its time from t0 on. `columns` is 1 to 3; in amplitude
// mode the one value column is the vector amplitude of the three signals. False when the file cannot be written.
struct SignalDump {
    QString title;
    bool amplitudeMode = false;
    const float* x = nullptr;
    const float* y = nullptr;
    const float* z = nullptr;
    QString names[3];
    QString units[3];
    double startDate = 0;  // OLE date of the first sample
    double t0 = 0;         // seconds
    std::uint32_t count = 0;
    int columns = 1;
    double sampleRate = 0;
};
[[nodiscard]] bool WriteSignalDump(const QString& path, const SignalDump& dump, QString* error = nullptr);

}  // namespace jov::detectors::seismo
