// Start-up: the two information boxes, the device opened in
// track:minute:second:frame format, and the window in the stopped state.
#include "ui/Form1.h"

namespace spindl {

namespace {

// Brings the form to its starting state: it shows both boxes under one title, clears the play
// modes, prepares the CD device, and hides or disables what applies only during use. The stop
// action runs last, once flags, device and controls are set.
constexpr std::string_view boxTitle = "EMail - spindl@example.org";

constexpr std::string_view thanksText = "If the source code helps or if you\r"
                                        "like the product, please send\r"
                                        "Five bucks to: \r"
                                        "\r"
                                        "SPINDL Project\r"
                                        "PO Box 100\r"
                                        "Anytown, USA\r"
                                        "\r"
                                        "Thank you.\r"
                                        "All source code is here.";

constexpr std::string_view howToText = "The buttons work like your CD player.\r"
                                       "\r"
                                       "Click the track bar to go directly\r"
                                       "to the track you want.";

} // namespace

void Form1::Form_Load()
{
    showMessage(boxTitle, thanksText);
    showMessage(boxTitle, howToText);

    // lbl1_Click tests ProgramFlag and ShuffleFlag; with both false, a click on a cell goes
    // straight to its track.
    MuteFlag = false;
    RandomFlag = false;
    ShuffleFlag = false;
    ShufflePos = 0;
    ProgramFlag = false;
    ProgramPos = 0;

    // The device must be open before the format and seek commands can act on it. With tmsf, a bare
    // number in a seek means a track, which GoToTrack relies on.
    device_.send("open cdaudio");
    report(device_.send("set cdaudio time format tmsf"));
    report(device_.send("seek cdaudio to start"));

    lblsf.setVisible(false);
    lblsr.setVisible(false);
    lbldoor.setVisible(false);
    Command8.setEnabled(false);
    Command9.setEnabled(false);

    // Start-up reports every command of the stop action that fails.
    stopAction(RunReports{false});
}

} // namespace spindl
