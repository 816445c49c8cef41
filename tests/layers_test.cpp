// The layers of the source: every quoted include of a source folder names a
// file of its own folder or of a layer below it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, lowest first. Folders of one layer are siblings: neither may
// include the other.
const std::vector<std::vector<std::string>> Layers = {
    {"platform"}, {"core"}, {"engine"}, {"ui"}, {"tools"}, {"plots"}, {"app", "calc"},
};

// The layer of a folder, -1 for a folder outside the layers.
int LayerOf(const std::string& folder) {
    for (size_t layer = 0; layer < Layers.size(); ++layer) {
        const std::vector<std::string>& folders = Layers[layer];
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) {
            return static_cast<int>(layer);
        }
    }
    return -1;
}

struct IncludeCheck {
    int Files = 0;
    int Includes = 0;
    std::vector<std::string> Problems;  // "file:line: #include "x" ..." each
};

// Why the include of target from a file of folder breaks the layering, or "".
std::string ProblemOf(const std::string& folder, const std::string& target) {
    const size_t slash = target.find('/');
    if (slash == std::string::npos) return "names no folder";
    const std::string to = target.substr(0, slash);
    if (to == folder) return "";
    const int from = LayerOf(folder);
    const int layer = LayerOf(to);
    if (layer < 0) return "reaches outside the layers (" + to + ")";
    if (layer > from) return "points upward (" + folder + " is below " + to + ")";
    if (layer == from) return "points sideways (" + folder + " and " + to + " are siblings)";
    return "";
}

// The .cpp and .h files of the layer folders under root, each with its
// folder, in a fixed order.
std::vector<std::pair<std::string, fs::path>> SourceFiles(const fs::path& root) {
    std::vector<std::pair<std::string, fs::path>> found;
    for (const std::vector<std::string>& folders : Layers) {
        for (const std::string& folder : folders) {
            if (!fs::is_directory(root / folder)) continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry :
                 fs::recursive_directory_iterator(root / folder)) {
                const std::string extension = entry.path().extension().string();
                if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) found.emplace_back(folder, file);
        }
    }
    return found;
}

// Every quoted include of the files of the layer folders under root.
IncludeCheck CheckIncludes(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]*)")re");
    IncludeCheck check;
    for (const auto& [folder, file] : SourceFiles(root)) {
        ++check.Files;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            ++check.Includes;
            const std::string problem = ProblemOf(folder, match[1].str());
            if (problem.empty()) continue;
            check.Problems.push_back(fs::relative(file, root).string() + ":" +
                                     std::to_string(number) + ": #include \"" + match[1].str() +
                                     "\" " + problem);
        }
    }
    return check;
}

// The engine's own parts behind its face (the evaluations, the model check,
// the pattern passes and the side-lobe scan): the induced-EMF impedances, the
// steps of an evaluation and the field sum. Only the engine itself uses them.
const char* const EngineHeadersWithin[] = {"engine/impedance.h"};
const std::regex EngineNamesWithin(
    R"re(\b(SelfImpedances?|MutualImpedances?|MutualImpedanceOf|UpdateSelfImpedance|ElementTrigs?|)re"
    R"re(ElementTrigOf|SolveImpedanceSystem|EnsureWorkArrays|FarFieldResults|MutualEntriesComputed|)re"
    R"re(FieldTerms|PrepareFieldTerms|ArrayFields?|ReferenceLevel|PatternLevel)\b)re");

// Every use of the engine's own parts outside the engine, "file:line: name" each.
std::vector<std::string> EngineReachedPastItsFace(const fs::path& root) {
    std::vector<std::string> problems;
    for (const auto& [folder, file] : SourceFiles(root)) {
        if (folder == "engine") continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string code = line.substr(0, line.find("//"));
            const std::string where =
                fs::relative(file, root).string() + ":" + std::to_string(number) + ": ";
            for (const char* header : EngineHeadersWithin) {
                if (code.find("\"" + std::string(header) + "\"") != std::string::npos) {
                    problems.push_back(where + header);
                }
            }
            for (std::sregex_iterator name(code.begin(), code.end(), EngineNamesWithin), end;
                 name != end; ++name) {
                problems.push_back(where + name->str());
            }
        }
    }
    return problems;
}

// The platform's test seams: one header that tests and benchmarks include.
// Of the program's own files only the platform files that define one of its
// functions may include it (as any file includes its own header).
constexpr const char* TestingHeader = "platform/testing.h";

// The functions the testing header under root declares.
std::vector<std::string> SeamsDeclared(const fs::path& root) {
    static const std::regex declaration(R"re(^[A-Za-z][^(=]*?\b(\w+)\(.*;\s*$)re");
    std::vector<std::string> names;
    std::ifstream in(root / TestingHeader);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (std::regex_search(line, match, declaration)) names.push_back(match[1].str());
    }
    return names;
}

