/*
 * Paints the console's band, its log lines and then the prompt, using the cached "SystemFont",
 * whose scale and colour are saved first and put back at the end because others may draw with the
 * same font.
 */
#include "screensaver/wf/application/console_drawing.h"

#include "screensaver/pr/fill_rect.h"
#include "screensaver/pr/font.h"
#include "screensaver/pr/resource_cache.h"
#include "screensaver/wf/application/application.h"
#include "screensaver/wf/application/application_render_side.h"
#include "screensaver/wf/console/console.h"

namespace wf {

void paintConsole(Console& console)
{
    ResourceCache* cache = fontCache();
    if (!cache)
        return;
    pr::Font* font = cache->fontNamed("SystemFont");
    const float lineHeight = font->height();

    float width = 800.0f;
    // Turns pixels into picture units: 1600 requested at scale 2 gives a band 800 wide.
    if (const Application* app = Application::sharedApplication)
        width = static_cast<float>(app->requestedWidth) / app->scaleX;
    pr::fillRect(0, 0, width, lineHeight + 200.0f);

    const float savedScale = font->scale;
    const uint32_t savedColour = font->colour();
    font->scale = 0.5f;
    font->setColour(0xFF00CC00u);

    const Point at = console.position();
    // Newest line directly above the prompt, older ones rising.
    int i = 1;
    for (const std::string& line : console.buffer().lines()) {
        font->printText(at.x + 10.0f, at.y + 200.0f - lineHeight * 0.5f * static_cast<float>(i), 0, "%s",
                        line.c_str());
        ++i;
    }

    font->setColour(0xFFFFFFFFu);
    font->scale = 0.5f;
    font->printText(at.x + 10.0f, at.y + 200.0f, 0, "> %s_", console.buffer().inputLine().c_str());

    font->scale = savedScale;
    font->setColour(savedColour);
}

} // namespace wf
