/*
 * Pins down how text from the CD device is read and how commands reach it. The reading helpers are
 * run over tables of replies, ordinary and malformed, with the expected result beside each. The
 * buffer and the channel are then checked together: a probe stands in for the service, records the
 * arguments of each call and writes a fixed reply, which the test reads back through the buffer.
 */
#include "device/DeviceChannel.h"
#include "device/ReplyBuffer.h"
#include "device/ReplyReading.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace spindl {
namespace {

// Blanks and one sign may come before the digits, but the sign must touch them, so "- 5" gives 0.
// Reading stops at the first character that is no digit: "03:02:45:12" gives 3. Text without a
// leading number gives 0, and a number too large for an int stops at the int's limit.
TEST(ReplyReading, NumbersAreReadFromTheLeadingDigits)
{
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"12", 12},
        {"  7", 7},
        {"\t3", 3},
        {"-5", -5},
        {"+4", 4},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"03:02:45:12", 3},
        {"04:12:34", 4},
        {"1.9", 1},
        {" - 5", 0},
        {"- 5", 0},
        {"00", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"not ready", 0},
        {"7 8", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(readNumber(c.text), c.number) << '"' << c.text << '"';
}

// Position 4, count 5 of "03:02:45:12" skips "03:" and gives "02:45". A count that runs past the
// end is cut short, while position 0, count 0 or a start behind the text gives an empty slice.
TEST(ReplyReading, SlicesAreOneBasedAndStopAtTheEnd)
{
    const struct {
        const char* text;
        int position;
        int count;
        const char* slice;
    } cases[] = {
        {"03:02:45:12", 1, 2, "03"},
        {"03:02:45:12", 1, 3, "03:"},
        {"03:02:45:12", 4, 5, "02:45"},
        {"03:02:45:12", 7, 2, "45"},
        {"03:02:45:12", 1, 11, "03:02:45:12"},
        {"03:02:45:12xyz", 1, 11, "03:02:45:12"},
        {"00:52:10", 4, 6, "52:10"},
        {"04:12:34", 1, 5, "04:12"},
        {"04:1", 1, 5, "04:1"},
        {"abc", 4, 6, ""},
        {"abc", 3, 6, "c"},
        {"", 1, 2, ""},
        {"abc", 0, 2, ""},
        {"abc", 1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slice(c.text, c.position, c.count), c.slice)
            << '"' << c.text << "\" " << c.position << ',' << c.count;
}

TEST(ReplyReading, SubstringTestsAreCaseSensitive)
{
    const struct {
        const char* reply;
        // "playing" holds the first three fragments but "seeking" only "ing", so the shorter
        // fragment matches more modes.
        bool aying, laying, ing, opp, topped, notReady;
    } cases[] = {
        {"playing", true, true, true, false, false, false},   {"PLAYING", false, false, false, false, false, false},
        {"seeking", false, false, true, false, false, false}, {"stopped", false, false, false, true, true, false},
        {"paused", false, false, false, false, false, false}, {"not ready", false, false, false, false, false, true},
        {"", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contains(c.reply, "aying"), c.aying) << c.reply;
        EXPECT_EQ(contains(c.reply, "laying"), c.laying) << c.reply;
        EXPECT_EQ(contains(c.reply, "ing"), c.ing) << c.reply;
        EXPECT_EQ(contains(c.reply, "opp"), c.opp) << c.reply;
        EXPECT_EQ(contains(c.reply, "topped"), c.topped) << c.reply;
        EXPECT_EQ(contains(c.reply, "not ready"), c.notReady) << c.reply;
    }
}

TEST(ReplyReading, NumbersAreWrittenInPlainDecimal)
{
    EXPECT_EQ(decimal(7), "7");
    EXPECT_EQ(decimal(0), "0");
    EXPECT_EQ(decimal(-1), "-1");
    EXPECT_EQ(decimal(30), "30");
    EXPECT_EQ(twoDigits(0), "00");
    EXPECT_EQ(twoDigits(9), "09");
    EXPECT_EQ(twoDigits(12), "12");
    // Two digits are the least width, not a limit: 100 keeps its third digit.
    EXPECT_EQ(twoDigits(100), "100");
}

TEST(ReplyBuffer, TheReplyIsTheTextBeforeTheFirstNul)
{
    ReplyBuffer reply;
    EXPECT_EQ(reply.text(), "");
    std::strcpy(reply.data(), "stopped");
    std::strcpy(reply.data(), "12"); // a shorter reply leaves "opped" behind its NUL
    EXPECT_EQ(reply.text(), "12");

    // With its NUL this text fills the buffer to the last byte, the longest reply that fits.
    const std::string longest(ReplyBuffer::size - 1, 'x');
    std::memcpy(reply.data(), longest.c_str(), longest.size() + 1);
    EXPECT_EQ(reply.text(), longest);
}

// Records how the channel calls the service.
class CallFormProbe final : public MciService {
public:
    struct Seen {
        std::string command;
        bool replyArea;
        std::uint16_t replyLength;
        std::uint16_t callback;
    };
    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override
    {
        // The command is copied into a string, so the record does not depend on the caller's text
        // after the call.
        seen.push_back({command, reply != nullptr, replyLength, callback});
        // Written only when the caller offers a reply area, since the form without one has nowhere
        // to put it.
        if (reply != nullptr && replyLength > 0) std::strcpy(reply, "3");
        return 0;
    }
    std::vector<Seen> seen;
};

TEST(DeviceChannel, SendsInTheTwoCallForms)
{
    CallFormProbe probe;
    DeviceChannel channel(probe);
    ReplyBuffer reply;
    EXPECT_EQ(channel.send("status cdaudio current track", reply), 0u);
    EXPECT_EQ(reply.text(), "3");
    EXPECT_EQ(channel.send("stop cdaudio"), 0u);

    // Must stop the test on failure, because the lines below index both records.
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_EQ(probe.seen[0].command, "status cdaudio current track");
    EXPECT_TRUE(probe.seen[0].replyArea);
    EXPECT_EQ(probe.seen[0].replyLength, 1024);
    EXPECT_EQ(probe.seen[0].callback, 0);
    EXPECT_EQ(probe.seen[1].command, "stop cdaudio");
    EXPECT_EQ(probe.seen[1].replyLength, 0);
    EXPECT_EQ(probe.seen[1].callback, 0);
}

} // namespace
} // namespace spindl
