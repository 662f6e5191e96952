#include "tools/scenario/Scenario.h"

#include "bindings/headless/HeadlessPlayer.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace spindl {

namespace {

const char* flag(bool value)
{
    return value ? "1" : "0";
}

std::string hexColor(const Rgb& color)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
    return text;
}

std::string listText(const PlayerState::TrackList& list)
{
    std::string text;
    for (auto entry : list) {
        if (!text.empty()) text += ' ';
        text += std::to_string(entry);
    }
    return text;
}

// Splits a scenario line into words; a word in double quotes may hold blanks
// and the escapes that quoted() writes.
class LineReader {
public:
    LineReader(std::string_view line, int number) : line_(line), number_(number) {}

    bool atEnd()
    {
        skipBlanks();
        return at_ >= line_.size();
    }

    std::string word()
    {
        skipBlanks();
        const std::size_t start = at_;
        while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t') ++at_;
        if (start == at_) fail("a word is missing");
        return std::string(line_.substr(start, at_ - start));
    }

    std::string quotedText()
    {
        skipBlanks();
        if (at_ >= line_.size() || line_[at_] != '"') fail("a text in double quotes is missing");
        ++at_;
        std::string text;
        while (true) {
            if (at_ >= line_.size()) fail("a text in double quotes is not closed");
            const char c = line_[at_++];
            if (c == '"') return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_ >= line_.size()) fail("a text ends in a lone backslash");
            const char escape = line_[at_++];
            switch (escape) {
            case 'r': text += '\r'; break;
            case 'n': text += '\n'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'x': {
                unsigned value = 0;
                const auto digits = line_.substr(at_, 2);
                const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
                if (error != std::errc() || end != digits.data() + 2) fail("\\x needs two hex digits");
                at_ += 2;
                text += static_cast<char>(value);
                break;
            }
            default: fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    long number()
    {
        const std::string text = word();
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 0)
            fail("'" + text + "' is not a whole number of 0 or more");
        return value;
    }

    std::string_view rest()
    {
        skipBlanks();
        return line_.substr(at_);
    }

    void expectEnd()
    {
        if (!atEnd()) fail("unexpected '" + std::string(rest()) + "'");
    }

    [[noreturn]] void fail(const std::string& why) const { throw ScenarioError(number_, why); }

private:
    void skipBlanks()
    {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    }

    std::string_view line_;
    std::size_t at_ = 0;
    int number_;
};

class ScenarioRun {
public:
    explicit ScenarioRun(std::ostream& out) : out_(out) {}

    void perform(std::string_view line, int number)
    {
        LineReader reader(line, number);
        if (reader.atEnd() || reader.rest().front() == '#') return;
        const std::string verb = reader.word();

        if (verb == "disc") {
            if (player_) reader.fail("'disc' must come before the player starts");
            std::vector<std::string> lengths;
            while (!reader.atEnd()) lengths.push_back(reader.word());
            std::vector<std::string_view> views(lengths.begin(), lengths.end());
            disc_ = Disc::fromLengths(views);
            if (!disc_) reader.fail("a disc needs track lengths written m:ss");
            return;
        }
        if (verb == "start") {
            reader.expectEnd();
            if (started_) reader.fail("the player has started already");
            started_ = true;
            player().start();
            return;
        }
        if (verb == "click" || verb == "keyclick" || verb == "press" || verb == "release") {
            Control& control = controlNamed(reader);
            reader.expectEnd();
            HeadlessToolkit& toolkit = player().toolkit;
            if (verb == "click") toolkit.click(control);
            else if (verb == "keyclick") toolkit.keyClick(control);
            else if (verb == "press") toolkit.press(control);
            else toolkit.release(control);
            return;
        }
        if (verb == "advance") {
            const long ms = reader.number();
            reader.expectEnd();
            player().toolkit.advance(Milliseconds(ms));
            return;
        }
        if (verb == "at") {
            const long ms = reader.number();
            std::string action(reader.rest());
            if (action.empty()) reader.fail("'at' needs an action");
            player().toolkit.at(Milliseconds(ms), [this, action, number] { perform(action, number); });
            return;
        }
        if (verb == "fail") {
            std::string prefix = reader.quotedText();
            std::optional<int> count;
            if (!reader.atEnd()) count = static_cast<int>(reader.number());
            reader.expectEnd();
            player().scripted.fail(std::move(prefix), count);
            return;
        }
        if (verb == "reply") {
            std::string command = reader.quotedText();
            std::string reply = reader.quotedText();
            reader.expectEnd();
            player().scripted.reply(std::move(command), std::move(reply));
            return;
        }
        if (verb == "dump") {
            reader.expectEnd();
            dump();
            return;
        }
        reader.fail("unknown action '" + verb + "'");
    }

private:
    HeadlessPlayer& player()
    {
        if (!player_) {
            HeadlessPlayer::Setup setup;
            if (disc_) setup.discs = {*disc_};
            player_ = std::make_unique<HeadlessPlayer>(std::move(setup));
            player_->recorder.onCall = [this](const RecordingMci::Call& call) {
                out_ << "mci " << (call.replyWanted ? "reply" : "noreply") << ' ' << quoted(call.command) << " -> "
                     << call.result << ' ' << quoted(call.reply) << '\n';
            };
            player_->toolkit.onMessageBox = [this](const HeadlessToolkit::MessageBoxShown& box) {
                out_ << "box " << quoted(box.title) << ' ' << quoted(box.text) << '\n';
            };
        }
        return *player_;
    }

