#pragma once

#include "screensaver/engine/tests/engine_fixture.h"
#include "screensaver/engine/tests/sound/stand_in/stand_in_script.h"

#include <cstdio>
#include <string>
#include <vector>

// An engine with a window that sound can start on, made as a host makes
// it, so that no graphics start with it.
class EngineWithWindow : public EngineTest {
protected:
    void createWindow()
    {
        engine->System_SetBool(qtm_state::Windowed, true);
        makeWindowAsAHost();
    }

    // Sound switched on while the engine has a window, as a program may do
    // at any time: that is when the engine starts it.
    void switchSoundOn()
    {
        engine->System_SetBool(qtm_state::UseSound, false);
        engine->System_SetBool(qtm_state::UseSound, true);
    }
};

// An engine beside the stand-in audio library. The test holds its own
// reference to the library so that the script and the call record survive
// the engine unloading it.
class SoundTest : public EngineWithWindow {
protected:
    void SetUp() override
    {
        EngineWithWindow::SetUp();
        standIn_ = LoadLibraryA("bass.dll");
        ASSERT_NE(standIn_, nullptr);
        lookUp("StandIn_Reset", reset_);
        lookUp("StandIn_ClearCalls", clearCalls_);
        lookUp("StandIn_Script", script_);
        lookUp("StandIn_CallCount", callCount_);
        lookUp("StandIn_Call", call_);
        ASSERT_TRUE(reset_ && clearCalls_ && script_ && callCount_ && call_);
        reset_();
        engine->System_SetString(qtm_state::LogFile, windowsPath("engine.log").c_str());
        engine->System_SetInt(qtm_state::SampleRate, 22050);
    }

    void TearDown() override
    {
        EngineWithWindow::TearDown();
        if (standIn_ != nullptr)
            FreeLibrary(standIn_);
    }

    StandInScript& script() { return *script_(); }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> record;
        for (int i = 0; i < callCount_(); ++i)
            record.emplace_back(call_(i));
        return record;
    }

    void clearCalls() { clearCalls_(); }

    // Sound started (on a window made for it when the engine has none), its
    // start-up calls cleared from the record.
    void startSound()
    {
        if (engine->System_GetHwnd(qtm_state::EngineWindow) == nullptr)
            createWindow();
        clearCalls();
        switchSoundOn();
        ASSERT_FALSE(calls().empty());
        ASSERT_EQ(calls().front(), "BASS_GetVersion()");
        ASSERT_STREQ(engine->System_GetErrorText(), "") << "sound did not start";
        clearCalls();
    }

    static std::string text(const void* pointer)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", pointer);
        return buffer;
    }

    // The start-up call that opens a device (-1 the real one, 0 the silent
    // one) on the engine window.
    std::string initOn(int device) const
    {
        return "BASS_Init(" + std::to_string(device) + ",22050,0," +
               text(engine->System_GetHwnd(qtm_state::EngineWindow)) + ",null)";
    }
    std::string initOnRealDevice() const { return initOn(-1); }

private:
    template <typename Function>
    void lookUp(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(standIn_, name)));
    }

    HMODULE standIn_ = nullptr;
    StandInResetFunction reset_ = nullptr;
    StandInClearCallsFunction clearCalls_ = nullptr;
    StandInScriptFunction script_ = nullptr;
    StandInCallCountFunction callCount_ = nullptr;
    StandInCallFunction call_ = nullptr;
};
