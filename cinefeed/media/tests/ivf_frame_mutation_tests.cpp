#include "cinefeed/media/fuzz/ivf_frame_mutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/media/ivf_frame_reader.h"

namespace lks::media {
namespace {

// The size field counts the payload alone, not the 12 bytes before it: "second" stores 6 and takes
// 18 bytes. The eight filler bytes sit where IVF keeps the timestamp.
std::string record(const std::string& payload) {
  std::string out;
  file_system::appendLittleEndian32(out, static_cast<std::uint32_t>(payload.size()));
  return out + std::string(8, '\x07') + payload;
}

const std::string fileHeader = "DKIF" + std::string(28, '\x01');

std::vector<std::string> framesOf(const std::vector<std::uint8_t>& bytes) {
  IvfFrameReader reader(std::make_shared<std::istringstream>(std::string(bytes.begin(), bytes.end())));
  std::vector<std::string> frames;
  std::vector<unsigned char> payload;
  while (reader.readFrame(payload)) frames.emplace_back(payload.begin(), payload.end());
  return frames;
}

// The frame chosen gets the mutation's bytes; the others and the file header
// stay as they were, and the reader still finds every frame.
TEST(IvfFrameMutation, ChangesOneFrameAndKeepsEveryRecordInStep) {
  const std::vector<std::string> originals{"one", "second", "three"};
  const std::string clip = fileHeader + record(originals[0]) + record(originals[1]) + record(originals[2]);
  struct Case {
    const char* name;
    unsigned int choice;
    std::string becomes;  // what the mutation makes of the chosen frame
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"grown", 1, "second, grown", {"one", "second, grown", "three"}},
      {"shrunk", 1, "s", {"one", "s", "three"}},
      {"emptied", 0, "", {"", "second", "three"}},
      {"the last one grown, the choice taken modulo the frames", 5, "three and more", {"one", "second", "three and more"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes(clip.begin(), clip.end());
    // The buffer is really enlarged to this size, because a grown frame and the records moved
    // behind it are written past the clip's old end.
    const std::size_t maxSize = clip.size() + 64;
    bytes.resize(maxSize);
    std::size_t roomSeen = 0;
    const std::size_t size = mutateIvfFrame(bytes.data(), clip.size(), maxSize, c.choice,
                                            [&](std::uint8_t* data, std::size_t, std::size_t room) {
                                              roomSeen = room;
                                              // Capping at room keeps the copy inside the buffer.
                                              // For choice 5 the frame is 5 % 3 = 2, "three", so
                                              // room should be 5 + 64 = 69.
                                              const std::size_t made = std::min(room, c.becomes.size());
                                              std::memcpy(data, c.becomes.data(), made);
                                              return made;
                                            });
    // Must stop the test here: after a resize to 0, begin() + 32 below would be out of range.
    ASSERT_GT(size, 0u);
    bytes.resize(size);
    EXPECT_EQ(framesOf(bytes), c.frames);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 32), fileHeader);
    // The frame may grow into all the room the file has left.
    EXPECT_EQ(roomSeen, originals[c.choice % 3].size() + 64);
  }
}

TEST(IvfFrameMutation, LeavesBytesWithoutAWholeRecordToTheCaller) {
  // Keeps the 12 header bytes and 2 of the 5 payload bytes, so the size field promises more than
  // is there.
  const std::string cut = fileHeader + record("frame").substr(0, 14);
  for (const std::string& bytes : {std::string("DKIF"), fileHeader, cut}) {
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
    // Spare room rules out a full buffer as the reason for returning 0.
    buffer.resize(bytes.size() + 16);
    bool called = false;
    EXPECT_EQ(mutateIvfFrame(buffer.data(), bytes.size(), buffer.size(), 0,
                             [&](std::uint8_t*, std::size_t size, std::size_t) {
                               called = true;
                               return size;
                             }),
              0u);
    EXPECT_FALSE(called);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(bytes.size())), bytes);
  }
}

}  // namespace
}  // namespace lks::media
