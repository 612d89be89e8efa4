#pragma once

// Makes the engine the source of the log links that engine-side loaders
// (the string table) take: each link holds one QTM reference, obtained
// through QTM::create like every other holder, and logs through
// System_WriteLog. Call once at start-up, before any loader runs.
void useQtmForEngineLogLinks();
