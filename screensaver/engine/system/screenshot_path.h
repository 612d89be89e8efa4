#pragma once

#include <string>

class QTM;

// The path System_SaveScreenshot uses when given no name: shot%03d.bmp in
// the application folder, numbered by the count of files that match
// shot???.bmp there. Empty when the path does not fit. Ends any file or
// folder search of the engine.
std::string nextScreenshotPath(QTM& engine);
