#pragma once

namespace kit {

// Where a popover's arrow points: Up when the popover stands below the
// point it shows from, Down when it stands above.
enum class PopoverArrowDirection { Up, Down };

} // namespace kit
