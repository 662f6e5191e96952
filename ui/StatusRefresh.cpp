// The once-a-second refresh of the current track, its length and the
// elapsed and remaining time.
#include "ui/Form1.h"

#include "device/ReplyReading.h"

namespace spindl {

void Form1::Timer1_Timer()
{
    ReplyBuffer reply;

    report(device_.send("status cdaudio current track", reply));
    Label2.setCaption("Current Selection:   " + std::string(reply.text()));

    report(device_.send("status cdaudio length track " + decimal(readNumber(reply.text())), reply));
    Label4.setCaption("Length:");
    lblsl4.setCaption(slice(reply.text(), 1, 5));
    const int trackMinutes = readNumber(slice(lblsl4.caption(), 1, 2));
    const int trackSeconds = readNumber(slice(lblsl4.caption(), 4, 2));

    report(device_.send("status cdaudio position", reply));
    Label5.setCaption("Elapsed Time:");
    lblet5.setCaption(slice(reply.text(), 4, 5));
    const int elapsedMinutes = readNumber(slice(lblet5.caption(), 1, 2));
    const int elapsedSeconds = readNumber(slice(lblet5.caption(), 4, 2));

    // Each field is at most two characters, so these stay small.
    const long long elapsedTotal = elapsedMinutes * 60LL + elapsedSeconds;
    const long long lengthTotal = trackMinutes * 60LL + trackSeconds;
    long long remaining = lengthTotal - elapsedTotal;
    // Play can run into the next track between the queries: nothing is left
    // of this one then.
    if (remaining < 0) remaining = 0;
    const long long remainingMinutes = remaining / 60;
    const long long remainingSeconds = remaining - 60 * remainingMinutes;
    Label6.setCaption("Time Remaining:   " + twoDigits(remainingMinutes) + ":" + twoDigits(remainingSeconds));

    report(device_.send("status cdaudio mode", reply));
}

} // namespace spindl
