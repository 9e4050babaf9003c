/*
 * Prints an index path section first: section 2, row 5 gives "[2,5]".
 */
#include "platform/ui/IndexPath.h"

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& out, const IndexPath& path) {
    return out << "[" << path.section << "," << path.row << "]";
}

} // namespace ui