// True when the file defines one of these functions (a definition starts in
// the first column and does not end with a semicolon).
bool DefinesOneOf(const fs::path& file, const std::vector<std::string>& names) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;
        if (line.find_last_not_of(" \t") != std::string::npos &&
            line[line.find_last_not_of(" \t")] == ';')
            continue;
        for (const std::string& name : names) {
            if (std::regex_search(line, std::regex("\\b" + name + "\\("))) return true;
        }
    }
    return false;
}

struct SeamCheck {
    int Seams = 0;      // functions the testing header declares
    int Includers = 0;  // files of the layers that include it
    std::vector<std::string> Problems;
};

// Every include of the testing header by a file of the layer folders under root.
SeamCheck CheckTestingHeaderIncludes(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]*)")re");
    SeamCheck check;
    const std::vector<std::string> seams = SeamsDeclared(root);
    check.Seams = static_cast<int>(seams.size());
    for (const auto& [folder, file] : SourceFiles(root)) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include) || match[1].str() != TestingHeader) {
                continue;
            }
            ++check.Includers;
            const bool own =
                folder == "platform" && file.extension() == ".cpp" && DefinesOneOf(file, seams);
            if (own) continue;
            check.Problems.push_back(fs::relative(file, root).string() + ":" +
                                     std::to_string(number) + ": #include \"" + TestingHeader +
                                     "\" is for tests and benchmarks only");
        }
    }
    return check;
}

// The units of platform/: a unit is a .cpp file and its header (x.cpp, x.h,
// x_internal.h), named by its stem. A unit depends on another when one of its
// files includes the other's header; the demo programs are not units, and
// the testing header, which declares functions of many units, counts for
// none. The units in cycles, each cycle sorted, the cycles in order.
std::vector<std::vector<std::string>> PlatformCycles(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"platform/([^"]*)\.h")re");
    auto unitOf = [](std::string stem) {
        const std::string internal = "_internal";
        if (stem.size() > internal.size() &&
            stem.compare(stem.size() - internal.size(), internal.size(), internal) == 0)
            stem.resize(stem.size() - internal.size());
        return stem;
    };
    std::map<std::string, std::set<std::string>> uses;
    if (!fs::is_directory(root / "platform")) return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "platform")) {
        const fs::path& file = entry.path();
        const std::string stem = file.stem().string();
        if (file.extension() != ".cpp" && file.extension() != ".h") continue;
        if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, "_demo") == 0) continue;
        const std::string unit = unitOf(stem);
        uses[unit];
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string used = unitOf(match[1].str());
            if (used != unit && used != "testing") uses[unit].insert(used);
        }
    }
    // The strongly connected units (Tarjan).
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> cycles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const std::string& used : uses[unit]) {
            if (!index.count(used)) {
                visit(used);
                low[unit] = std::min(low[unit], low[used]);
            } else if (onStack.count(used)) {
                low[unit] = std::min(low[unit], index[used]);
            }
        }
        if (low[unit] != index[unit]) return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != unit);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            cycles.push_back(component);
        }
    };
    std::vector<std::string> units;
    for (const auto& [unit, used] : uses) units.push_back(unit);
    for (const std::string& unit : units) {
        if (!index.count(unit)) visit(unit);
    }
    std::sort(cycles.begin(), cycles.end());
    return cycles;
}

TEST(Layers, EveryIncludeOfTheSourcePointsDownOrStaysInItsFolder) {
    const IncludeCheck check = CheckIncludes(KORVANE_SOURCE_DIR);
    // The folders were found and read.
    ASSERT_GT(check.Files, 50);
    ASSERT_GT(check.Includes, 200);
    for (const std::string& problem : check.Problems) ADD_FAILURE() << problem;
}

TEST(Layers, CommandsReachTheEngineThroughItsFaceOnly) {
    ASSERT_GT(CheckIncludes(KORVANE_SOURCE_DIR).Files, 50);
    for (const std::string& problem : EngineReachedPastItsFace(KORVANE_SOURCE_DIR)) {
        ADD_FAILURE() << problem << " is the engine's own";
    }
}

// A scratch source tree, removed at the end.
class ScratchTree {
  public:
    ScratchTree() {
        std::string pattern = (fs::temp_directory_path() / "korvane-layers-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) Root = pattern;
    }
    ~ScratchTree() {
        std::error_code ignored;
        if (!Root.empty()) fs::remove_all(Root, ignored);
    }
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((Root / name).parent_path());
        std::ofstream(Root / name) << text;
    }
    fs::path Root;
};

