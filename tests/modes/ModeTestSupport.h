#pragma once

#include "bindings/headless/HeadlessPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::modes_test {

using Commands = std::vector<std::string>;

// One command as the drive received it, with the simulated time it was sent.
struct Sent {
    Milliseconds at;
    std::string command;
    bool replyWanted;
    std::string reply;
    std::uint32_t result;
};

inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A player on one disc whose every command is logged with its time. The
// status refresh is switched off after start-up so that command sequences
// hold only what the play modes send (random mode switches it on again).
struct ModePlayer {
    explicit ModePlayer(const std::vector<std::string_view>& trackLengths, std::vector<double> randomValues = {0.5})
        : player(HeadlessPlayer::Setup{{Disc::fromLengths(trackLengths)}, {}, std::move(randomValues)})
    {
        init();
    }
    explicit ModePlayer(HeadlessPlayer::Setup setup) : player(std::move(setup)) { init(); }

    HeadlessPlayer player;
    Form1& form = player.form;
    HeadlessToolkit& toolkit = player.toolkit;
    std::vector<Sent> sent;

    void init()
    {
        player.recorder.onCall = [this](const RecordingMci::Call& call) {
            sent.push_back({player.clock.now(), call.command, call.replyWanted, call.reply, call.result});
        };
        player.start();
        form.Timer1.setEnabled(false);
        sent.clear();
    }

    Milliseconds now() const { return player.clock.now(); }

    // The commands sent since the last call, and forgets them.
    Commands take()
    {
        Commands commands;
        for (const Sent& s : sent) commands.push_back(s.command);
        sent.clear();
        return commands;
    }

    // The play commands among `log`.
    static std::vector<Sent> plays(const std::vector<Sent>& log)
    {
        std::vector<Sent> found;
        for (const Sent& s : log)
            if (startsWith(s.command, "play cdaudio")) found.push_back(s);
        return found;
    }
    static Commands texts(const std::vector<Sent>& log)
    {
        Commands commands;
        for (const Sent& s : log) commands.push_back(s.command);
        return commands;
    }

    // Lets time pass in steps until `done` holds; false when `limit` passes
    // first.
    bool advanceUntil(const std::function<bool()>& done, Milliseconds limit)
    {
        const Milliseconds end = now() + limit;
        while (!done()) {
            if (now() >= end) return false;
            toolkit.advance(Milliseconds(250));
        }
        return true;
    }

    // The drive's current track, asked past the log.
    int driveTrack()
    {
        char reply[64] = {};
        player.drive.mciSendString("status cdaudio current track", reply, sizeof reply, 0);
        return std::atoi(reply);
    }

    std::vector<int> redCells() const
    {
        std::vector<int> red;
        for (int cell = 0; cell < Form1::trackCells; ++cell)
            if (form.lbl1[cell].foreColor() == colors::red) red.push_back(cell);
        return red;
    }
};

// n tracks, each `length` long ("m:ss").
inline std::vector<std::string_view> sameLengths(int n, std::string_view length)
{
    return std::vector<std::string_view>(static_cast<std::size_t>(n), length);
}

// Releases `button` after `heldFor`, then presses it: a search held that long.
inline void holdSearch(ModePlayer& p, CommandButton& button, Milliseconds heldFor)
{
    p.toolkit.at(heldFor, [&p, &button] { p.toolkit.release(button); });
    p.toolkit.press(button);
}

} // namespace spindl::modes_test
