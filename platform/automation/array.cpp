#include "platform/automation/array.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tv {
namespace {

template <class T>
T* CallocArray(std::size_t size) {
    // calloc leaves large blocks to fresh zero pages, so untouched elements cost nothing.
    void* p = std::calloc(std::max<std::size_t>(size, 1), sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
}

const QString& EmptyText() {
    static const QString empty;
    return empty;
}

}  // namespace

FloatStorage::FloatStorage(std::size_t size) : data_(CallocArray<float>(size)), size_(size) {}
FloatStorage::~FloatStorage() {
    std::free(data_);
}
DoubleStorage::DoubleStorage(std::size_t size) : data_(CallocArray<double>(size)), size_(size) {}
DoubleStorage::~DoubleStorage() {
    std::free(data_);
}

StringStorage::StringStorage(std::size_t size) : size_(size), chunks_((size + kChunk - 1) / kChunk) {}

const QString& StringStorage::At(std::size_t index) const {
    if (index >= size_) return EmptyText();
    const auto& chunk = chunks_[index / kChunk];
    return chunk != nullptr ? chunk[index % kChunk] : EmptyText();
}

void StringStorage::Set(std::size_t index, QString text) {
    if (index >= size_) return;
    auto& chunk = chunks_[index / kChunk];
    if (chunk == nullptr) chunk = std::make_unique<QString[]>(kChunk);
    chunk[index % kChunk] = std::move(text);
}

ArrayView::ArrayView(std::shared_ptr<ArrayStorage> storage, std::size_t offset, std::size_t count)
    : storage_(std::move(storage)) {
    const std::size_t size = storage_ != nullptr ? storage_->Size() : 0;
    offset_ = std::min(offset, size);
    count_ = std::min(count, size - offset_);
}

ArrayView::ArrayView(std::shared_ptr<ArrayStorage> storage)
    : ArrayView(storage, 0, storage != nullptr ? storage->Size() : 0) {}

std::span<const float> ArrayView::Floats() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Float) return {};
    return static_cast<const FloatStorage&>(*storage_).Span().subspan(offset_, count_);
}

std::span<const double> ArrayView::Doubles() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Double) return {};
    return static_cast<const DoubleStorage&>(*storage_).Span().subspan(offset_, count_);
}

std::span<float> ArrayView::WritableFloats() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Float) return {};
    return static_cast<FloatStorage&>(*storage_).Span().subspan(offset_, count_);
}

std::span<double> ArrayView::WritableDoubles() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Double) return {};
    return static_cast<DoubleStorage&>(*storage_).Span().subspan(offset_, count_);
}

float ArrayView::FloatAt(std::size_t index) const {
    auto values = Floats();
    return index < values.size() ? values[index] : 0.0f;
}

double ArrayView::DoubleAt(std::size_t index) const {
    auto values = Doubles();
    return index < values.size() ? values[index] : 0.0;
}

QString ArrayView::StringAt(std::size_t index) const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::String || index >= count_) return {};
    return static_cast<const StringStorage&>(*storage_).At(offset_ + index);
}

void ArrayView::SetString(std::size_t index, QString text) const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::String || index >= count_) return;
    static_cast<StringStorage&>(*storage_).Set(offset_ + index, std::move(text));
}

ArrayView ArrayView::Sub(std::size_t offset, std::size_t count) const {
    if (storage_ == nullptr) return {};
    const std::size_t start = offset_ + std::min(offset, count_);
    return ArrayView(storage_, start, std::min(count, offset_ + count_ - start));
}

ArrayView ArrayView::NewFloats(std::size_t size) {
    return ArrayView(std::make_shared<FloatStorage>(size));
}
ArrayView ArrayView::NewDoubles(std::size_t size) {
    return ArrayView(std::make_shared<DoubleStorage>(size));
}
ArrayView ArrayView::NewStrings(std::size_t size) {
    return ArrayView(std::make_shared<StringStorage>(size));
}

ArrayView ArrayView::FromFloats(std::span<const float> values) {
    ArrayView view = NewFloats(values.size());
    std::copy(values.begin(), values.end(), view.WritableFloats().begin());
    return view;
}

namespace {

template <class T>
T ReadLE(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return T{};
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    static_assert(std::endian::native == std::endian::little);
    return value;
}

template <class T>
void WriteLE(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return;
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

std::int32_t Block::ReadInt32(std::size_t offset) const {
    return ReadLE<std::int32_t>(Bytes(), offset);
}
float Block::ReadFloat(std::size_t offset) const {
    return ReadLE<float>(Bytes(), offset);
}
double Block::ReadDouble(std::size_t offset) const {
    return ReadLE<double>(Bytes(), offset);
}
void Block::WriteInt32(std::size_t offset, std::int32_t value) const {
    WriteLE(Bytes(), offset, value);
}
void Block::WriteFloat(std::size_t offset, float value) const {
    WriteLE(Bytes(), offset, value);
}
void Block::WriteDouble(std::size_t offset, double value) const {
    WriteLE(Bytes(), offset, value);
}

}  // namespace tv
