/*
 * Keeps one replaceable source function and asks it afresh for each link requested.
 */
#include "screensaver/engine/engine_log_link.h"

namespace {

EngineLogLinkSource linkSource = nullptr;

} // namespace

void setEngineLogLinkSource(EngineLogLinkSource source)
{
    linkSource = source;
}

EngineLogLink* acquireEngineLogLink()
{
    return linkSource ? linkSource() : nullptr;
}
