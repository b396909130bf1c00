// The array buffers that a design view hands out to the components of its page: 500000 zeroed floats, or as many
// empty texts or doubles as asked. The view keeps them until the page closes; a component that still holds a view
// of one after that keeps its storage alive, so nothing dangles.
#pragma once

#include "platform/automation/array.h"
#include "platform/window/handle.h"

#include <vector>

namespace tv {

class ArrayBuffers {
public:
    struct FloatBuffer {
        WindowHandle owner = 0;
        int capacity = 0;  // as asked; the buffer always holds kArrayCapacity floats
        ArrayView view;
    };

    // Each answers the new buffer's index in its list.
    int NewFloats(WindowHandle owner, int capacity);
    int NewStrings(int count);
    int NewDoubles(int count);

    const std::vector<FloatBuffer>& Floats() const { return floats_; }
    const std::vector<ArrayView>& Strings() const { return strings_; }
    const std::vector<ArrayView>& Doubles() const { return doubles_; }

    // Lets go of every buffer.
    void Free();

private:
    std::vector<FloatBuffer> floats_;
    std::vector<ArrayView> strings_;
    std::vector<ArrayView> doubles_;
};

}  // namespace tv
