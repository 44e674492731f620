// The program's built-in icons and images (resources.qrc). The resources
// live in a static library, so they are registered by a call: the window
// kinds make it before their first icon; other users (start-up, tests that
// read images directly) call initResources() themselves. Calling it again is
// harmless.
#pragma once

namespace vs {

void initResources();

}  // namespace vs
