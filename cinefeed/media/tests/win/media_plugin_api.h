/*
 * Binds the plug-in's exports at run time into a struct of typed function pointers, so a test
 * needs no import library and can choose which DLL file to load. Control starts at load, which
 * opens the module and fills the pointers; none may be called before it has returned true. Text
 * arguments go through path and are passed as a pointer with a count. The struct does not free the
 * module, so a caller who wants it unloaded passes the handle to FreeLibrary.
 */
#pragma once
// The cinefeed exports as the game's player binds them: the DLL loaded by
// file name, each export found by its plain name and called as cdecl, boolean
// results read as one byte.
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>

// The casts in load cannot check a signature, so each alias must match its export exactly. A wrong
// parameter list or calling convention compiles and then misreads the x86 stack.
struct MediaPluginApi {
  using UsePack = bool(__cdecl*)(const wchar_t*, std::int32_t);
  using ReleasePack = void(__cdecl*)();
  using GetTextureInfo = bool(__cdecl*)(const wchar_t*, std::int32_t, std::int32_t*, std::int32_t*);
  using GetTextureData = bool(__cdecl*)(const wchar_t*, std::int32_t, void*);
  using CreateVideo = std::int32_t(__cdecl*)(const wchar_t*, std::int32_t);
  using DestroyVideo = void(__cdecl*)(std::int32_t);
  using SetVideoTexture = void(__cdecl*)(std::int32_t, void*);
  using PlayVideo = void(__cdecl*)(std::int32_t, float, float);
  using SetVideoTime = void(__cdecl*)(std::int32_t, float);
  using UpdateVideo = void(__cdecl*)(std::int32_t, float);
  using GetVideoInfo = void(__cdecl*)(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                      std::int32_t*, float*);
  using IsVideoPlaying = bool(__cdecl*)(std::int32_t);
  using RenderEvent = void(__cdecl*)(std::int32_t);

  // Set as soon as the DLL loads, even if an export is then missing, so a non-null module does not
  // mean that the pointers are complete.
  HMODULE module = nullptr;
  UsePack usePack = nullptr;
  ReleasePack releasePack = nullptr;
  GetTextureInfo getTextureInfo = nullptr;
  GetTextureData getTextureData = nullptr;
  CreateVideo createVideo = nullptr;
  DestroyVideo destroyVideo = nullptr;
  SetVideoTexture setVideoTexture = nullptr;
  PlayVideo playVideo = nullptr;
  SetVideoTime setVideoTime = nullptr;
  UpdateVideo updateVideo = nullptr;
  GetVideoInfo getVideoInfo = nullptr;
  IsVideoPlaying isVideoPlaying = nullptr;
  RenderEvent renderEvent = nullptr;

  // Holds the same thirteen names that load binds. A new export needs an entry here as well as an
  // alias, a member and a bind line.
  static std::set<std::string> expectedExportNames() {
    return {"MediaPluginUsePack",        "MediaPluginReleasePack",     "MediaPluginGetTextureInfo",
            "MediaPluginGetTextureData", "MediaPluginCreateVideo",     "MediaPluginDestroyVideo",
            "MediaPluginSetVideoTexture", "MediaPluginPlayVideo",      "MediaPluginSetVideoTime",
            "MediaPluginUpdateVideo",    "MediaPluginGetVideoInfo",    "MediaPluginIsVideoPlaying",
            "UnityRenderEvent"};
  }

  // True when the DLL loaded and every export was found.
  bool load(const char* path = "cinefeed.dll") {
    // Loading a file the process already has open returns the same module, so two instances share
    // the DLL's state unless they name different files.
    module = LoadLibraryA(path);
    if (!module) return false;
    bool all = true;
    // Takes the pointer type from the member passed in. A missing name clears the overall result
    // but does not stop the rest from being bound.
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
          reinterpret_cast<void*>(GetProcAddress(module, name)));
      all = all && fn != nullptr;
    };
    bind(usePack, "MediaPluginUsePack");
    bind(releasePack, "MediaPluginReleasePack");
    bind(getTextureInfo, "MediaPluginGetTextureInfo");
    bind(getTextureData, "MediaPluginGetTextureData");
    bind(createVideo, "MediaPluginCreateVideo");
    bind(destroyVideo, "MediaPluginDestroyVideo");
    bind(setVideoTexture, "MediaPluginSetVideoTexture");
    bind(playVideo, "MediaPluginPlayVideo");
    bind(setVideoTime, "MediaPluginSetVideoTime");
    bind(updateVideo, "MediaPluginUpdateVideo");
    bind(getVideoInfo, "MediaPluginGetVideoInfo");
    bind(isVideoPlaying, "MediaPluginIsVideoPlaying");
    bind(renderEvent, "UnityRenderEvent");
    return all;
  }

  // Paths as the player passes them: UTF-16 units and a count.
  static std::wstring path(const std::string& text) { return std::wstring(text.begin(), text.end()); }
};
