// korvane-calc's command line: the table a subcommand is described by, the one
// parser that reads every command line against it, the help texts made from
// it, and the running of the chosen handler with its output checked.
//
// A command line is
//   korvane-calc [GLOBAL OPTIONS] [SUBCOMMAND] WORDS...
// where WORDS are the subcommand's options (with their values) and its
// positional arguments in any order, and the global options are taken
// anywhere. A word that begins with "-" is an option, except "-" itself (a
// positional: standard input where a design file is read); after "--" every
// word is positional. A value is the next word; one that is empty or begins
// with "--" counts as missing. No option may be given twice, except one
// marked Repeatable (each value kept, in order).
#pragma once

#include <string>
#include <vector>

// What an option takes after its name.
enum class CalcValueKind {
    Flag,    // nothing
    Text,    // any word (a file name)
    Number,  // a finite number
    Choice,  // one of the words of Value ("polar|linear"), case-blind
};

struct CalcArguments;

struct CalcOption {
    const char* Name;  // "--from"
    CalcValueKind Kind;
    // The value's name in the help ("F1"); for a choice the choices.
    const char* Value;
    // What it does, for the help (which wraps it).
    const char* Help;
    // The subcommand cannot run without it.
    bool Required = false;
    // Global options only: puts the option's effect into State before the
    // handler runs (also when the option is not given).
    void (*Apply)(const CalcArguments& arguments) = nullptr;
    // May be given more than once (CalcTextsOf gives every value).
    bool Repeatable = false;
};

// A positional argument: its name in the help, and the message when it is
// missing.
struct CalcPositional {
    const char* Name;
    const char* Missing;
};

// A subcommand: a handler gets the parsed arguments (already checked against
// this row: every positional present, no other word, values of the right
// kind, required options given), writes to standard output and returns the
// exit status. Standard output is checked after it returns.
using CalcHandler = int (*)(const CalcArguments& arguments);

struct CalcCommand {
    const char* Name;     // "" for the command without a subcommand word
    const char* Summary;  // one line for the list of subcommands
    std::vector<CalcPositional> Positionals;
    std::vector<CalcOption> Options;
    // What the subcommand does, whole lines ending in "\n", for its help.
    const char* Description;
    CalcHandler Handler;
};

// The program: its subcommands (the first without a name), the options every
// subcommand takes, and the closing lines of the overall help.
struct CalcProgram {
    std::vector<CalcCommand> Commands;
    std::vector<CalcOption> Globals;
    const char* Trailer;
};

struct CalcArguments {
    const CalcCommand* Command = nullptr;
    std::vector<std::string> Positionals;
    // The options given, in the order given, with their values ("" for a flag).
    struct Given {
        const CalcOption* Option;
        std::string Value;
    };
    std::vector<Given> Options;
    bool Help = false;  // --help or -h was given
};

// Reads argv[1..argc-1] against the program. False with reason (the
// message, without the program's name) and, when the subcommand is known,
// arguments.Command set; true when the line is well formed or asks for help.
bool ParseCalcArguments(const CalcProgram& program, int argc, const char* const* argv,
                        CalcArguments& arguments, std::string& reason);

// Whether the option was given.
bool CalcHas(const CalcArguments& arguments, const std::string& option);
// The value given, or otherwise.
std::string CalcTextOf(const CalcArguments& arguments, const std::string& option,
                       const std::string& otherwise = "");
// Every value given of a Repeatable option, in the order given.
std::vector<std::string> CalcTextsOf(const CalcArguments& arguments, const std::string& option);
// The number given (a Number option), or otherwise.
double CalcNumberOf(const CalcArguments& arguments, const std::string& option, double otherwise);
// The index of the choice given (a Choice option) in its Value, or otherwise.
int CalcChoiceOf(const CalcArguments& arguments, const std::string& option, int otherwise);

// The help of a subcommand (nullptr or the first: the overall help), as
// --help prints it.
std::string CalcHelp(const CalcProgram& program, const CalcCommand* command);

// A misuse of a subcommand: "korvane-calc: SUB: REASON (see korvane-calc SUB
// --help)" on standard error; returns exit status 1.
int CalcMisuse(const std::string& command, const std::string& reason);

// False, after one message on standard error, when standard output could not
// be written so far (flushed now).
bool CalcOutputWritten();

// The whole program: parses, prints the help or runs the handler, then
// checks, flushes and closes standard output. Returns the exit status.
int CalcMain(const CalcProgram& program, int argc, const char* const* argv);