TEST(Layers, OnlyTestsAndTheSeamsOwnFilesIncludeTheTestingHeader) {
    const SeamCheck check = CheckTestingHeaderIncludes(KORVANE_SOURCE_DIR);
    // The header was read and the platform files that define its seams found.
    ASSERT_GT(check.Seams, 20);
    ASSERT_GT(check.Includers, 5);
    for (const std::string& problem : check.Problems) ADD_FAILURE() << problem;
}

TEST(Layers, ThePlatformsUnitsFormNoCycle) {
    ASSERT_TRUE(fs::is_regular_file(fs::path(KORVANE_SOURCE_DIR) / "platform" / "console.h"));
    for (const std::vector<std::string>& cycle : PlatformCycles(KORVANE_SOURCE_DIR)) {
        std::string names;
        for (const std::string& unit : cycle) names += " " + unit;
        ADD_FAILURE() << "platform units in a cycle:" << names;
    }
}

TEST(Layers, ACycleOfPlatformUnitsIsFoundThroughTheirHeaders) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> Files;  // name, included header
        std::vector<std::vector<std::string>> Cycles;
    };
    const Case cases[] = {
        // The model calling the presenter that reads the model.
        {{{"platform/console.cpp", "platform/terminal_internal.h"},
          {"platform/terminal.cpp", "platform/console.h"}},
         {{"console", "terminal"}}},
        // Through a header: graphics.h needs console.h, console.cpp graphics.h.
        {{{"platform/graphics.h", "platform/console.h"},
          {"platform/console.cpp", "platform/graphics.h"},
          {"platform/services.cpp", "platform/services.h"}},
         {{"console", "graphics"}}},
        // The end calling up into a unit whose failures end the program.
        {{{"platform/ending.cpp", "platform/files.h"},
          {"platform/files.cpp", "platform/errors.h"},
          {"platform/errors.cpp", "platform/ending.h"}},
         {{"ending", "errors", "files"}}},
        // Three units round, and a pair apart.
        {{{"platform/a.cpp", "platform/b.h"},
          {"platform/b.cpp", "platform/c.h"},
          {"platform/c.h", "platform/a.h"},
          {"platform/d.cpp", "platform/e.h"},
          {"platform/e.cpp", "platform/d.h"}},
         {{"a", "b", "c"}, {"d", "e"}}},
        // Downward only; the testing header and the demos count for nothing.
        {{{"platform/console.cpp", "platform/frames.h"},
          {"platform/graphics.cpp", "platform/frames.h"},
          {"platform/console.cpp", "platform/testing.h"},
          {"platform/testing.cpp", "platform/console.h"},
          {"platform/terminal_demo.cpp", "platform/terminal.h"},
          {"platform/terminal.cpp", "platform/console.h"}},
         {}},
    };
    for (const Case& c : cases) {
        ScratchTree tree;
        ASSERT_FALSE(tree.Root.empty());
        std::map<std::string, std::string> texts;
        for (const auto& [file, header] : c.Files) {
            texts[file] += "#include \"" + std::string(header) + "\"\n";
        }
        for (const auto& [file, text] : texts) tree.Write(file, "// A file.\n" + text);
        SCOPED_TRACE(texts.begin()->first);
        EXPECT_EQ(PlatformCycles(tree.Root), c.Cycles);
    }
}

