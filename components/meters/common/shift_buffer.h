// A sliding window of samples that advances by whole blocks: each step moves the window one block towards its start
// and writes a new block into its last block. The class keeps the window's geometry (block count, the pointers to the
// second and last block, the byte counts of a shift and of the whole blocks); `Advance` does one step. Any family may
// include it: it needs nothing but the standard library.
//
// When the size is not a multiple of the block, the last block still starts at size - block, so it overlaps the
// shifted region by size % block samples, and the samples past the whole blocks are never cleared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace jov::meters {

template <class T>
class CShiftBuffer {
public:
    CShiftBuffer() = default;
    virtual ~CShiftBuffer() = default;
    CShiftBuffer(const CShiftBuffer&) = delete;
    CShiftBuffer& operator=(const CShiftBuffer&) = delete;

    // Allocates `size` samples of its own and sets the block; false when the memory cannot be had (no buffer then).
    bool Create(int size, int block) {
        size_ = size;
        owns_ = true;
        if (!Allocate(size)) return false;
        SetBlockSize(block);
        return true;
    }

    // The samples stay when the size is unchanged; otherwise an own buffer is made anew and the whole blocks are
    // cleared. A buffer that is not its own only takes the new size.
    bool SetSize(int size) {
        if (size == size_) return true;
        if (owns_ && !Allocate(size)) {
            size_ = size;
            return false;
        }
        size_ = size;
        return SetBlockSize(block_);
    }

    // False, changing nothing, for a block below 1 or larger than the window (it would start before the buffer).
    // Otherwise recomputes the geometry and clears the whole blocks.
    bool SetBlockSize(int block) {
        if (block <= 0 || block > size_) return false;
        block_ = block;
        blocks_ = size_ / block;
        blocksMinusOne_ = blocks_ - 1;
        secondBlock_ = buffer_ == nullptr ? nullptr : buffer_ + block;
        lastBlock_ = buffer_ == nullptr ? nullptr : buffer_ + (size_ - block);
        lastElement_ = buffer_ == nullptr ? nullptr : buffer_ + (size_ - 1);
        blockBytes_ = block_ * elementSize_;
        shiftBytes_ = blockBytes_ * blocksMinusOne_;
        totalBytes_ = shiftBytes_ + blockBytes_;
        if (buffer_ != nullptr) std::memset(buffer_, 0, static_cast<std::size_t>(totalBytes_));
        return true;
    }

    // One step: the window moves one block towards its start (the regions overlap from three blocks on) and the
    // last block takes `samples`, at most a block of them.
    void Advance(std::span<const T> samples) {
        if (buffer_ == nullptr || block_ <= 0) return;
        if (shiftBytes_ > 0) std::memmove(buffer_, secondBlock_, static_cast<std::size_t>(shiftBytes_));
        const std::size_t n = std::min(samples.size(), static_cast<std::size_t>(block_));
        std::copy_n(samples.begin(), n, lastBlock_);
    }

    int Size() const { return size_; }
    int Block() const { return block_; }
    int Blocks() const { return blocks_; }
    int BlocksMinusOne() const { return blocksMinusOne_; }
    T* Buffer() const { return buffer_; }
    T* SecondBlock() const { return secondBlock_; }
    T* LastBlock() const { return lastBlock_; }
    T* LastElement() const { return lastElement_; }
    int BlockBytes() const { return blockBytes_; }
    int ShiftBytes() const { return shiftBytes_; }
    int TotalBytes() const { return totalBytes_; }
    std::span<T> Window() const { return {buffer_, buffer_ == nullptr ? 0u : static_cast<std::size_t>(size_)}; }

private:
    bool Allocate(int size) {
        storage_.reset();
        buffer_ = secondBlock_ = lastBlock_ = lastElement_ = nullptr;
        if (size <= 0) return false;
        storage_.reset(new (std::nothrow) T[static_cast<std::size_t>(size)]);
        buffer_ = storage_.get();
        return buffer_ != nullptr;
    }

    int size_ = 0;
    int block_ = 0;
    bool owns_ = false;
    int blocks_ = 0;
    int blocksMinusOne_ = 0;
    std::unique_ptr<T[]> storage_;
    T* buffer_ = nullptr;
    T* secondBlock_ = nullptr;
    T* lastBlock_ = nullptr;
    T* lastElement_ = nullptr;
    int elementSize_ = static_cast<int>(sizeof(T));
    int blockBytes_ = 0;
    int shiftBytes_ = 0;
    int totalBytes_ = 0;
};

}  // namespace jov::meters
