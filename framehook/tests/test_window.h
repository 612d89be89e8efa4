// A real top-level window on the calling thread whose own procedure records
// every message it receives: the "previous procedure" the interceptor wraps.
#pragma once
#include <windows.h>
#include <vector>

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window keeps the address of its TestWindow, so the object must not be copied. Create and
// destroy it on one thread, since DestroyWindow works only on the thread that created the window.
class TestWindow {
public:
    explicit TestWindow(DWORD style)
    {
        // A function-local static, so the class is registered once however many windows are made.
        static const char* className = registerClass();
        handle_ = CreateWindowExA(0, className, "framehook test", style, 10, 10, 200, 150,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Messages sent during CreateWindowExA arrive before this pointer is set, so they are
        // handled but not recorded.
        SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(handle_, SW_SHOW);
        SetActiveWindow(handle_);
        SetFocus(handle_);
        // Handles what showing and activating left in the queue, then empties the record so that a
        // test starts from nothing.
        pumpMessages();
        received.clear();
    }
    // Messages sent during destruction are still recorded, because the members outlive the
    // destructor's body.
    ~TestWindow() { DestroyWindow(handle_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return handle_; }

    // Messages of one kind, in arrival order.
    std::vector<RecordedMessage> messagesOf(UINT message) const
    {
        std::vector<RecordedMessage> out;
        for (const auto& m : received)
            if (m.message == message)
                out.push_back(m);
        return out;
    }

    static void pumpMessages()
    {
        MSG msg;
        // The null window takes in messages for every window of this thread, not just one.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    static LRESULT CALLBACK recordingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self)
            self->received.push_back({message, wParam, lParam});
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    std::vector<RecordedMessage> received;

private:
    static const char* registerClass()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = recordingProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FramehookTestWindow";
        RegisterClassA(&wc);
        return wc.lpszClassName;
    }

    HWND handle_ = nullptr;
};
