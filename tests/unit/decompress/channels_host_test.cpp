// Read and write errors of the channels, with their Retry / Cancel prompts. Host only: the
// failures come from the stand-in's failure switches.
#include "decode_helper.h"
#include "tests/support/bit_writer.h"

#include "common/status.h"
#include "decompress/channels.h"
#include "platform/host/host_control.h"

#include <algorithm>
#include <cstring>

namespace {

// Fills in the context the error prompts read: the owner window, the file name used in read
// errors, and the work path named in write errors.
class ChannelErrors : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Any nonzero handle will do; it is only compared with the owner recorded for each prompt.
        ctx.backdrop_window = reinterpret_cast<HWND>(0x1234);
        std::strcpy(ctx.error_file_name, "C:\\setup.exe");
        // Write errors name this path, so the expected write error text is path("out.bin") + ":
        // write error!".
        std::strcpy(ctx.work_path, path("out.bin").c_str());
    }
};

// The first fill reads "0123"; after a failed read and a Retry the next fill must read "4567", so
// the failed read neither skipped nor repeated bytes.
TEST_F(ChannelErrors, ReadErrorRetryReadsTheSameBytes) {
    write_file(path("in.bin"), "0123456789");
    HFILE f = _lopen(path("in.bin").c_str(), OF_READ);
    StreamChannel* ch = channel_open(f, 4, CHANNEL_NO_INPUT_LIMIT, 0);
    ASSERT_EQ(channel_fill(ch), 0);
    // Marks the four held bytes as used, so the next fill has to read from the file.
    ch->count = 0;
    host_fail_read(1);
    // The single scripted answer is Retry, so exactly one prompt is expected.
    test_script_message_boxes({IDRETRY});
    ASSERT_EQ(channel_fill(ch), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ch->cursor), ch->count), "4567");
    ASSERT_EQ(test_recorded_message_boxes().size(), 1u);
    const RecordedMessageBox& box = test_recorded_message_boxes()[0];
    EXPECT_EQ(box.text, "C:\\setup.exe: read error!");
    EXPECT_EQ(box.style, 0x35u);
    EXPECT_EQ(box.owner, ctx.backdrop_window);
    channel_close(ch);
    _lclose(f);
}

// Cancel makes the fill return CHANNEL_FAILED with nothing held, yet the next fill still reads
// "0123" from the file's start.
TEST_F(ChannelErrors, ReadErrorCancelledThenChannelStillUsable) {
    write_file(path("in.bin"), "0123456789");
    HFILE f = _lopen(path("in.bin").c_str(), OF_READ);
    StreamChannel* ch = channel_open(f, 4, CHANNEL_NO_INPUT_LIMIT, 0);
    host_fail_read(1);
    test_script_message_boxes({IDCANCEL});
    EXPECT_EQ(channel_fill(ch), CHANNEL_FAILED);
    EXPECT_EQ(ch->count, 0u);
    ASSERT_EQ(channel_fill(ch), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ch->cursor), ch->count), "0123");
    channel_close(ch);
    _lclose(f);
}

// One write-failure scenario: the label shown on failure, the switch to arm, and the piece size
// that picks buffered or direct writes.
struct WriteCase {
    const char* label;
    void (*arm)();
    size_t piece;   // bytes per channel_write: below the capacity goes through the buffer
};

