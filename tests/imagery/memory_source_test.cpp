/*
 * Drives a libjpeg source manager directly, without decoding a picture, by calling its refill and
 * skip callbacks and looking at next_input_byte and bytes_in_buffer. Fatal errors jump back into
 * the fixture helper that made the call, which turns them into a return value. A test must call
 * use() before either helper, because that installs the source over its bytes.
 */
#include "saver/imagery/memory_source.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace {

// pub must stay the first member: libjpeg holds a pointer to pub, and escape() casts it back to
// the whole struct.
struct TestErrors {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};

// libjpeg requires that error_exit does not return. The jump is valid only while the function that
// called setjmp is still running, so each helper sets its own landing point.
[[noreturn]] void escape(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<TestErrors*>(cinfo->err)->escape, 1);
}

// A decompressor with the memory source over `data` whose fatal errors come back here.
class MemorySourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fills the whole handler table, so error_exit has to be replaced afterwards. Both come
        // before jpeg_create_decompress, which can already report errors.
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = escape;
        jpeg_create_decompress(&cinfo_);
    }
    void TearDown() override { jpeg_destroy_decompress(&cinfo_); }

    void use(const std::vector<unsigned char>& data) {
        useMemorySource(&cinfo_, data.data(), data.size());
        // Normally libjpeg calls this when it starts reading a header; no header is read here, so
        // it is called by hand.
        cinfo_.src->init_source(&cinfo_);
    }

    // Refills until the source takes the error path, at most `limit` times; the chunks it handed
    // over are appended to `delivered`. Returns the number of refills that succeeded, or -1 when
    // the limit was reached without an error.
    int fillUntilError(std::vector<size_t>& chunks, std::vector<unsigned char>& delivered,
                       int limit) {
        fills_ = 0; // a member, not a local: it keeps its value across the long jump
        if (setjmp(errors_.escape) != 0) {
            return fills_;
        }
        // The count rises after a refill has returned, so the refill that fails is not included.
        for (; fills_ < limit; ++fills_) {
            cinfo_.src->fill_input_buffer(&cinfo_);
            chunks.push_back(cinfo_.src->bytes_in_buffer);
            delivered.insert(delivered.end(), cinfo_.src->next_input_byte,
                             cinfo_.src->next_input_byte + cinfo_.src->bytes_in_buffer);
        }
        return -1;
    }

    bool skipRaisesError(long count) {
        if (setjmp(errors_.escape) != 0) {
            return true;
        }
        cinfo_.src->skip_input_data(&cinfo_, count);
        return false;
    }

    jpeg_decompress_struct cinfo_{};
    TestErrors errors_{};
    int fills_ = 0;
};

std::vector<unsigned char> numbered(size_t n) {
    std::vector<unsigned char> data(n);
    for (size_t i = 0; i < n; ++i) {
        // i * 7 alone repeats every 256 bytes, which would make successive 4096-byte chunks
        // identical. The second term shifts them: byte 0 is 0 and byte 4096 is 16, so a repeated
        // chunk shows up.
        data[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    return data;
}

struct ChunkCase {
    size_t length;
    std::vector<size_t> chunks;
};

class MemorySourceChunks : public MemorySourceTest,
                           public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(MemorySourceChunks, HandsOverTheResourceIn4096ByteChunksThenFails) {
    const ChunkCase c = GetParam();
    const std::vector<unsigned char> data = numbered(c.length);
    use(data);
    std::vector<size_t> chunks;
    std::vector<unsigned char> delivered;
    // Three refills more than expected are allowed, so a source that never fails ends with -1
    // instead of hanging. For length 0 the very first refill must fail.
    const int fills = fillUntilError(chunks, delivered, static_cast<int>(c.chunks.size()) + 3);
    EXPECT_EQ(fills, static_cast<int>(c.chunks.size())) << "asked past the end: must fail";
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(delivered, data);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MemorySourceChunks,
                         ::testing::Values(ChunkCase{0, {}}, ChunkCase{1, {1}},
                                           ChunkCase{4095, {4095}}, ChunkCase{4096, {4096}},
                                           ChunkCase{4097, {4096, 1}},
                                           ChunkCase{10000, {4096, 4096, 1808}}),
                         [](const ::testing::TestParamInfo<ChunkCase>& info) {
                             return "Length" + std::to_string(info.param.length);
                         });

TEST_F(MemorySourceTest, SkipWithinAndAcrossChunksLandsOnTheRightByte) {
    const std::vector<unsigned char> data = numbered(10000);
    use(data);
    std::vector<size_t> chunks;
    std::vector<unsigned char> delivered;
    // Here -1 means success: one refill went through without an error, and the first chunk is now
    // in the buffer.
    ASSERT_EQ(fillUntilError(chunks, delivered, 1), -1);
    ASSERT_FALSE(skipRaisesError(100));
    EXPECT_EQ(*cinfo_.src->next_input_byte, data[100]);
    EXPECT_EQ(cinfo_.src->bytes_in_buffer, 4096u - 100);
    ASSERT_FALSE(skipRaisesError(6000)); // into the third chunk
    EXPECT_EQ(*cinfo_.src->next_input_byte, data[6100]);
    // The skip uses up the 3996 bytes left of the first chunk and 2004 of the next, which ends at
    // 8192, so 2092 remain.
    EXPECT_EQ(cinfo_.src->bytes_in_buffer, 8192u - 6100);
    EXPECT_FALSE(skipRaisesError(0));
    EXPECT_FALSE(skipRaisesError(-5));
    EXPECT_EQ(*cinfo_.src->next_input_byte, data[6100]);
}

TEST_F(MemorySourceTest, SkipPastTheEndOfAShortResourceFailsInsteadOfLooping) {
    const std::vector<unsigned char> data = numbered(10);
    use(data);
    // Nothing has been refilled yet, so the skip itself has to ask for data and run into the end
    // after 10 bytes.
    EXPECT_TRUE(skipRaisesError(1000));
}

TEST_F(MemorySourceTest, ASecondInstallationReusesTheRecordAndStartsAfresh) {
    const std::vector<unsigned char> first = numbered(5000);
    use(first);
    jpeg_source_mgr* record = cinfo_.src;
    std::vector<size_t> chunks;
    std::vector<unsigned char> delivered;
    // Leaves 904 of the 5000 bytes undelivered when the second source is installed.
    ASSERT_EQ(fillUntilError(chunks, delivered, 1), -1);

    const std::vector<unsigned char> second = numbered(300);
    use(second);
    EXPECT_EQ(cinfo_.src, record);
    EXPECT_EQ(cinfo_.src->bytes_in_buffer, 0u);
    chunks.clear();
    delivered.clear();
    // One refill delivers the 300 bytes and the next fails; leftovers of the first resource would
    // change the count or the bytes.
    EXPECT_EQ(fillUntilError(chunks, delivered, 4), 1);
    EXPECT_EQ(delivered, second);
}

} // namespace
