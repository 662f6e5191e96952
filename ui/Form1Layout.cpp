// The window's controls with their creation values, its event table and its
// tab order. Positions and sizes are in twips.
#include "ui/Form1.h"

#include "ui/Captions.h"

#include <string>
#include <utility>

namespace spindl {

namespace {

// Builds the window in one piece: the constructor creates the controls with their starting values,
// hides what has nothing to show yet, and then connects events to handlers. The track bar is built
// from a running index, which gives each cell its place, name, caption and enclosing box. Two
// lists then hand the controls out as plain pointers, one in creation order and one in tab order.
// Those pointers, the labels' box pointers and the handlers all refer into this one window, so
// they hold only while it lives at the same address.
const Font windowFont{"Arial", 8.25};
const Font sansSerif{"MS Sans Serif", 8.25};
const Font readOut{"Arial", 9.75};

// The button captions set in this font are glyph codes, not text: with an ordinary font, Command5
// would show the letter "n".
Font wingdings(double points)
{
    return {"Wingdings", points};
}

// Cell i sits in row i div 20, column i mod 20, 270 twips apart. Cells 0, 9,
// 10 and 20 are 210 high, the others 203.
Twips cellPlace(int index)
{
    // Index 23 gives column 3 of row 1, so left is 150 + 810 = 960, top is 1290 + 270 = 1560, and
    // the height is 203.
    const bool tall = index == 0 || index == 9 || index == 10 || index == 20;
    return {150 + 270 * (index % 20), 1290 + 270 * (index / 20), 210, tall ? 210 : 203};
}

// " 1" to " 9", then "10" to "30".
std::string cellCaption(int index)
{
    // The leading space pads to two characters: index 8 gives " 9", index 9 gives "10".
    std::string number = std::to_string(index + 1);
    return number.size() < 2 ? " " + number : number;
}

std::string indexedName(const char* base, int index)
{
    return std::string(base) + "(" + std::to_string(index) + ")";
}

// The pack expands to one constructor call per index, so the array is filled in place and no box
// has to exist first without its name and position.
template <std::size_t... I>
std::array<PictureBox, sizeof...(I)> makeCellBoxes(std::index_sequence<I...>)
{
    return {PictureBox(indexedName("Picture1", int(I)), cellPlace(int(I)))...};
}

template <std::size_t... I>
std::array<Label, sizeof...(I)> makeCellLabels(std::array<PictureBox, sizeof...(I)>& boxes, std::index_sequence<I...>)
{
    // Each label has the same position and size; what sets the cells apart is the box whose
    // address is passed last. The boxes must therefore be the window's own array, not a temporary
    // copy.
    return {Label(indexedName("lbl1", int(I)), Twips{0, 0, 180, 180}, cellCaption(int(I)), windowFont, colors::black,
                  false, &boxes[I])...};
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here. Picture1
// must stay declared before lbl1, whose labels take the addresses of its boxes. Timer1 alone is
// created enabled, but deliverTick withholds its ticks until load has finished.
Form1::Form1(Services services)
    : cmd_rep("cmd_rep", {15, 3165, 1260, 435}, std::string(captions::startRepeat), windowFont),
      Timer3("Timer3", 2000, false),
      cmd_prog("cmd_prog", {3960, 3165, 1680, 435}, std::string(captions::program), windowFont),
      ShuffleTimer("ShuffleTimer", 2500, false),
      Timer2("Timer2", 2000, false),
      cmd_shuf("cmd_shuf", {2115, 3165, 1845, 435}, "Shuffle", windowFont),
      cmd_rand("cmd_rand", {1275, 3165, 840, 435}, "Random", windowFont),
      Picture1(makeCellBoxes(std::make_index_sequence<trackCells>{})),
      lbl1(makeCellLabels(Picture1, std::make_index_sequence<trackCells>{})),
      Command10("Command10", {5130, 2565, 510, 600}, " Mute", windowFont),
      Timer1("Timer1", 1000, true),
      Command2("Command2", {4665, 2565, 480, 600}, "$", Font{"QuickType Pi", 21.75, true}),
      Command11("Command11", {495, 2565, 480, 600}, "\xC5", wingdings(15.75)),
      Command1("Command1", {1905, 2565, 1830, 600}, "9", Font{"Milestones", 20.25}),
      Command9("Command9", {1425, 2565, 480, 600}, "\xEF\xEF", wingdings(8.25)),
      Command8("Command8", {3735, 2565, 480, 600}, "\xF0\xF0", wingdings(8.25)),
      Command7("Command7", {960, 2565, 480, 600}, "\xEF", wingdings(20.25)),
      Command6("Command6", {4200, 2565, 480, 600}, "\xF0", wingdings(20.25)),
      Command5("Command5", {15, 2565, 495, 600}, "n", wingdings(20.25)),
      Command4("Command4", {15, 2265, 2745, 300}, "Open CD Door", sansSerif),
      Command3("Command3", {2760, 2265, 2880, 300}, "Close  CD Door", sansSerif),
      lbl_rep("lbl_rep", {4725, 1920, 855, 255}, "REPEATING", windowFont, colors::darkRed, false),
      lbl_cue("lbl_cue", {135, 1890, 45, 195}, "", Font{"QuickType Condensed", 8.25}, colors::darkRed, true),
      lbl_prog("lbl_prog", {4755, 1935, 825, 240}, "PROGRAM", windowFont, colors::darkRed, false),
      lbl_shuf("lbl_shuf", {4785, 1950, 735, 225}, "SHUFFLE", windowFont, colors::darkRed, false),
      lbl_rand("lbl_rand", {4770, 1935, 735, 225}, "RANDOM", windowFont, colors::darkRed, false),
      Shape22("Shape22", {30, 90, 5595, 2115}, colors::yellow),
      lbldoor("lbldoor", {255, 975, 2445, 270}, "CD Door is Open", windowFont, colors::black, false),
      lblds("lblds", {240, 975, 2490, 255}, std::string(captions::statusNone), windowFont, colors::black, false),
      lblsr("lblsr", {150, 675, 2595, 270}, "Reverse Search (Seconds): ", windowFont, colors::black, false),
      lblsf("lblsf", {180, 690, 2610, 285}, "Forward Search (Seconds): ", windowFont, colors::black, false),
      Label7("Label7", {225, 150, 1815, 240}, "Total Tracks:   --", readOut, colors::black, false),
      lblet5("lblet5", {4920, 630, 525, 210}, "--:--", readOut, colors::black, false),
      lblsl4("lblsl4", {4920, 390, 540, 210}, "--:--", readOut, colors::black, false),
      Label6("Label6", {3285, 885, 2175, 240}, "Time Remaining:   --:--", readOut, colors::darkRed, false),
      Label5("Label5", {3495, 645, 1245, 240}, "Elapsed Time:", readOut, colors::black, true),
      Label4("Label4", {4095, 405, 645, 240}, "Length:", readOut, colors::black, true),
      Label3("Label3", {375, 390, 2445, 240}, "CD Length:   --:--", readOut, colors::black, false),
      Label2("Label2", {3180, 165, 2250, 240}, "Current Selection:   --", readOut, colors::black, false),
      services_(services),
      device_(services.mci)
{
    cmd_rand.setBackColorAtCreation(colors::teal);
    // The whole bar starts hidden; SetTrackDisplay later shows as many cells as the disc has
    // tracks, 30 at most.
    for (int i = 0; i < trackCells; ++i) {
        Picture1[i].setVisible(false);
        lbl1[i].setVisible(false);
    }
    for (Label* hidden : {&lbl_cue, &lbl_rep, &lbl_rand, &lbl_shuf}) hidden->setVisible(false);
    connectEvents();
}

// Each handler captures this window's address, which is sound because Form1 can be neither copied
// nor moved.
void Form1::connectEvents()
{
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command5.onClick = [this] { Command5_Click(); };
    Command11.onClick = [this] { Command11_Click(); };
    Command6.onClick = [this] { Command6_Click(); };
    Command7.onClick = [this] { Command7_Click(); };
    // Command8 and Command9 have separate handlers for press and release and none for a click, so
    // something can go on while the button is held.
    Command8.onMouseDown = [this] { Command8_MouseDown(); };
    Command8.onMouseUp = [this] { Command8_MouseUp(); };
    Command9.onMouseDown = [this] { Command9_MouseDown(); };
    Command9.onMouseUp = [this] { Command9_MouseUp(); };
    Command10.onClick = [this] { Command10_Click(); };
    Command4.onMouseDown = [this] { Command4_MouseDown(); };
    Command4.onClick = [this] { Command4_Click(); };
    Command3.onMouseDown = [this] { Command3_MouseDown(); };
    Command3.onClick = [this] { Command3_Click(); };
    cmd_prog.onClick = [this] { cmd_prog_Click(); };
    cmd_shuf.onClick = [this] { cmd_shuf_Click(); };
    cmd_rand.onClick = [this] { cmd_rand_Click(); };
    cmd_rep.onClick = [this] { cmd_rep_Click(); };
    // The index is captured by value, so each label keeps its own number; a reference to i would
    // dangle once the loop ends. The handler gets the index from 0: cell 4 stands for track 5.
    for (int i = 0; i < trackCells; ++i) lbl1[i].onClick = [this, i] { lbl1_Click(i); };
    Timer1.onTick = [this] { Timer1_Timer(); };
    Timer2.onTick = [this] { Timer2_Timer(); };
    Timer3.onTick = [this] { Timer3_Timer(); };
    ShuffleTimer.onTick = [this] { ShuffleTimer_Timer(); };
}

// The list is kept by hand, so a control added to the class must be added here too, at its place
// in creation order.
std::vector<Control*> Form1::controls()
{
    std::vector<Control*> all{&cmd_rep, &Timer3, &cmd_prog, &ShuffleTimer, &Timer2, &cmd_shuf, &cmd_rand};
    // All 30 boxes come before the first label; the pairs are not interleaved.
    for (auto& box : Picture1) all.push_back(&box);
    for (auto& label : lbl1) all.push_back(&label);
    // The list type is spelled out because the elements are pointers to different control classes,
    // from which no common type would be deduced.
    for (Control* control : std::initializer_list<Control*>{
             &Command10, &Timer1,   &Command2, &Command11, &Command1, &Command9, &Command8, &Command7,
             &Command6,  &Command5, &Command4, &Command3,  &lbl_rep,  &lbl_cue,  &lbl_prog, &lbl_shuf,
             &lbl_rand,  &Shape22,  &lbldoor,  &lblds,     &lblsr,    &lblsf,    &Label7,   &lblet5,
             &lblsl4,    &Label6,   &Label5,   &Label4,    &Label3,   &Label2})
        all.push_back(control);
    return all;
}

std::vector<Control*> Form1::tabOrder()
{
    std::vector<Control*> order{&Command3, &Command4, &Command5, &Command6,  &Command7,
                                &Command8, &Command9, &Command1, &Command11, &Command2};
    // Cell 18 comes after 21, and cells 0 and 5 are left out because they follow Command10 below.
    // With those two, each of the 30 cells appears exactly once. The numbers are cell indexes, not
    // tracks.
    const int cellOrder[] = {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                             16, 17, 19, 20, 21, 18, 22, 23, 24, 25, 26, 27, 28, 29};
    for (int cell : cellOrder) order.push_back(&Picture1[cell]);
    order.push_back(&Command10);
    order.push_back(&Picture1[5]);
    order.push_back(&Picture1[0]);
    for (Control* control : {&cmd_rand, &cmd_shuf, &cmd_prog, &cmd_rep}) order.push_back(control);
    return order;
}

} // namespace spindl
