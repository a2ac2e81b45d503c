// The byte buffer: byte order, cursor and refused transfers.
#include "common/buftool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr hand a C buffer to buftool_destroy, so an ASSERT that returns early still frees
// it. unique_ptr never calls its deleter for a null pointer, so destroying null has to be tested
// directly.
struct BufDeleter {
  void operator()(buftool *b) const { buftool_destroy(b); }
};
using Buf = std::unique_ptr<buftool, BufDeleter>;

// Copies from the start up to the cursor, so it shows the written data only while the cursor still
// stands behind the last write. After buftool_set_pos to 0 it would return nothing, and a negative
// cursor would make the range invalid.
std::vector<uint8_t> bytes(buftool *b) {
  return std::vector<uint8_t>(buftool_data(b), buftool_data(b) + buftool_pos(b));
}

TEST(Buftool, ByteOrders) {
  Buf le(buftool_new(6, 0));
  EXPECT_EQ(buftool_write_short(le.get(), 0x1234), 2);
  EXPECT_EQ(bytes(le.get()), (std::vector<uint8_t>{0x34, 0x12}));
  EXPECT_EQ(buftool_write_int(le.get(), 0x01020304), 4);
  EXPECT_EQ(bytes(le.get()), (std::vector<uint8_t>{0x34, 0x12, 0x04, 0x03, 0x02, 0x01}));

  Buf be(buftool_new(4, 1));
  // The 0x77 lies above bit 31 and is dropped. The four remaining bytes fill the buffer exactly,
  // so the single byte after them is refused.
  EXPECT_EQ(buftool_write_long(be.get(), INT64_C(0x7701020304)), 4);  // low 32 bits only
  EXPECT_EQ(bytes(be.get()), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(buftool_write_byte(be.get(), 5), -1);
  EXPECT_EQ(buftool_pos(be.get()), 4);

  // Reading assembles in the same order.
  buftool_set_pos(be.get(), 0);
  int16_t s = 0;
  EXPECT_EQ(buftool_read_short(be.get(), &s), 2);
  EXPECT_EQ(s, 0x0102);
  // Position 2 skips the short, so the read starts at 0x04, the lowest byte of the int.
  buftool_set_pos(le.get(), 2);
  int i = 0;
  EXPECT_EQ(buftool_read_int(le.get(), &i), 4);
  EXPECT_EQ(i, 0x01020304);
}

TEST(Buftool, ReadLongSignExtends) {
  Buf b(buftool_new(8, 0));
  // In little-endian order these are 0xFFFFFFFF and 0x80000000. Widening them without the sign
  // would give 4294967295 and 2147483648.
  const uint8_t ff[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x80};
  ASSERT_EQ(buftool_write(b.get(), ff, 8), 8);
  buftool_set_pos(b.get(), 0);
  int64_t v = 0;
  EXPECT_EQ(buftool_read_long(b.get(), &v), 4);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(buftool_read_long(b.get(), &v), 4);
  EXPECT_EQ(v, INT32_MIN);
  int16_t s = 0;
  buftool_set_pos(b.get(), 0);
  EXPECT_EQ(buftool_read_short(b.get(), &s), 2);
  EXPECT_EQ(s, -1);
}

// Every transfer that would pass the end, or start from a cursor set outside
// the buffer, is refused: nothing stored or read, cursor and out unchanged.
TEST(Buftool, RefusedTransfersChangeNothing) {
  Buf b(buftool_new(3, 1));
  ASSERT_EQ(buftool_write_short(b.get(), 0xAABB), 2);
  const uint8_t three[] = {1, 2, 3};
  EXPECT_EQ(buftool_write(b.get(), three, 2), -1);
  EXPECT_EQ(buftool_write_short(b.get(), 1), -1);
  EXPECT_EQ(buftool_write_int(b.get(), 1), -1);
  EXPECT_EQ(buftool_write(b.get(), three, -1), -1);
  EXPECT_EQ(buftool_pos(b.get()), 2);
  // Holds only if a new buffer starts zeroed; a partial copy of three would have left a 1 here.
  EXPECT_EQ(buftool_data(b.get())[2], 0);

  // Position 3 equals the size, so no byte is left; the others lie outside the buffer. The cursor
  // check at the end of the loop shows that set_pos keeps even these values unclamped.
  for (int pos : {-1, 3, 4, 1000}) {
    buftool_set_pos(b.get(), pos);
    unsigned char byte = 0x5A;
    int16_t s = 0x5A5A;
    int64_t l = 0x5A;
    int i = 0x5A;
    uint8_t dest[2] = {0x5A, 0x5A};
    EXPECT_EQ(buftool_read_byte(b.get(), &byte), -1) << pos;
    EXPECT_EQ(buftool_read_short(b.get(), &s), -1) << pos;
    EXPECT_EQ(buftool_read_long(b.get(), &l), -1) << pos;
    EXPECT_EQ(buftool_read_int(b.get(), &i), -1) << pos;
    EXPECT_EQ(buftool_read(b.get(), dest, 2), -1) << pos;
    EXPECT_EQ(buftool_write_byte(b.get(), 1), -1) << pos;
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(s, 0x5A5A);
    EXPECT_EQ(l, 0x5A);
    EXPECT_EQ(i, 0x5A);
    EXPECT_EQ(dest[0], 0x5A);
    EXPECT_EQ(buftool_pos(b.get()), pos);
  }
  EXPECT_EQ(buftool_data(b.get())[0], 0xAA);
  EXPECT_EQ(buftool_data(b.get())[1], 0xBB);
}

TEST(Buftool, AccessorsAcceptNoBuffer) {
  EXPECT_EQ(buftool_data(nullptr), nullptr);
  EXPECT_EQ(buftool_pos(nullptr), -1);
  EXPECT_EQ(buftool_size(nullptr), -1);
  EXPECT_EQ(buftool_set_pos(nullptr, 3), -1);
  buftool_destroy(nullptr);
  EXPECT_EQ(buftool_new(-1, 0), nullptr);

  // Size 0 gives a real buffer, while size -1 gives null. Writing zero bytes succeeds even from a
  // null source, but one byte is already too many.
  Buf empty(buftool_new(0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(buftool_size(empty.get()), 0);
  EXPECT_EQ(buftool_write_byte(empty.get(), 1), -1);
  EXPECT_EQ(buftool_write(empty.get(), nullptr, 0), 0);
}

}  // namespace
