// The program's built-in icons and images (resources.qrc). The resources
// live in a static library, so whoever uses them calls initResources() once
// (the program at start-up, tests that show icons).
#pragma once

namespace vs {

void initResources();

}  // namespace vs
