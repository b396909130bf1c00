// The stacking of component windows after a load or a paste: design instances at the bottom, operator instances
// above them in the order of their stored sort indexes, and every record's sort index renumbered to its place.
#pragma once

#include <vector>

namespace tv {
class CCommon;
}

namespace tv::shell {

// The order in which the windows of these keys are brought to the top: a shell sort with the gaps n/2, n/4, ..., 1
// that swaps neighbours a gap apart while the later key is strictly smaller. Answers positions into `keys`.
std::vector<int> ShellSortOrder(const std::vector<int>& keys);

// Brings every live component window to the top in the sorted order (key: the record's sort index for an operator
// instance, 0 for a scheme instance) and sets each record's sort index to its position in that order.
void RestackComponents(CCommon& model);

}  // namespace tv::shell