    Control& controlNamed(LineReader& reader)
    {
        const std::string name = reader.word();
        Control* control = player().toolkit.find(name);
        if (control == nullptr) reader.fail("no control named '" + name + "'");
        return *control;
    }

    void dump()
    {
        Form1& form = player().form;
        for (Control* control : form.controls()) out_ << describe(*control) << '\n';
        out_ << "MuteFlag=" << flag(form.MuteFlag) << '\n'
             << "RandomFlag=" << flag(form.RandomFlag) << '\n'
             << "ShuffleFlag=" << flag(form.ShuffleFlag) << '\n'
             << "ShuffleCount=" << flag(form.ShuffleCount) << '\n'
             << "ShufflePos=" << form.ShufflePos << '\n'
             << "ShuffleList=" << listText(form.ShuffleList) << '\n'
             << "ProgramFlag=" << flag(form.ProgramFlag) << '\n'
             << "ProgramList=" << listText(form.ProgramList) << '\n'
             << "ProgramPos=" << form.ProgramPos << '\n'
             << "RepeatStart=" << quoted(form.RepeatStart) << '\n'
             << "RepeatEnd=" << quoted(form.RepeatEnd) << '\n'
             << "end\n";
    }

    std::ostream& out_;
    std::optional<Disc> disc_;
    std::unique_ptr<HeadlessPlayer> player_;
    bool started_ = false;
};

} // namespace

std::string describe(const Control& control)
{
    std::string line = control.name();
    if (auto* button = dynamic_cast<const CommandButton*>(&control)) {
        line += " caption=" + quoted(button->caption()) + " visible=" + flag(button->visible()) +
                " enabled=" + flag(button->enabled());
    } else if (auto* label = dynamic_cast<const Label*>(&control)) {
        line += " caption=" + quoted(label->caption()) + " visible=" + flag(label->visible()) +
                " color=" + hexColor(label->foreColor());
    } else if (auto* timer = dynamic_cast<const Timer*>(&control)) {
        line += std::string(" enabled=") + flag(timer->enabled());
    } else {
        line += std::string(" visible=") + flag(control.visible());
    }
    return line;
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void runScenario(std::istream& scenario, std::ostream& transcript)
{
    ScenarioRun run(transcript);
    std::string line;
    for (int number = 1; std::getline(scenario, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run.perform(line, number);
    }
}

std::string runScenario(std::string_view scenario)
{
    std::istringstream in{std::string(scenario)};
    std::ostringstream out;
    runScenario(in, out);
    return out.str();
}

} // namespace spindl
