// Arrays that travel between components without being copied and without dangling: a view is a shared owner, an
// offset, a count and an element kind, and every read is bounded. Storage costs memory only where it is touched.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tv {

enum class ElementKind : std::uint8_t { Float, String, Double };

class ArrayStorage {
public:
    virtual ~ArrayStorage() = default;
    virtual ElementKind Kind() const = 0;
    virtual std::size_t Size() const = 0;
};

// Zeroed floats; untouched pages are never committed.
class FloatStorage final : public ArrayStorage {
public:
    explicit FloatStorage(std::size_t size);
    ~FloatStorage() override;
    ElementKind Kind() const override { return ElementKind::Float; }
    std::size_t Size() const override { return size_; }
    std::span<float> Span() { return {data_, size_}; }
    std::span<const float> Span() const { return {data_, size_}; }

private:
    float* data_;
    std::size_t size_;
};

// Zeroed doubles, like FloatStorage.
class DoubleStorage final : public ArrayStorage {
public:
    explicit DoubleStorage(std::size_t size);
    ~DoubleStorage() override;
    ElementKind Kind() const override { return ElementKind::Double; }
    std::size_t Size() const override { return size_; }
    std::span<double> Span() { return {data_, size_}; }
    std::span<const double> Span() const { return {data_, size_}; }

private:
    double* data_;
    std::size_t size_;
};

// Empty texts; a chunk of strings is allocated on its first write.
class StringStorage final : public ArrayStorage {
public:
    explicit StringStorage(std::size_t size);
    ElementKind Kind() const override { return ElementKind::String; }
    std::size_t Size() const override { return size_; }
    const QString& At(std::size_t index) const;
    void Set(std::size_t index, QString text);

private:
    static constexpr std::size_t kChunk = 1024;
    std::size_t size_;
    std::vector<std::unique_ptr<QString[]>> chunks_;
};

class ArrayView {
public:
    ArrayView() = default;
    // A view of `count` elements from `offset`, clamped to the storage.
    ArrayView(std::shared_ptr<ArrayStorage> storage, std::size_t offset, std::size_t count);
    // A view of the whole storage.
    explicit ArrayView(const std::shared_ptr<ArrayStorage>& storage);

    bool IsNull() const { return storage_ == nullptr; }
    ElementKind Kind() const { return storage_ != nullptr ? storage_->Kind() : ElementKind::Float; }
    std::size_t Count() const { return count_; }
    std::size_t Offset() const { return offset_; }

    // Bounded reads: out of range gives 0 or an empty text; a view of another kind gives an empty span.
    float FloatAt(std::size_t index) const;
    double DoubleAt(std::size_t index) const;
    QString StringAt(std::size_t index) const;
    std::span<const float> Floats() const;
    std::span<const double> Doubles() const;

    // For the owner that fills its own buffer before sending it. Empty span when the kind differs.
    std::span<float> WritableFloats() const;
    std::span<double> WritableDoubles() const;
    void SetString(std::size_t index, QString text) const;

    // The same storage seen from another offset or with another count, clamped.
    ArrayView Sub(std::size_t offset, std::size_t count) const;
    ArrayView WithCount(std::size_t count) const { return Sub(0, count); }
    const std::shared_ptr<ArrayStorage>& Storage() const { return storage_; }
    bool SameStorage(const ArrayView& other) const { return storage_ == other.storage_; }

    static ArrayView NewFloats(std::size_t size);
    static ArrayView NewDoubles(std::size_t size);
    static ArrayView NewStrings(std::size_t size);
    static ArrayView FromFloats(std::span<const float> values);

private:
    std::shared_ptr<ArrayStorage> storage_;
    std::size_t offset_ = 0;
    std::size_t count_ = 0;
};

// A byte block passed where the model passes an address of a record: shared, bounded, little-endian helpers.
class Block {
public:
    Block() = default;
    explicit Block(std::size_t size) : bytes_(std::make_shared<std::vector<std::uint8_t>>(size)) {}
    explicit Block(std::vector<std::uint8_t> bytes)
        : bytes_(std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))) {}

    bool IsNull() const { return bytes_ == nullptr; }
    std::size_t Size() const { return bytes_ != nullptr ? bytes_->size() : 0; }
    std::span<std::uint8_t> Bytes() const {
        return bytes_ != nullptr ? std::span<std::uint8_t>(*bytes_) : std::span<std::uint8_t>();
    }
    // Little-endian scalars at a byte offset; out of range reads 0 and writes nothing.
    std::int32_t ReadInt32(std::size_t offset) const;
    float ReadFloat(std::size_t offset) const;
    double ReadDouble(std::size_t offset) const;
    void WriteInt32(std::size_t offset, std::int32_t value) const;
    void WriteFloat(std::size_t offset, float value) const;
    // A deep copy, for receivers that keep what they were handed.
    Block Copy() const { return bytes_ != nullptr ? Block(*bytes_) : Block(); }

private:
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

}  // namespace tv
