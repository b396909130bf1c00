// The record into which a reader of the second unit control takes one result block: what the block holds, which
// result it is, its element count and size, and a buffer that the reader reserves and the control fills without
// going beyond it.
#pragma once

#include "platform/automation/array.h"

#include <QString>

#include <cstdint>
#include <span>

namespace tv::units {

struct UnitBlockS {
    // The answers of the record's operations, as its readers test them.
    static constexpr int kOk = 0;
    static constexpr int kNotOwner = -30;
    static constexpr int kCopyFailed = -32;
    static constexpr int kWrongType = -44;
    static constexpr int kNoMemory = -55;
    static constexpr int kNoDestination = -60;

    // Filled by the control.
    std::int32_t type = 0;
    std::int32_t kind = 0;
    // Owned by the reader.
    bool owns = true;
    std::int32_t count = 0;
    std::int32_t size = 0;      // bytes of data in the buffer
    std::int32_t capacity = 0;  // bytes allocated
    Block buffer;               // shared with the control while it fills it

    // Makes room for n bytes: nothing changes when there is room already; a record that does not own its buffer is
    // never reallocated; otherwise the old content is gone.
    int Reserve(std::uint32_t n);
    // Arrays (types 6, 7 and 8): copies `size` bytes into a destination that holds at least as many.
    int GetArray(std::span<std::uint8_t> destination) const;
    int GetArray(std::span<float> destination) const {
        return GetArray({reinterpret_cast<std::uint8_t*>(destination.data()), destination.size_bytes()});
    }
    // Text (type 2): the buffer read as UTF-16 up to its first NUL, within `size` bytes.
    int GetText(QString& text) const;
    // Raw bytes (type 15): copies `size` bytes, like GetArray.
    int GetBlock15(std::span<std::uint8_t> target) const;
    // Releases the buffer when the record owns it.
    void Free();

private:
    int CopyData(std::span<std::uint8_t> destination) const;
};

}  // namespace tv::units
