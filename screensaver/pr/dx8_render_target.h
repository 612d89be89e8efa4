#pragma once

#include "screensaver/ph/ref_counter.h"

namespace pr {

// A render target of a renderer that owns its device. Such a renderer is
// never made in this program, so no target is ever created.
class DX8RenderTarget : public ph::RefCounter {};

} // namespace pr
