/*
 * Reads a command line against a table of commands and options, writes the help from the same
 * table and runs the chosen command. CalcMain drives it: ParseCalcArguments picks the command and
 * collects its options and positionals, then the globals' Apply functions and the command's
 * handler run on the result. The parsed arguments hold pointers into the program's table, so the
 * table must outlive them. Values stay as text, checked while parsing and converted when a lookup
 * such as CalcNumberOf asks for them. Standard output is checked last, so a failed write turns the
 * exit status into 1.
 */
#include "calc/arguments.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "calc/common.h"
#include "core/text_parts.h"

namespace {

constexpr size_t HelpWidth = 79;
const char* const ProgramName = "korvane-calc";

// The help's line for --help, which every subcommand takes.
const CalcOption HelpOption{"--help", CalcValueKind::Flag, nullptr, "show this text"};

bool IsHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

// An option's word: "-" alone is a positional (standard input).
bool IsOptionWord(const std::string& word) {
    // A negative number such as -5 also counts as an option's word here, so as a positional it
    // must follow "--". As an option's value it is accepted, because ReadWords does not apply this
    // test to values.
    return word.size() > 1 && word[0] == '-';
}

const CalcOption* Find(const std::vector<CalcOption>& options, const std::string& name) {
    for (const CalcOption& option : options) {
        if (name == option.Name) return &option;
    }
    return nullptr;
}

// The first occurrence wins when a repeatable option is given several times; CalcTextsOf collects
// them all.
const CalcArguments::Given* GivenOption(const CalcArguments& arguments, const std::string& option) {
    for (const CalcArguments::Given& given : arguments.Options) {
        if (option == given.Option->Name) return &given;
    }
    return nullptr;
}

// The Value text has two uses: the help shows it as it stands, and here it is split at "|" into
// the words the option accepts.
std::vector<std::string> Choices(const CalcOption& option) {
    return TextParts(option.Value ? option.Value : "", '|');
}

bool SameCaseBlind(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The index is the place in the option's Value list, and CalcChoiceOf hands it to the callers, so
// reordering that list changes what they receive. -1 means no match.
int ChoiceIndex(const CalcOption& option, const std::string& value) {
    const std::vector<std::string> choices = Choices(option);
    for (size_t i = 0; i < choices.size(); ++i) {
        if (SameCaseBlind(choices[i], value)) return static_cast<int>(i);
    }
    return -1;
}

// "A or B", "A, B or C".
std::string ChoiceList(const CalcOption& option) {
    const std::vector<std::string> choices = Choices(option);
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}

// A word in the place of a subcommand that names no file is taken for a
// mistyped subcommand when the line does not read as a design file's.
bool LooksLikeSubcommand(const std::string& word) {
    // A name with a dot, a slash or a capital is read as a file's: "swep" passes the test below,
    // "yagi.kvn" does not.
    if (word.empty() || access(word.c_str(), F_OK) == 0) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The option as the help shows it: "--from F1".
std::string Shown(const CalcOption& option) {
    std::string text = option.Name;
    if (option.Kind != CalcValueKind::Flag && option.Value) text += std::string(" ") + option.Value;
    return text;
}

// The words after line, wrapped at the help's width with indent blanks before
// every further line.
std::string Wrapped(std::string line, size_t indent, const std::vector<std::string>& words) {
    std::string text;
    bool first = true;
    for (const std::string& word : words) {
        // The first word stays on the lead's line even if it is too long, so a lead is never left
        // standing alone.
        if (!first && line.size() + 1 + word.size() > HelpWidth) {
            text += line + "\n";
            // One blank fewer than indent, because the next word brings its own blank. The indent
            // must be at least 1, or the unsigned subtraction wraps round.
            line = std::string(indent - 1, ' ');
        }
        line += " " + word;
        first = false;
    }
    return text + line + "\n";
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = text.find(' ', start);
        // For the last word end is npos; substr then stops at the end of the text, and the next
        // search from npos ends the loop.
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// "korvane-calc NAME" and the options and positionals, wrapped under the
// first word after the name.
std::string Synopsis(const std::string& lead, const CalcCommand& command) {
    std::string line = lead + ProgramName;
    if (*command.Name) line += std::string(" ") + command.Name;
    std::vector<std::string> words;
    for (const CalcOption& option : command.Options) {
        // An option and its value go in as one word, so wrapping cannot part "[--from F1]".
        // Brackets mark what may be left out.
        std::string shown = option.Required ? Shown(option) : "[" + Shown(option) + "]";
        if (option.Repeatable) shown += "...";
        words.push_back(shown);
    }
    for (const CalcPositional& positional : command.Positionals) words.push_back(positional.Name);
    return Wrapped(line, line.size() + 1, words);
}

// Two columns: the options as shown (width wide), and their help.
std::string OptionLines(const std::vector<const CalcOption*>& options, size_t width) {
    std::string text;
    for (const CalcOption* option : options) {
        std::string left = "  " + Shown(*option);
        // Two blanks before, the column, and one blank after; Wrapped adds another, so the help
        // starts at width + 4. Width must cover the longest option shown, since resize would cut a
        // longer one.
        left.resize(width + 3, ' ');
        text += Wrapped(left, width + 4, Words(option->Help ? option->Help : ""));
    }
    return text;
}

// The pointers refer to the elements of the vector passed in, which must stay in place while they
// are used.
std::vector<const CalcOption*> Pointers(const std::vector<CalcOption>& options) {
    std::vector<const CalcOption*> pointers;
    for (const CalcOption& option : options) pointers.push_back(&option);
    return pointers;
}

std::vector<const CalcOption*> Globals(const CalcProgram& program) {
    std::vector<const CalcOption*> globals = Pointers(program.Globals);
    globals.push_back(&HelpOption);
    return globals;
}

// The width of the first column for the options of a command and the globals.
size_t ShownWidth(const CalcProgram& program, const CalcCommand& command) {
    // The globals are measured too, so that both tables of one help text start their second column
    // at the same place.
    size_t width = 0;
    for (const CalcOption* option : Globals(program))
        width = std::max(width, Shown(*option).size());
    for (const CalcOption& option : command.Options) width = std::max(width, Shown(option).size());
    return width;
}

std::string GlobalLines(const CalcProgram& program, size_t width) {
    return "Options of every subcommand:\n" + OptionLines(Globals(program), width);
}

// Reads the words against the command's row; false with reason and the
// place of the word that does not fit (words.size() for what is missing).
bool ReadWords(const CalcProgram& program, const std::vector<std::string>& words,
               CalcArguments& arguments, std::string& reason, size_t& failed) {
    // The caller must have set arguments.Command already.
    const CalcCommand& command = *arguments.Command;
    bool optionsEnded = false;
    // Stays at this value for a missing positional or option; the errors inside the loop set the
    // place of the word instead.
    failed = words.size();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOptionWord(word)) {
            if (arguments.Positionals.size() == command.Positionals.size()) {
                reason = "unexpected argument " + word;
                failed = i;
                return false;
            }
            arguments.Positionals.push_back(word);
            continue;
        }
        // The command's own options are searched first, so one of them hides a global of the same
        // name.
        const CalcOption* option = Find(command.Options, word);
        if (!option) option = Find(program.Globals, word);
        if (!option) {
            reason = "unknown option " + word;
            failed = i;
            return false;
        }
        if (!option->Repeatable && CalcHas(arguments, word)) {
            reason = word + " given twice";
            failed = i;
            return false;
        }
        std::string value;
        if (option->Kind != CalcValueKind::Flag) {
            // A following word that starts with "--" is not taken as the value, so "--from --to"
            // reports that --from needs one, while "--from -5" goes through.
            if (i + 1 >= words.size() || words[i + 1].empty() || words[i + 1].rfind("--", 0) == 0) {
                reason = word + " needs a value";
                failed = i;
                return false;
            }
            // Stepping i past the value keeps the loop from reading it again as a positional. From
            // here on failed points at the value, not at the option.
            value = words[++i];
            double number = 0;
            if (option->Kind == CalcValueKind::Number && !CalcNumber(value, number)) {
                reason = word + ": not a number: " + value;
                failed = i;
                return false;
            }
            if (option->Kind == CalcValueKind::Choice && ChoiceIndex(*option, value) < 0) {
                reason = word + " is " + ChoiceList(*option) + ", not " + value;
                failed = i;
                return false;
            }
        }
        arguments.Options.push_back({option, value});
    }
    if (arguments.Positionals.size() < command.Positionals.size()) {
        // The count of positionals read is also the index of the first one missing, whose own
        // message is used.
        reason = command.Positionals[arguments.Positionals.size()].Missing;
        return false;
    }
    for (const CalcOption& option : command.Options) {
        if (option.Required && !CalcHas(arguments, option.Name)) {
            reason = std::string(option.Name) + " is needed";
            return false;
        }
    }
    return true;
}

}  // namespace

// Needs argc of at least 1 and a table with at least one command. arguments.Command is set even
// when the result is false, and CalcMain relies on that for its message.
bool ParseCalcArguments(const CalcProgram& program, int argc, const char* const* argv,
                        CalcArguments& arguments, std::string& reason) {
    arguments = CalcArguments();
    std::vector<std::string> words(argv + 1, argv + argc);
    // The subcommand's word comes first, after any global options.
    size_t at = 0;
    // Only finds the place of the subcommand; the words skipped stay in the list for ReadWords to
    // check. A global lacking its value at the end of the line moves at beyond the last word,
    // hence the range test in the loop over the commands.
    while (at < words.size()) {
        const CalcOption* global = Find(program.Globals, words[at]);
        if (global) {
            at += global->Kind == CalcValueKind::Flag ? 1 : 2;
        } else if (IsHelp(words[at])) {
            ++at;
        } else {
            break;
        }
    }
    // The first command is the default when no subcommand's name matches.
    arguments.Command = &program.Commands.front();
    for (const CalcCommand& command : program.Commands) {
        if (at < words.size() && *command.Name && words[at] == command.Name) {
            arguments.Command = &command;
            // Taken out so that ReadWords does not count the name as a positional.
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
    }
    // Help is looked for before anything is checked, so it works on a line with other mistakes.
    // After "--" the same words are plain positionals.
    for (const std::string& word : words) {
        if (word == "--") break;
        if (IsHelp(word)) {
            arguments.Help = true;
            return true;
        }
    }
    size_t failed = 0;
    if (ReadWords(program, words, arguments, reason, failed)) return true;
    // The message is replaced only if a word after the supposed subcommand did not fit. For "swep
    // --from 140", with a first command that takes a positional but has no --from, at is 0 and
    // failed is 1, so swep is named instead of --from. When something is merely missing, failed
    // equals words.size() and the first reason stands.
    if (arguments.Command == &program.Commands.front() && at < failed && failed < words.size() &&
        !IsOptionWord(words[at]) && LooksLikeSubcommand(words[at])) {
        reason = "unknown subcommand " + words[at];
    }
    return false;
}

bool CalcHas(const CalcArguments& arguments, const std::string& option) {
    return GivenOption(arguments, option) != nullptr;
}

// A flag that was given yields its empty value, not otherwise; CalcHas is the test for flags.
std::string CalcTextOf(const CalcArguments& arguments, const std::string& option,
                       const std::string& otherwise) {
    const CalcArguments::Given* given = GivenOption(arguments, option);
    return given ? given->Value : otherwise;
}

std::vector<std::string> CalcTextsOf(const CalcArguments& arguments, const std::string& option) {
    std::vector<std::string> values;
    for (const CalcArguments::Given& given : arguments.Options) {
        if (option == given.Option->Name) values.push_back(given.Value);
    }
    return values;
}

double CalcNumberOf(const CalcArguments& arguments, const std::string& option, double otherwise) {
    const CalcArguments::Given* given = GivenOption(arguments, option);
    double value = otherwise;
    // Setting value back makes the result independent of what a failed conversion leaves in it.
    if (given && !CalcNumber(given->Value, value)) value = otherwise;
    return value;
}

int CalcChoiceOf(const CalcArguments& arguments, const std::string& option, int otherwise) {
    const CalcArguments::Given* given = GivenOption(arguments, option);
    if (!given) return otherwise;
    const int index = ChoiceIndex(*given->Option, given->Value);
    return index < 0 ? otherwise : index;
}

// A null command or the first one gives the help of the whole program; another command gives its
// own usage, options and the globals. The descriptions are joined on directly, so they must bring
// their own line ends.
std::string CalcHelp(const CalcProgram& program, const CalcCommand* command) {
    const CalcCommand& first = program.Commands.front();
    if (command && command != &first) {
        const size_t width = ShownWidth(program, *command);
        std::string text = Synopsis("Usage: ", *command) + command->Description;
        if (!command->Options.empty()) {
            text += "Options:\n" + OptionLines(Pointers(command->Options), width);
        }
        return text + GlobalLines(program, width);
    }
    const size_t width = ShownWidth(program, first);
    std::string text;
    for (const CalcCommand& each : program.Commands) {
        // Seven blanks, the length of "Usage: ", line up the program names.
        text += Synopsis(&each == &first ? "Usage: " : "       ", each);
    }
    text += first.Description + OptionLines(Pointers(first.Options), width);
    text += "Subcommands (korvane-calc SUBCOMMAND --help tells more):\n";
    size_t nameWidth = 0;
    for (const CalcCommand& each : program.Commands) {
        nameWidth = std::max(nameWidth, std::string(each.Name).size());
    }
    for (const CalcCommand& each : program.Commands) {
        // The nameless command has its usage line above but no word to list here.
        if (!*each.Name) continue;
        std::string name = "  " + std::string(each.Name);
        name.resize(nameWidth + 3, ' ');
        text += Wrapped(name, nameWidth + 4, Words(each.Summary));
    }
    return text + GlobalLines(program, width) + program.Trailer;
}

// Returns 1 so that the caller can use the result as the exit status.
int CalcMisuse(const std::string& command, const std::string& reason) {
    const std::string name =
        command.empty() ? std::string(ProgramName) : ProgramName + (" " + command);
    std::fprintf(stderr, "%s: %s%s (see %s --help)\n", ProgramName,
                 command.empty() ? "" : (command + ": ").c_str(), reason.c_str(), name.c_str());
    return 1;
}

namespace {
// Remembers a failure so that later calls return false without reporting it again.
bool OutputFailed = false;
}  // namespace

bool CalcOutputWritten() {
    if (OutputFailed) return false;
    // The flush brings out errors of text still buffered; ferror catches an earlier write that
    // failed even if this flush succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    OutputFailed = true;
    CalcFail("standard output", "CANNOT BE WRITTEN");
    return false;
}

int CalcMain(const CalcProgram& program, int argc, const char* const* argv) {
    CalcArguments arguments;
    std::string reason;
    int status = 0;
    if (!ParseCalcArguments(program, argc, argv, arguments, reason)) {
        status = CalcMisuse(arguments.Command->Name, reason);
    } else if (arguments.Help) {
        std::fputs(CalcHelp(program, arguments.Command).c_str(), stdout);
    } else {
        // Every global with an Apply function has it called, given on the line or not, and before
        // the handler, which can rely on its effect.
        for (const CalcOption& global : program.Globals) {
            if (global.Apply) global.Apply(arguments);
        }
        status = arguments.Command->Handler(arguments);
    }
    bool written = CalcOutputWritten();
    // Closing can still report a write error that the flush did not. The close comes first in the
    // condition so that it always happens, and written prevents a second message. Nothing can be
    // printed to standard output afterwards.
    if (std::fclose(stdout) != 0 && written) {
        CalcFail("standard output", "CANNOT BE WRITTEN");
        written = false;
    }
    return written ? status : 1;
}
