// Window message numbers. The values are the ones that stored projects, components and peers exchange.
#pragma once

#include <cstdint>

namespace tv {

using Message = std::uint32_t;
using WParam = std::uint64_t;  // values only: no address ever travels in a message
using LParam = std::int64_t;
using LResult = std::int64_t;

namespace msg {
inline constexpr Message kCreate = 0x0001;
inline constexpr Message kDestroy = 0x0002;
inline constexpr Message kMove = 0x0003;
inline constexpr Message kSize = 0x0005;
inline constexpr Message kPaint = 0x000F;
inline constexpr Message kClose = 0x0010;
inline constexpr Message kShowWindow = 0x0018;
inline constexpr Message kWindowPosChanging = 0x0046;
inline constexpr Message kTimer = 0x0113;
inline constexpr Message kUser = 0x0400;
}  // namespace msg

constexpr Message UserMessage(int n) {
    return msg::kUser + static_cast<Message>(n);
}

}  // namespace tv
