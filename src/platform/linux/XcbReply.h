#pragma once

// What xcb hands back (replies, errors, key code lists) is the caller's to free with free(); a reply held in
// an XcbReply is freed on every path out of the scope that asked for it.
#include <cstdlib>
#include <memory>

namespace lorvane {

struct XcbFree
{
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace lorvane
