#pragma once

#include "screensaver/engine/qtm_impl.h"

#include <string>

// The engine's internal steps its own tests drive or watch directly.
struct EngineTestAccess {
    static bool createEngineWindow(QTM_Impl& engine) { return engine.createEngineWindow(); }
    static bool startSound(QTM_Impl& engine) { return engine.startSound(); }
    static std::string nextScreenshotPath(QTM_Impl& engine) { return engine.nextScreenshotPath(); }
    static void updateMouseInside(QTM_Impl& engine) { engine.updateMouseInside(); }
    // Every draw call a batch flush makes is reported to the observer (null
    // stops it): draws are counted without touching Direct3D.
    static void observeBatchDraws(QTM_Impl& engine, BatchDrawObserver observer, void* context)
    {
        engine.drawObserver_ = observer;
        engine.drawObserverContext_ = context;
    }
};
