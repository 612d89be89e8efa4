/*
 * Checks that streamSize gives the whole length from any starting position, puts the read position
 * back, and gives -1 when seeking fails. It runs on plain string buffers, on an entry opened from
 * a pack, and on a buffer whose seeks are overridden to fail.
 */
#include "cinefeed/file_system/stream_size.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/tests/pack_image.h"

namespace lks::file_system {
namespace {

// Seeking is all this buffer cannot do.
class UnseekableBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // A position of -1 is how a stream buffer reports a failed seek.
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(StreamSize, IsTheWholeSizeAndLeavesThePositionWhereItWas) {
  // Start, middle and end of the ten bytes.
  for (const std::streamoff position : {0, 3, 10}) {
    SCOPED_TRACE(position);
    std::stringbuf buffer(std::string("0123456789"), std::ios_base::in);
    buffer.pubseekpos(position, std::ios_base::in);
    EXPECT_EQ(streamSize(buffer), 10);
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(position));
  }
  std::stringbuf empty(std::string(), std::ios_base::in);
  EXPECT_EQ(streamSize(empty), 0);
}

TEST(StreamSize, OfAPackEntryIsItsDataSizeWhereverItLies) {
  testing::PackImage image;
  image.add(u"lead", "lead bytes");
  // The entry starts at byte 17, after 10 bytes of lead data and 7 of filler; neither may count
  // towards its size.
  image.add(u"entry", "entry", 7);
  PackFileSystem pack(std::make_shared<std::istringstream>(image.bytes()));
  auto in = pack.openInput(L"entry");
  ASSERT_NE(in, nullptr);
  in->get();
  EXPECT_EQ(streamSize(*in->rdbuf()), 5);
  EXPECT_EQ(in->get(), 'n') << "the read position is kept";
}

TEST(StreamSize, IsMinusOneForAStreamThatCannotSeek) {
  UnseekableBuffer buffer(std::string("abc"), std::ios_base::in);
  EXPECT_EQ(streamSize(buffer), -1);
}

}  // namespace
}  // namespace lks::file_system