TEST_F(ChannelErrors, WriteErrorRetryWritesACorrectFile) {
    const WriteCase cases[] = {
        {"buffered, a write fails", [] { host_fail_write(2); }, 100},
        {"buffered, a write stores part of the buffer", [] { host_short_write_once(5); }, 100},
        {"straight to the file, the write fails", [] { host_fail_write(1); }, 3000},
        {"straight to the file, the write stores part", [] { host_short_write_once(5); }, 3000},
    };
    std::string data;
    // Three thousand bytes of a repeating a..z run, so a lost or doubled piece changes the file's
    // content.
    for (int i = 0; i < 3000; ++i) data.push_back((char)('a' + i % 26));
    for (const WriteCase& c : cases) {
        // Prompts collect across cases, so each case counts only the prompts recorded after this
        // point.
        size_t boxes = test_recorded_message_boxes().size();
        HFILE f = _lcreat(path("out.bin").c_str(), 0);
        // Capacity 1024 with limit 0 (no limit): 100-byte pieces fit the buffer, while one
        // 3000-byte piece does not.
        StreamChannel* ch = channel_open(f, 1024, 0, 1);
        test_script_message_boxes({IDRETRY});
        // Armed after the channel is opened, so the failure falls on one of the channel's own
        // writes.
        c.arm();
        for (size_t i = 0; i < data.size(); i += c.piece)
            EXPECT_EQ(channel_write(ch, reinterpret_cast<const uint8_t*>(data.data() + i),
                                    (uint32_t)std::min(c.piece, data.size() - i)), 0)
                << c.label;
        // Closing flushes whatever is still held, and that write must succeed as well.
        EXPECT_EQ(channel_close(ch), 0) << c.label;
        _lclose(f);
        EXPECT_EQ(read_file(path("out.bin")), data) << c.label;
        // Exactly one prompt: the write that follows the Retry succeeds.
        ASSERT_EQ(test_recorded_message_boxes().size(), boxes + 1) << c.label;
        EXPECT_EQ(test_recorded_message_boxes()[boxes].text, path("out.bin") + ": write error!");
        EXPECT_EQ(test_recorded_message_boxes()[boxes].style, 0x35u);
    }
}

// With capacity 8, the six bytes stay held until the explicit flush, which is the write that
// fails.
TEST_F(ChannelErrors, WriteErrorCancelKeepsTheBuffer) {
    HFILE f = _lcreat(path("out.bin").c_str(), 0);
    StreamChannel* ch = channel_open(f, 8, 0, 1);
    ASSERT_EQ(channel_write(ch, reinterpret_cast<const uint8_t*>("abcdef"), 6), 0);
    host_fail_write(1);
    test_script_message_boxes({IDCANCEL});
    EXPECT_EQ(channel_flush(ch), CHANNEL_FAILED);
    EXPECT_EQ(ch->count, 6u);
    // Only one failure was armed, so the flush made by close succeeds.
    EXPECT_EQ(channel_close(ch), 0);   // the next flush tries again
    _lclose(f);
    EXPECT_EQ(read_file(path("out.bin")), "abcdef");
}

// Each run answers the prompt with Cancel, except the last, which answers Retry after a short
// write.
TEST_F(ChannelErrors, DecoderReportsCancelledReadAndWrite) {
    std::string text(70000, 'z');
    // The cast keeps only the low byte of i, so the text mixes many byte values into the run of
    // 'z'.
    for (size_t i = 0; i < text.size(); i += 7) text[i] = (char)i;
    std::string stream = bw::encode_fixed(text);

    test_script_message_boxes({IDCANCEL});
    Decoded read = decode_stream(dir(), stream, 0, 0, [] { host_fail_read(1); });
    EXPECT_EQ(read.status, STATUS_CANCELLED);
    EXPECT_EQ(test_recorded_message_boxes().size(), 1u);   // asked once, not at every byte

    test_script_message_boxes({IDCANCEL});
    Decoded write = decode_stream(dir(), stream, 0, 0, [] { host_fail_write(1); });
    EXPECT_EQ(write.status, STATUS_CANCELLED);

    // The last write, made when the output channel is closed, counts as well.
    test_script_message_boxes({IDCANCEL});
    // The five output bytes reach the file only when the output channel is closed.
    Decoded last = decode_stream(dir(), bw::encode_fixed("short"), 0, 0, [] { host_fail_write(1); });
    EXPECT_EQ(last.status, STATUS_CANCELLED);

    test_script_message_boxes({IDRETRY});
    Decoded retried = decode_stream(dir(), stream, 0, 0, [] { host_short_write_once(100); });
    EXPECT_EQ(retried.status, 0);
    // Compared with EXPECT_TRUE so that a failure does not print both 70000-byte strings.
    EXPECT_TRUE(retried.out == text);
}

}  // namespace
