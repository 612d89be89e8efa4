/*
 * Counts matching files with the engine's file search and formats that count into a full path.
 */
#include "screensaver/engine/system/screenshot_path.h"

#include "screensaver/engine/qtm.h"

#include <cstdio>

std::string nextScreenshotPath(QTM& engine)
{
    int count = 0;
    for (const char* name = engine.Resource_FindFile("shot???.bmp"); name != nullptr;
         name = engine.Resource_FindFile(nullptr))
        ++count;
    char fileName[32];
    // No match gives shot000.bmp, three matches give shot003.bmp.
    std::snprintf(fileName, sizeof fileName, "shot%03d.bmp", count);
    const char* path = engine.Resource_FullPath(fileName);
    return path != nullptr ? path : "";
}
