// Mute and the disc door. A door press only changes the display; its click
// sends the door command and waits for the drive to settle.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

namespace spindl {

namespace {

// How often a door wait polls a drive that cannot tell when its door
// settles, and how long it waits.
constexpr Milliseconds pollInterval{100};
constexpr Milliseconds waitBound{20000};

} // namespace

void Form1::Command10_Click()
{
    // A refused switch leaves the flag and the caption as the drive's audio is.
    const bool on = MuteFlag;
    const std::uint32_t result = switchAudio(on);
    report(result);
    if (result == 0) lblds.setCaption(on ? captions::statusPlaying : captions::statusMuted);
}

std::uint32_t Form1::switchAudio(bool on, ReplyBuffer* reply)
{
    const std::string command = on ? "set cdaudio audio all on" : "set cdaudio audio all off";
    const std::uint32_t result = reply ? device_.send(command, *reply) : device_.send(command);
    if (result == 0) MuteFlag = !on;
    return result;
}

void Form1::waitWhileNotReady(ReplyBuffer& reply)
{
    // No events are handled here. A drive that never settles ends the wait
    // at the bound with one error report.
    const Milliseconds start = services_.clock.now();
    while (contains(reply.text(), "not ready")) {
        if (services_.clock.now() - start >= waitBound) {
            Doink();
            return;
        }
        pauseBeforeNextPoll(pollInterval);
        report(device_.send("status cdaudio mode", reply));
    }
}

void Form1::Command4_MouseDown()
{
    lblds.setVisible(false);
    lbldoor.setVisible(true);
    for (CommandButton* button : {&Command5, &Command2, &Command7, &Command1, &Command10, &Command6})
        button->setEnabled(false);
}

void Form1::Command4_Click()
{
    ReplyBuffer reply;
    Timer1.setEnabled(false);
    report(device_.send("set cdaudio door open", reply));
    DoorOpen = true;
    report(device_.send("status cdaudio mode", reply));
    waitWhileNotReady(reply);

    for (CommandButton* button : {&Command8, &Command11, &Command9, &Command4}) button->setEnabled(false);
    Command3.setEnabled(true);
    cmd_rand.setEnabled(false);
    cmd_shuf.setEnabled(false);
}

void Form1::Command3_MouseDown()
{
    lblds.setVisible(false);
    lbldoor.setCaption("Scanning Disk...");
}

void Form1::Command3_Click()
{
    ReplyBuffer reply;
    report(device_.send("set cdaudio door closed", reply));
    DoorOpen = false;
    report(device_.send("status cdaudio mode", reply));
    waitWhileNotReady(reply);

    lbldoor.setVisible(false);
    lbldoor.setCaption("CD Door is Open");
    report(device_.send("seek cdaudio to start"));

    for (CommandButton* button : {&Command5, &Command2, &Command7, &Command1, &Command10, &Command6})
        button->setEnabled(true);
    lblds.setVisible(true);
    Timer1.setEnabled(false);
    cmd_rand.setEnabled(true);
    cmd_shuf.setEnabled(true);

    Command5_Click();
}

} // namespace spindl
