#pragma once

#include "screensaver/d3dx8/tests/test_device.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/pr/dx8_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A renderer bound to the shared test device, one engine reference held for
// the test (so sprites and fonts do not make and drop the engine each time),
// a fresh folder as the file system's base, and the framework log in a file
// the test can read.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!loggingInitialised())
            logFileName = (std::filesystem::temp_directory_path() / "pr-renderer-tests.log").generic_string();
        ASSERT_NE(d3dx8_test::testDevice(), nullptr) << "no Direct3D 8 device";
        engine = QTM::create();
        renderer = new pr::DX8Renderer(d3dx8_test::testDevice());
        fs = ph::FileSystem::instance();
        savedBase_ = fs->basePath();
        fs->setBasePath(folder.path());
    }

    void TearDown() override
    {
        if (fs)
            fs->setBasePath(savedBase_);
        if (renderer)
            renderer->release();
        EXPECT_EQ(pr::DX8Renderer::instance(), nullptr);
        if (engine)
            engine->Release();
    }

    // The renderer made again, making its textures through `calls`: a
    // device with other rules.
    void remakeRenderer(const pr::TextureCalls& calls)
    {
        renderer->release();
        renderer = new pr::DX8Renderer(d3dx8_test::testDevice(), calls);
    }

    void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder.path() + name, std::ios::binary) << bytes;
    }

    static std::string frameworkLog() { return readWhole(logFileName); }

    // Size the test device gives a texture asked for `n` texels.
    static int32_t deviceSize(int32_t n)
    {
        if (!(d3dx8_test::deviceCaps().TextureCaps & D3DPTEXTURECAPS_POW2))
            return n;
        int32_t size = 1;
        while (size < n)
            size *= 2;
        return size;
    }

    QTM* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
    ph::FileSystem* fs = nullptr;
    TempFolder folder;

private:
    std::string savedBase_;
};

// The calls of a device that rounds texture sizes up to powers of two (the
// test device may not): the textures it makes really are that large.
inline HRESULT WINAPI makeRoundedUp(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    auto round = [](UINT n) {
        UINT size = 1;
        while (size < n)
            size *= 2;
        return size;
    };
    return D3DXCreateTexture(device, round(width), round(height), levels, usage, format, pool, texture);
}

inline pr::TextureCalls roundingDevice()
{
    pr::TextureCalls calls;
    calls.makeTexture = makeRoundedUp;
    return calls;
}

// Releases a counted object when the scope ends.
template <typename T>
struct Owned {
    T* object;
    explicit Owned(T* o) : object(o) {}
    ~Owned()
    {
        if (object)
            object->release();
    }
    Owned(const Owned&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }
};
