/*
 * Reads scenario text into a list of actions, then performs them in order on one headless player.
 * LineReader cuts a line into words, the verb table gives the operands and the handler, and
 * Impl::read joins them into an Action. All reading happens in the constructor: `disc` lines
 * choose the tray, the first other action builds the player, and control names are looked up on
 * it. run() passes the stored actions to their handlers, while callbacks on the player write
 * device calls and boxes to the transcript. quotedText() undoes quoted(), so a text can be copied
 * from a transcript into a scenario.
 */
#include "tools/scenario/Scenario.h"

#include "tools/headless_player/HeadlessPlayer.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace spindl {

namespace {

// Returns a C string, so it can be streamed or added to a std::string, but not added directly to a
// string literal; describe() wraps some literals in std::string for that reason.
const char* flag(bool value)
{
    return value ? "1" : "0";
}

std::string hexColor(const Rgb& color)
{
    // The hash sign, six digits and the closing NUL fill the eight bytes exactly: red 255, green
    // 0, blue 0 gives #FF0000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
    return text;
}

std::string listText(const PlayerState::TrackList& list)
{
    // An empty list gives an empty text; entries 3, 12 and 7 give "3 12 7", with no blank at
    // either end.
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
    // Keeps only a view, so the line must outlive the reader and whatever rest() returns. word()
    // and quotedText() return copies, which an Action may keep after the line buffer is reused.
    LineReader(std::string_view line, int number) : line_(line), number_(number) {}

    // Moves past blanks before it looks, so trailing blanks do not count as another word.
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

    // Leaves the position just after the closing quote, so two texts in a row need no blank
    // between them. A quote preceded by a backslash is taken as text and does not close it.
    std::string quotedText()
    {
        skipBlanks();
        if (at_ >= line_.size() || line_[at_] != '"') fail("a text in double quotes is missing");
        ++at_;
        std::string text;
        while (true) {
            // Checked before each character, because a scenario text cannot continue on the next
            // line.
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
                // At most two characters are offered to the parser and both must be consumed: \x41
                // gives "A", while \x4 followed by the closing quote stops after one digit and is
                // refused.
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

    // A whole number of 0 or more, at most `limit`; `tooLarge` says why a
    // larger one cannot be.
    long long wholeNumber(long long limit, std::string_view tooLarge)
    {
        const std::string text = word();
        unsigned long long value = 0;
        // Parsing as unsigned makes a leading minus sign an error instead of a negative value.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Stray characters are tested before size, so each mistake gets its own message. "12x"
        // stops at the x and is no number; twenty nines use up the whole word but overflow, and so
        // count as too large. `limit` must not be negative, since it is compared as unsigned.
        if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
            fail("'" + text + "' is not a whole number of 0 or more");
        if (error == std::errc::result_out_of_range || value > static_cast<unsigned long long>(limit))
            fail(text + " " + std::string(tooLarge));
        return static_cast<long long>(value);
    }

    // The unread part of the line from its next word on, without consuming it; `at` gives this to
    // a second reader.
    std::string_view rest()
    {
        skipBlanks();
        return line_.substr(at_);
    }

    void expectEnd()
    {
        if (!atEnd()) fail("unexpected '" + std::string(rest()) + "'");
    }

    // What the line's verb takes, for the messages ("click NAME").
    void setUsage(std::string usage) { usage_ = std::move(usage); }

    int lineNumber() const { return number_; }

    // Adds the verb's usage once setUsage() has been called; before that, as for an unknown verb,
    // the reason stands alone.
    [[noreturn]] void fail(const std::string& why) const
    {
        throw ScenarioError(number_, usage_.empty() ? why : why + " (" + usage_ + ")");
    }

private:
    void skipBlanks()
    {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    }

    std::string_view line_;
    std::size_t at_ = 0;
    int number_;
    std::string usage_;
};

// What a verb takes after its name, as the table of actions in docs/TESTING.md writes it.
enum class Takes { trackLengths, nothing, control, time, timeAndAction, textAndCount, textAndReply };

// An empty result means the verb takes no operands, and read() then shows the bare verb as its
// usage.
std::string_view wordsTaken(Takes takes)
{
    switch (takes) {
    case Takes::trackLengths: return "mm:ss mm:ss ...";
    case Takes::nothing: return "";
    case Takes::control: return "NAME";
    case Takes::time: return "MS";
    case Takes::timeAndAction: return "MS ACTION";
    case Takes::textAndCount: return "\"TEXT\" [N]";
    case Takes::textAndReply: return "\"TEXT\" \"REPLY\" [N]";
    }
    return "";
}

// Why a time cannot be: it lies past what the simulated clock holds.
std::string pastLatest()
{
    // Worded to follow an amount: readTime() and checkReachable() put a time and "ms" in front of
    // it.
    return "lies past " + std::to_string(SimulatedClock::latest.count()) +
           " ms, the latest time the simulated clock holds";
}

} // namespace

class ScenarioRunner::Impl {
public:
    Impl(std::istream& scenario, std::ostream* out, ScenarioObserver* observer) : out_(out), observer_(observer)
    {
        std::string line;
        for (int number = 1; std::getline(scenario, line); ++number) {
            // Accepts files with CRLF line ends. LineReader does not treat a carriage return as a
            // blank, so it would otherwise stick to the last word.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            LineReader reader(line, number);
            // atEnd() has to come first: it skips the indentation and guarantees that rest() has a
            // first character. Only a # that begins the line marks a comment.
            if (reader.atEnd() || reader.rest().front() == '#') continue;
            Action action = read(reader);
            if (action.entry->when == When::reading)
                (this->*action.entry->handler)(action);
            else
                actions_.push_back(std::move(action));
        }
        // A scenario that is empty or holds only `disc` lines still gets its player, so player()
        // has one to return after construction.
        ensurePlayer();
    }

    void run()
    {
        if (ran_) return;
        // Set before the loop, so a run that ended in an exception is not started again by a
        // second call.
        ran_ = true;
        for (const Action& action : actions_) perform(action, false);
    }

    const HeadlessPlayer& player() const { return *player_; }

private:
    struct Action;
    using Handler = void (Impl::*)(const Action&);
    // Whether a verb acts as its line is read (it sets up the player) or
    // when the scenario runs.
    enum class When { reading, running };

    // One verb of the table of actions.
    struct Verb {
        std::string_view name;
        Handler handler;
        Takes takes;
        When when;
    };
    // The array's size is unknown until its definition below the class, and a range-for needs it;
    // verbNamed() is therefore defined after the table.
    static const Verb verbs[];

    // A line as read: its verb and the words it takes.
    struct Action : ScenarioAction {
        // Points into the static verb table, so it stays valid when the action is moved.
        const Verb* entry = nullptr;
        std::vector<std::string> trackLengths;
        std::string text;
        std::string reply;
        std::optional<int> count;
        // Held on the heap so that its address survives moving the outer action into actions_ and
        // the growth of that vector; `queued` and the callback made by at() both rely on that
        // address.
        std::unique_ptr<Action> queuedAction; // the action of `at`; `queued` points to it
    };

    static const Verb* verbNamed(std::string_view name);

    // Reads one action and, for `at`, calls itself on the remaining words, so `at 100 at 50 click
    // Command1` becomes three linked actions. The rules on order and on a single start apply to
    // queued actions too.
    Action read(LineReader& reader)
    {
        const std::string name = reader.word();
        const Verb* verb = verbNamed(name);
        if (verb == nullptr) reader.fail("unknown action '" + name + "'");
        const std::string_view takes = wordsTaken(verb->takes);
        reader.setUsage(takes.empty() ? name : name + " " + std::string(takes));

        const int number = reader.lineNumber();
        // An existing player means that an action other than `disc` has been read, and the drive
        // has already been given its discs. This also refuses `at 100 disc 4:12`, because reading
        // `at` builds the player first.
        if (verb->when == When::reading && player_)
            throw ScenarioError(number, "'" + name + "' must come before every other action");
        if (verb->handler == &Impl::start && startRead_) throw ScenarioError(number, "the player starts once only");
        if (verb->handler == &Impl::start) startRead_ = true;
        // Done while reading, before the operands, so that controlNamed() can check names and a
        // later `disc` is refused.
        if (verb->when == When::running) ensurePlayer();

        Action action;
        action.entry = verb;
        action.verb = verb->name;
        action.line = number;
        switch (verb->takes) {
        case Takes::trackLengths:
            while (!reader.atEnd()) action.trackLengths.push_back(reader.word());
            break;
        case Takes::nothing: break;
        case Takes::control: action.control = &controlNamed(reader); break;
        case Takes::time: action.time = readTime(reader); break;
        case Takes::timeAndAction: {
            action.time = readTime(reader);
            // The inner reader gets the same line number, so errors in the queued action name the
            // line they stand on.
            LineReader queued(reader.rest(), number);
            if (queued.atEnd()) reader.fail("'at' needs an action");
            action.queuedAction = std::make_unique<Action>(read(queued));
            action.queued = action.queuedAction.get();
            // Returns without expectEnd(): this reader still stands before the queued action,
            // whose own read() has already checked the end of the line.
            return action;
        }
        case Takes::textAndCount:
            action.text = reader.quotedText();
            action.count = optionalCount(reader);
            break;
        case Takes::textAndReply:
            action.text = reader.quotedText();
            action.reply = reader.quotedText();
            action.count = optionalCount(reader);
            break;
        }
        reader.expectEnd();
        return action;
    }

    static std::optional<int> optionalCount(LineReader& reader)
    {
        if (reader.atEnd()) return std::nullopt;
        // The limit keeps the cast to int exact: 2147483647 is accepted and 2147483648 refused.
        return static_cast<int>(reader.wholeNumber(std::numeric_limits<int>::max(), "is more than a count holds"));
    }

    static Milliseconds readTime(LineReader& reader)
    {
        // Refuses only times that no clock reading could allow; checkReachable() tests the rest
        // against the current time when the action runs.
        return Milliseconds(reader.wholeNumber(SimulatedClock::latest.count(), "ms " + pastLatest()));
    }

    // The pointer stored from this refers to a control of player_, so the actions are usable only
    // with that player.
    Control& controlNamed(LineReader& reader)
    {
        const std::string name = reader.word();
        Control* control = ensurePlayer().toolkit.find(name);
        if (control == nullptr) reader.fail("no control named '" + name + "'");
        return *control;
    }

    // Runs both scenario lines and queued actions. When a queued action fires inside the handler
    // of another, the observer's calls nest: the inner pair comes between the outer start and end.
    // If the handler throws, actionEnded() is not called.
    void perform(const Action& action, bool queued)
    {
        if (observer_) observer_->actionStarts(action, queued);
        (this->*action.entry->handler)(action);
        if (observer_) observer_->actionEnded(action, queued);
    }

    // --- the handlers ---------------------------------------------------------

    void chooseDisc(const Action& action)
    {
        // No lengths: an empty tray.
        if (action.trackLengths.empty()) {
            // An engaged tray_ holding an empty slot, which is not the same as an unset tray_: the
            // first means no disc, the second leaves the built-in discs in place.
            tray_ = TraySlot{};
            return;
        }
        // Views of the action's own strings, used only during this call.
        const std::vector<std::string_view> lengths(action.trackLengths.begin(), action.trackLengths.end());
        tray_ = tocOfLengths(lengths);
        // Tests the slot inside the optional, which is empty when the lengths could not be turned
        // into a disc.
        if (!*tray_) throw ScenarioError(action.line, "a disc needs track lengths written m:ss");
    }

    // This and the handlers below use player_ and action.control unchecked; read() has built the
    // player and found the control before such an action is stored.
    void start(const Action&) { player_->start(); }
    void click(const Action& action) { player_->toolkit.click(*action.control); }
    void keyClick(const Action& action) { player_->toolkit.keyClick(*action.control); }
    void press(const Action& action) { player_->toolkit.press(*action.control); }
    void release(const Action& action) { player_->toolkit.release(*action.control); }

    void advance(const Action& action)
    {
        checkReachable(action);
        player_->toolkit.advance(action.time);
    }

    void at(const Action& action)
    {
        // The time counts from the moment this handler runs, not from the start of the scenario,
        // so an `at` inside an `at` adds its delay to the moment the outer one fires.
        checkReachable(action);
        const Action* queued = action.queuedAction.get();
        // The callback keeps a bare pointer to an action owned through actions_, which must not be
        // changed once reading is over.
        player_->toolkit.at(action.time, [this, queued] { perform(*queued, true); });
    }

    void fail(const Action& action) { player_->scripted.fail(action.text, action.count); }
    void reply(const Action& action) { player_->scripted.reply(action.text, action.reply, action.count); }

    void dump(const Action&)
    {
        // A run that has only an observer writes no dump.
        if (!out_) return;
        Form1& form = player_->form;
        for (Control* control : form.controls()) *out_ << describe(*control) << '\n';
        *out_ << "MuteFlag=" << flag(form.MuteFlag) << '\n'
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

    // The clock moves during the run (device calls cost time), so whether a
    // time from now can be reached is known only when its action runs.
    void checkReachable(const Action& action)
    {
        const Milliseconds now = player_->clock.now();
        // Subtracts from the latest time instead of adding to the current one, so the sum cannot
        // overflow. If the latest time were 1000 ms and the clock stood at 400, 600 would pass and
        // 601 would throw.
        if (action.time > SimulatedClock::latest - now)
            throw ScenarioError(action.line, std::to_string(now.count()) + " ms + " +
                                                 std::to_string(action.time.count()) + " ms " + pastLatest());
    }

    // The player, built at the first line that needs it (or at the end of
    // the scenario), so that a disc named before can go into its drive.
    HeadlessPlayer& ensurePlayer()
    {
        if (!player_) {
            HeadlessPlayer::Setup setup;
            // A `disc` line replaces the whole set of built-in discs with one slot; of several
            // such lines the last one counts.
            if (tray_) setup.discs = {*tray_};
            setup.keepLogs = false; // the transcript streams every call and box
            player_ = std::make_unique<HeadlessPlayer>(std::move(setup));
            if (out_) {
                // The callbacks copy the stream pointer, so the transcript stream must live as
                // long as calls can reach the player.
                player_->recorder.onCall = [out = out_](const RecordingMci::Call& call) {
                    *out << "mci " << (call.replyWanted ? "reply" : "noreply") << ' ' << quoted(call.command) << " -> "
                         << call.result << ' ' << quoted(call.reply) << '\n';
                };
                player_->toolkit.onMessageBox = [out = out_](const HeadlessToolkit::MessageBoxShown& box) {
                    *out << "box " << quoted(box.title) << ' ' << quoted(box.text) << '\n';
                };
            }
            // Happens while the runner is still being constructed. A later bad line makes the
            // constructor throw and destroys this player, so an observer must not go on using the
            // reference after that.
            if (observer_) observer_->playerBuilt(*player_);
        }
        return *player_;
    }

    // Null when the run has no transcript.
    std::ostream* out_;
    // Null when nobody watches the run.
    ScenarioObserver* observer_;
    std::optional<TraySlot> tray_; // what the scenario puts in the drive, if it says

    std::unique_ptr<HeadlessPlayer> player_;
    std::vector<Action> actions_;
    bool startRead_ = false;
    bool ran_ = false;
};

// The actions a scenario line can name, as the table in docs/TESTING.md lists them.
// clang-format off
const ScenarioRunner::Impl::Verb ScenarioRunner::Impl::verbs[] = {
    {"disc",     &Impl::chooseDisc, Takes::trackLengths,  When::reading},
    {"start",    &Impl::start,      Takes::nothing,       When::running},
    {"click",    &Impl::click,      Takes::control,       When::running},
    {"keyclick", &Impl::keyClick,   Takes::control,       When::running},
    {"press",    &Impl::press,      Takes::control,       When::running},
    {"release",  &Impl::release,    Takes::control,       When::running},
    {"advance",  &Impl::advance,    Takes::time,          When::running},
    {"at",       &Impl::at,         Takes::timeAndAction, When::running},
    {"fail",     &Impl::fail,       Takes::textAndCount,  When::running},
    {"reply",    &Impl::reply,      Takes::textAndReply,  When::running},
    {"dump",     &Impl::dump,       Takes::nothing,       When::running},
};
// clang-format on

const ScenarioRunner::Impl::Verb* ScenarioRunner::Impl::verbNamed(std::string_view name)
{
    // Names must match exactly, including case. The result points into the static table and is
    // null for an unknown name.
    for (const Verb& verb : verbs)
        if (verb.name == name) return &verb;
    return nullptr;
}

// The scenario stream is read to its end here and not needed afterwards; the transcript must
// outlive the runner.
ScenarioRunner::ScenarioRunner(std::istream& scenario, std::ostream& transcript)
    : impl_(std::make_unique<Impl>(scenario, &transcript, nullptr))
{
}

ScenarioRunner::ScenarioRunner(std::istream& scenario, ScenarioObserver& observer)
    : impl_(std::make_unique<Impl>(scenario, nullptr, &observer))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::run()
{
    impl_->run();
}

const HeadlessPlayer& ScenarioRunner::player() const
{
    return impl_->player();
}

std::string describe(const Control& control)
{
    // Overload resolution picks the lambda for the control's own type; a type without one falls
    // back to the Control lambda and shows only its visibility.
    return control.name() +
           visit(control, Overloaded{
                              [](const CommandButton& button) {
                                  return " caption=" + quoted(button.caption()) + " visible=" + flag(button.visible()) +
                                         " enabled=" + flag(button.enabled());
                              },
                              [](const Label& label) {
                                  return " caption=" + quoted(label.caption()) + " visible=" + flag(label.visible()) +
                                         " color=" + hexColor(label.foreColor());
                              },
                              [](const Timer& timer) { return std::string(" enabled=") + flag(timer.enabled()); },
                              [](const Control& other) { return std::string(" visible=") + flag(other.visible()); },
                          });
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; as
        // unsigned it compares correctly and becomes \xE9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Holds the backslash, the x, two digits and the closing NUL.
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
    // What was written before a ScenarioError stays in the transcript stream.
    ScenarioRunner(scenario, transcript).run();
}

std::string runScenario(std::string_view scenario)
{
    // The stream works on its own copy of the text. If the scenario fails, the exception leaves
    // this function and the partial transcript is lost.
    std::istringstream in{std::string(scenario)};
    std::ostringstream out;
    runScenario(in, out);
    return out.str();
}

} // namespace spindl
