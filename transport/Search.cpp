// Search while held: the disc plays on while the button is held and a
// read-out counts seconds; on release the drive jumps by that many seconds
// within the current track and play resumes there.
#include "ui/Form1.h"

#include "device/ReplyReading.h"

#include <cmath>

namespace spindl {

namespace {

// One pass at most this often, so the seconds shown follow real seconds;
// a pass in which input was handled ends early.
constexpr Milliseconds passInterval{100};

// One second before the end of a track of `lengthMinutes`:`lengthSeconds`
// ("mm:ss" as the drive wrote them). A length whose seconds field is 00 gives
// the last second of the minute before; a length of 00:00 gives 00:00.
std::string lastSecond(const std::string& lengthMinutes, const std::string& lengthSeconds)
{
    const int seconds = readNumber(lengthSeconds);
    if (seconds >= 1) return lengthMinutes + ":" + twoDigits(seconds - 1);
    const int minutes = readNumber(lengthMinutes);
    if (minutes >= 1) return twoDigits(minutes - 1) + ":59";
    return "00:00";
}

} // namespace

int Form1::countSearchSeconds(Label& readOut, std::string_view captionPrefix, ReplyBuffer& reply)
{
    double passes = 18;
    int seconds = 0;
    bool ended = false;
    // A search pressed in the wait of the other one waits inside it.
    const bool outerWaiting = searchWaiting_;
    searchWaiting_ = true;
    while (!ended) {
        const Milliseconds passStart = services_.clock.now();
        passes += 1;
        seconds = static_cast<int>(std::floor(passes / 10));
        readOut.setVisible(true);
        readOut.setCaption(std::string(captionPrefix) + decimal(seconds));

        // The release handler runs in here; the pass goes on to its mode query
        // as soon as it has, so the stop is seen before a later tick.
        const Milliseconds remaining = passInterval - (services_.clock.now() - passStart);
        services_.toolkit.doEventsUntilInput(remaining);

        // The wait ends when the drive has stopped, and also when it can no
        // longer report stopped (door open, not ready, paused) or the query
        // fails, so a failing drive gives one error report, not one a pass.
        const std::uint32_t result = device_.send("status cdaudio mode", reply);
        report(result);
        const std::string_view mode = reply.text();
        if (contains(mode, "topped") || result != 0 || contains(mode, "open") || contains(mode, "not ready") ||
            contains(mode, "paused"))
            ended = true;
    }
    searchWaiting_ = outerWaiting;
    return seconds;
}

void Form1::Command8_MouseDown()
{
    ReplyBuffer reply;
    lblds.setVisible(false);
    report(device_.send("status cdaudio mode", reply));
    if (contains(reply.text(), "laying")) {
        const int seconds = countSearchSeconds(lblsf, "Forward Search (Seconds): ", reply);

        report(device_.send("status cdaudio position", reply));
        const std::string track = slice(reply.text(), 1, 2);
        int minutes = readNumber(slice(reply.text(), 4, 2));
        int secs = readNumber(slice(reply.text(), 7, 2)) + seconds;
        if (secs >= 60) {
            minutes += secs / 60;
            secs %= 60;
        }
        std::string target = track + ":" + decimal(minutes) + ":" + decimal(secs);

        report(device_.send("status cdaudio current track", reply));
        const int n = readNumber(reply.text());
        report(device_.send("status cdaudio length track " + decimal(n), reply));
        const std::string lengthMinutes = slice(reply.text(), 1, 2);
        const std::string lengthSeconds = slice(reply.text(), 4, 2);
        const int lengthMin = readNumber(lengthMinutes);
        const int lengthSec = readNumber(lengthSeconds);
        const int lengthFrames = readNumber(slice(reply.text(), 7, 2));
        // Past the end of the track, or exactly at its end when the length
        // has no frames beyond its last second (that position is already the
        // next track's, and the drive would refuse it).
        const bool pastEnd = minutes > lengthMin ||
                             (minutes == lengthMin && (secs > lengthSec || (secs == lengthSec && lengthFrames <= 0)));
        if (pastEnd) target = track + ":" + lastSecond(lengthMinutes, lengthSeconds);

        report(device_.send("seek cdaudio to " + target, reply));
    }
    lblsf.setVisible(false);
    Command1_Click();
}

void Form1::Command8_MouseUp()
{
    if (searchWaiting_) device_.send("stop cdaudio");
}

void Form1::Command9_MouseDown()
{
    ReplyBuffer reply;
    lblds.setVisible(false);
    report(device_.send("status cdaudio mode", reply));
    if (contains(reply.text(), "laying")) {
        const int seconds = countSearchSeconds(lblsr, "Reverse Search (Seconds): ", reply);

        report(device_.send("status cdaudio position", reply));
        const std::string track = slice(reply.text(), 1, 3);
        int minutes = readNumber(slice(reply.text(), 4, 2));
        const int secs = readNumber(slice(reply.text(), 7, 2)) - seconds;

        // Across a minute boundary the search lands on second 00 of the
        // minute before; never before the start of the track.
        std::string minutesPart;
        std::string secondsPart;
        if (secs < 0) {
            secondsPart = "00";
            minutes -= 1;
            minutesPart = minutes < 0 ? "00" : decimal(minutes);
        } else {
            minutesPart = decimal(minutes);
            secondsPart = decimal(secs);
        }

        report(device_.send("seek cdaudio to " + track + minutesPart + ":" + secondsPart, reply));
    }
    lblsr.setVisible(false);
    Command1_Click();
}

void Form1::Command9_MouseUp()
{
    ReplyBuffer reply;
    if (searchWaiting_) device_.send("stop cdaudio", reply);
}

} // namespace spindl
