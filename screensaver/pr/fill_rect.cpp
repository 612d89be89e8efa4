/*
 * Draws one solid quad straight through the engine, holding an engine reference only for the
 * length of the call.
 */
#include "screensaver/pr/fill_rect.h"

#include "screensaver/engine/qtm.h"

namespace pr {

void fillRect(float x, float y, float width, float height)
{
    EngineQuad quad = {};
    // Corners go round the edge in order, so the outline does not cross itself.
    const float corners[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    for (int i = 0; i < 4; ++i) {
        quad.v[i].x = corners[i][0];
        quad.v[i].y = corners[i][1];
        quad.v[i].z = 0;
        quad.v[i].color = 0xAA00000F;
    }
    quad.blend = 3;
    QTM* engine = QTM::create();
    engine->Gfx_DrawQuad(&quad);
    engine->Release();
}

} // namespace pr
