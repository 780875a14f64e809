#pragma once

#include <QIcon>

namespace dravel {

// The images built into Dravel. The resources live in a static library, whose registration the
// linker would drop, so every use goes through these functions, which register them first.
QIcon ProgramIcon();
QIcon TreeImage(int index); // category 0, verb 1, root 2

} // namespace dravel
