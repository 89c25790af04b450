// Placeholder until the fake rasteriser lands.
#include "platform/fake/fake.h"

namespace fake::detail {
void ResetFonts() {}
}  // namespace fake::detail