TEST(Layers, AnIncludeThatLeavesItsLayerIsNamedWithItsFileAndLine) {
    struct Case {
        const char* File;
        const char* Line;
        const char* Problem;  // "" when the include is allowed
    };
    const Case cases[] = {
        {"tools/optimiser.cpp", "#include \"plots/side_lobe_plot.h\"",
         "points upward (tools is below plots)"},
        {"ui/dirprog.cpp", "#include \"app/main_display.h\"", "points upward (ui is below app)"},
        {"engine/side_lobes.cpp", "#include \"ui/linear_plot.h\"",
         "points upward (engine is below ui)"},
        {"platform/files.cpp", "#include \"core/design_state.h\"",
         "points upward (platform is below core)"},
        {"calc/main.cpp", "#include \"app/menus.h\"",
         "points sideways (calc and app are siblings)"},
        {"app/menus.cpp", "#include \"calc/table.h\"",
         "points sideways (app and calc are siblings)"},
        {"engine/pattern.cpp", "#include \"tests/support/headless.h\"",
         "reaches outside the layers (tests)"},
        {"core/design_file.cpp", "#include \"design_state.h\"", "names no folder"},
        {"ui/fields.h", "  #  include \"app/options.h\"  // indented",
         "points upward (ui is below app)"},
        {"plots/matched_sweep.cpp", "#include \"tools/matching.h\"", ""},
        {"app/menus.cpp", "#include \"platform/console.h\"", ""},
        {"ui/fields.cpp", "#include \"ui/makewind.h\"", ""},
        {"calc/main.cpp", "#include \"plots/polar_plot.h\"", ""},
        {"platform/console.cpp", "#include <vector>", ""},
        {"engine/evaluate.cpp", "// #include \"app/menus.h\" (a comment)", ""},
        {"tests/menus_test.cpp", "#include \"app/menus.h\"", ""},
        {"bench/engine_bench.cpp", "#include \"tests/reference_design.h\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + ": " + c.Line);
        ScratchTree tree;
        ASSERT_FALSE(tree.Root.empty());
        tree.Write(c.File, "// A file.\n\n" + std::string(c.Line) + "\n");
        const IncludeCheck check = CheckIncludes(tree.Root);
        if (*c.Problem == '\0') {
            EXPECT_TRUE(check.Problems.empty()) << check.Problems.front();
            continue;
        }
        const std::string include = std::regex_replace(
            c.Line, std::regex(R"re(^\s*#\s*include\s*("[^"]*").*$)re"), "#include $1");
        ASSERT_EQ(check.Problems.size(), 1u);
        EXPECT_EQ(check.Problems[0], std::string(c.File) + ":3: " + include + " " + c.Problem);
    }
}

TEST(Layers, AUseOfTheEnginesOwnPartsIsNamedWithItsFileAndLine) {
    struct Case {
        const char* File;
        const char* Line;
        const char* Found;  // "" when nothing is reported
    };
    const Case cases[] = {
        {"tools/optimiser.cpp", "    UpdateSelfImpedance(variable.Element);",
         "UpdateSelfImpedance"},
        {"tools/matching.cpp", "#include \"engine/impedance.h\"", "engine/impedance.h"},
        {"plots/polar_plot.cpp", "    PrepareFieldTerms(terms);", "PrepareFieldTerms"},
        {"app/menus.cpp", "SolveImpedanceSystem(re, im);", "SolveImpedanceSystem"},
        {"tools/optimiser.cpp", "    QuickEvaluateResized(variable.Element);", ""},
        {"plots/polar_plot.cpp", "    PatternPasses(e, h);", ""},
        {"tools/optimiser.cpp", "// UpdateSelfImpedance refreshes the element", ""},
        {"engine/evaluate.cpp", "    UpdateSelfImpedance(i);", ""},
        {"tests/engine_test.cpp", "    SolveImpedanceSystem(re, im);", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + ": " + c.Line);
        ScratchTree tree;
        ASSERT_FALSE(tree.Root.empty());
        tree.Write(c.File, "// A file.\n" + std::string(c.Line) + "\n");
        const std::vector<std::string> problems = EngineReachedPastItsFace(tree.Root);
        if (*c.Found == '\0') {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{std::string(c.File) + ":2: " + c.Found});
        }
    }
}

TEST(Layers, AnIncludeOfTheTestingHeaderByTheProgramIsNamedWithItsFileAndLine) {
    struct Case {
        const char* File;
        const char* Text;
        bool Refused;
    };
    const char* const include = "#include \"platform/testing.h\"\n";
    const Case cases[] = {
        {"app/menus.cpp", "void Menus() {}\n", true},
        {"calc/main.cpp", "int main() { return 0; }\n", true},
        {"ui/fields.h", "void Field();\n", true},
        {"platform/console.h", "void ClearScreen();\n", true},
        // A platform file that defines none of the seams is program code too.
        {"platform/graphics.cpp", "void SetScreenMode(int mode) {\n}\n", true},
        {"platform/sound.cpp", "    QueueKey(\"x\");\n", true},
        {"platform/keyboard.cpp", "void QueueKey(const std::string& key) {\n}\n", false},
        {"platform/services.cpp", "void SetFixedClock(const std::string& date,\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        ScratchTree tree;
        ASSERT_FALSE(tree.Root.empty());
        tree.Write(TestingHeader,
                   "#pragma once\nvoid QueueKey(const std::string& key);\n"
                   "void SetFixedClock(const std::string& date, const std::string& time);\n");
        tree.Write(c.File, "// A file.\n" + std::string(include) + c.Text);
        const SeamCheck check = CheckTestingHeaderIncludes(tree.Root);
        EXPECT_EQ(check.Seams, 2);
        EXPECT_EQ(check.Includers, 1);
        if (!c.Refused) {
            EXPECT_TRUE(check.Problems.empty()) << check.Problems.front();
        } else {
            EXPECT_EQ(check.Problems,
                      std::vector<std::string>{std::string(c.File) +
                                               ":2: #include \"platform/testing.h\" is for "
                                               "tests and benchmarks only"});
        }
    }
    // Tests and benchmarks lie outside the layers: their includes are theirs.
    ScratchTree tree;
    ASSERT_FALSE(tree.Root.empty());
    tree.Write("tests/console_test.cpp", include);
    tree.Write("bench/engine_bench.cpp", include);
    EXPECT_EQ(CheckTestingHeaderIncludes(tree.Root).Includers, 0);
}

}  // namespace
