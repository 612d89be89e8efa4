#pragma once
// The committed fixtures (made by fixtures/make_fixtures.sh), by path usable
// by the test program: on Windows through Wine's Z: drive.
#include <string>

namespace lks::media::testing {

inline std::string fixturePath(const std::string& name) {
#ifdef _WIN32
  return std::string("Z:") + CINEFEED_MEDIA_FIXTURES + "/" + name;
#else
  return std::string(CINEFEED_MEDIA_FIXTURES) + "/" + name;
#endif
}

inline std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The clips: size, rate 30, scale 1.
struct ClipFixture {
  const char* name;
  int width;
  int height;
  int frameCount;
};
inline const ClipFixture evenClip{"clip_32x24", 32, 24, 40};
inline const ClipFixture oddClip{"clip_33x19", 33, 19, 12};

}  // namespace lks::media::testing
