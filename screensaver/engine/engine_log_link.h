#pragma once

#include <string>

// The slice of the engine that engine-side loaders need: one counted
// reference, held while loading, and the engine log. The engine installs the
// source of these links; until it does, loaders run without one and their
// messages go nowhere.
class EngineLogLink {
public:
    virtual void writeLog(const std::string& message) = 0;
    // Gives back the engine reference taken by acquireEngineLogLink.
    virtual void release() = 0;

protected:
    ~EngineLogLink() = default;
};

using EngineLogLinkSource = EngineLogLink* (*)();

void setEngineLogLinkSource(EngineLogLinkSource source);
// A link holding one engine reference, or null when no engine is installed.
EngineLogLink* acquireEngineLogLink();
