// Array storage that costs memory only where touched, bounded views over it, and little-endian blocks.
#include "platform/automation/array.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace tv {
namespace {

// Large blocks are mapped from the system: fresh zero pages that cost memory only where they are touched, and that go
// back to the system when freed. calloc gives that only while the heap's mapping threshold stays below the block,
// and the C library raises it when such a block is freed; a page opened after another closed would then get its
// buffers from the heap, cleared and so committed in full. Under the address sanitizer the heap is kept, for its
// guard zones around every block.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMapFrom = std::numeric_limits<std::size_t>::max();
#else
// Allocates zeroed number arrays and chunked string arrays, and gives bounded access to them and
// to byte blocks. The byte size alone decides between mapping and heap, so an array must be freed
// with the size it was allocated with. ArrayView clamps its offset and count when it is built; its
// accessors then check the element kind before casting the storage. Bad indexes, other kinds and
// null storage end in zeros, empty texts or ignored writes, while failed allocation throws.
constexpr std::size_t kMapFrom = std::size_t{256} * 1024;
#endif

// Size 0 counts as one element, so no request is for zero bytes. The limit is divided instead of
// multiplying first, because the product could wrap unnoticed.
std::size_t BytesOf(std::size_t size, std::size_t element) {
    size = std::max<std::size_t>(size, 1);
    if (size > std::numeric_limits<std::size_t>::max() / element) throw std::bad_alloc();
    return size * element;
}

// No constructors run: T must be a type for which all-zero bytes are a valid value, as 0.0 is for
// float and double.
template <class T>
T* ZeroedArray(std::size_t size) {
    const std::size_t bytes = BytesOf(size, sizeof(T));
    void* p = nullptr;
    // The threshold is 262144 bytes: 65536 floats are mapped, 65535 come from the heap.
    if (bytes >= kMapFrom) {
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, not null; converting it lets one test below cover
        // both ways.
        if (p == MAP_FAILED) p = nullptr;
    } else {
        p = std::calloc(bytes, 1);
    }
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T>
void FreeArray(T* data, std::size_t size) {
    const std::size_t bytes = BytesOf(size, sizeof(T));
    if (bytes >= kMapFrom) {
        munmap(data, bytes);
    } else {
        std::free(data);
    }
}

// At returns a reference, so the empty text needs an object that outlives the call.
const QString& EmptyText() {
    static const QString empty;
    return empty;
}

}  // namespace

FloatStorage::FloatStorage(std::size_t size) : data_(ZeroedArray<float>(size)), size_(size) {}
FloatStorage::~FloatStorage() {
    FreeArray(data_, size_);
}
DoubleStorage::DoubleStorage(std::size_t size) : data_(ZeroedArray<double>(size)), size_(size) {}
DoubleStorage::~DoubleStorage() {
    FreeArray(data_, size_);
}

// Rounds up to whole chunks: 1025 texts need two, 0 need none. The chunk pointers start null.
StringStorage::StringStorage(std::size_t size) : size_(size), chunks_((size + kChunk - 1) / kChunk) {}

const QString& StringStorage::At(std::size_t index) const {
    if (index >= size_) return EmptyText();
    const auto& chunk = chunks_[index / kChunk];
    return chunk != nullptr ? chunk[index % kChunk] : EmptyText();
}

void StringStorage::Set(std::size_t index, QString text) {
    if (index >= size_) return;
    auto& chunk = chunks_[index / kChunk];
    // The first write to a chunk creates all 1024 of its strings. Index 2050 lands in chunk 2,
    // slot 2.
    if (chunk == nullptr) chunk = std::make_unique<QString[]>(kChunk);
    chunk[index % kChunk] = std::move(text);
}

ArrayView::ArrayView(std::shared_ptr<ArrayStorage> storage, std::size_t offset, std::size_t count)
    : storage_(std::move(storage)) {
    // Reads the member, since the parameter has been moved from.
    const std::size_t size = storage_ != nullptr ? storage_->Size() : 0;
    offset_ = std::min(offset, size);
    // The offset is clamped first, so the subtraction cannot wrap. For 10 elements, offset 8 and
    // count 5 give a count of 2; offset 12 becomes 10 with count 0.
    count_ = std::min(count, size - offset_);
}

ArrayView::ArrayView(const std::shared_ptr<ArrayStorage>& storage)
    : ArrayView(storage, 0, storage != nullptr ? storage->Size() : 0) {}

std::span<const float> ArrayView::Floats() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Float) return {};
    // The kind test makes the cast valid, and the constructor's clamping keeps subspan within
    // range.
    return static_cast<const FloatStorage&>(*storage_).Span().subspan(offset_, count_);
}

std::span<const double> ArrayView::Doubles() const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::Double) return {};
    return static_cast<const DoubleStorage&>(*storage_).Span().subspan(offset_, count_);
}

// Const covers the view, not the elements: a write is seen by every view of the same storage.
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
    // The index is held against the view's count, not the storage's size, so neighbouring elements
    // stay out of reach.
    if (storage_ == nullptr || storage_->Kind() != ElementKind::String || index >= count_) return {};
    return static_cast<const StringStorage&>(*storage_).At(offset_ + index);
}

void ArrayView::SetString(std::size_t index, QString text) const {
    if (storage_ == nullptr || storage_->Kind() != ElementKind::String || index >= count_) return;
    static_cast<StringStorage&>(*storage_).Set(offset_ + index, std::move(text));
}

// A sub-view never reaches past its parent: from offset 4 and count 6, Sub(2, 10) starts at 6 with
// 4 elements.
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
    // Comparing the remaining bytes avoids an overflowing sum: in 10 bytes, a 4-byte read at 8 has
    // 2 left and gives 0.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return T{};
    T value;
    // The offset need not be aligned for T, so the bytes are copied instead of read through a cast
    // pointer.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    // The copy keeps the machine's byte order, so the build stops on a machine that is not
    // little-endian; this covers WriteLE too.
    static_assert(std::endian::native == std::endian::little);
    return value;
}

// A value that does not fit entirely is not written at all.
template <class T>
void WriteLE(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return;
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

// A null block has an empty span, so the bounds check makes it read as 0.
std::int32_t Block::ReadInt32(std::size_t offset) const {
    return ReadLE<std::int32_t>(Bytes(), offset);
}
float Block::ReadFloat(std::size_t offset) const {
    return ReadLE<float>(Bytes(), offset);
}
double Block::ReadDouble(std::size_t offset) const {
    return ReadLE<double>(Bytes(), offset);
}
// Const because the bytes are shared: copies of this Block see the change, except those made with
// Copy().
void Block::WriteInt32(std::size_t offset, std::int32_t value) const {
    WriteLE(Bytes(), offset, value);
}
void Block::WriteFloat(std::size_t offset, float value) const {
    WriteLE(Bytes(), offset, value);
}

}  // namespace tv
