/*
 * Wires the parts of a headless player together so that the window's commands pass through
 * recorder and script before the drive, and hands out the recorded commands.
 */
#include "tools/headless_player/HeadlessPlayer.h"

#include <stdexcept>
#include <utility>

namespace spindl {

namespace {

std::vector<TraySlot> oneDisc(const std::vector<std::string_view>& trackLengths)
{
    auto disc = tocOfLengths(trackLengths);
    // A slot without a disc would pass as an empty tray, so unreadable lengths throw here.
    if (!disc) throw std::invalid_argument("track lengths must read m:ss");
    return {std::move(disc)};
}

} // namespace

HeadlessPlayer::HeadlessPlayer(Setup setup)
    : drive(clock, std::move(setup.discs), setup.drive),
      scripted(drive, clock, setup.drive.latency),
      random(std::move(setup.randomValues)),
      form(Services{recorder, toolkit, random, clock})
{
    recorder.keepCalls(setup.keepLogs);
    toolkit.keepMessageBoxes(setup.keepLogs);
    toolkit.attach(form);
}

HeadlessPlayer::HeadlessPlayer(const std::vector<std::string_view>& trackLengths)
    : HeadlessPlayer(Setup{oneDisc(trackLengths)})
{
}

std::vector<std::string> HeadlessPlayer::takeCommands()
{
    // Taken before clear(), which empties the log.
    auto commands = recorder.commands();
    recorder.clear();
    return commands;
}

} // namespace spindl
