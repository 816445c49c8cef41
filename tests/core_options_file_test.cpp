/*
 * Checks the options file, fifteen items that WriteOptionsFile takes from the global State and
 * ReadOptionsFile puts back there. Most tests set State, write it to a string, reset State and
 * read the string, so that a value found afterwards can only come from the bytes. Others feed
 * hand-made files to show which layouts are accepted and which values are refused. A refused file
 * must leave State as it was and give a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/design_state.h"
#include "core/options_file.h"

namespace {

// Items 1 to 9 are colours, item 10 the directory mask, item 11 the EGA flag, items 12 and 13 plot
// colours, item 14 the printer flag and item 15 the model. A true flag is written as -1. Several
// tests cut off the last 5 characters, " 0 \r\n", to remove the model, so that line must keep its
// length.
const char* DefaultFile =
    " 15 \r\n 1 \r\n 1 \r\n 1 \r\n 7 \r\n 14 \r\n 2 \r\n 14 \r\n 2 \r\n*.KVN\r\n"
    " 0 \r\n 7 \r\n 14 \r\n-1 \r\n 0 \r\n";

// State is global and shared by the tests, so it is reset before each one; otherwise options set
// by one test would leak into the next.
class OptionsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetState(); }
};

TEST_F(OptionsFileTest, DefaultsAreTheListedValues) {
    SetDefaultOptions();
    EXPECT_EQ(State.MainFore, 15);
    EXPECT_EQ(State.MainBack, 1);
    EXPECT_EQ(State.MainBorder, 1);
    EXPECT_EQ(State.MenuFore, 1);
    EXPECT_EQ(State.MenuBack, 7);
    EXPECT_EQ(State.PopFore, 14);
    EXPECT_EQ(State.PopBack, 2);
    EXPECT_EQ(State.PopHeadFore, 14);
    EXPECT_EQ(State.PopHeadBack, 2);
    EXPECT_EQ(State.DirMask, "*.KVN");
    EXPECT_EQ(State.EgaGraphics, False);
    EXPECT_EQ(State.AxisColour, 7);
    EXPECT_EQ(State.PlotColour, 14);
    EXPECT_EQ(State.IbmPrinter, True);
}

// SetDefaultOptions does not set the model, so the 0 on the last line comes from the reset in
// SetUp.
TEST_F(OptionsFileTest, DefaultFileIsFifteenLinesByteForByte) {
    SetDefaultOptions();
    EXPECT_EQ(WriteOptionsFile(), DefaultFile);
}

TEST_F(OptionsFileTest, WrittenFileReadsBack) {
    SetDefaultOptions();
    State.MainFore = 7;
    State.MainBack = 3;
    State.PopBack = 4;
    State.DirMask = "*.*";
    State.EgaGraphics = True;
    State.IbmPrinter = False;
    State.Model = EngineModel::MomentMethod;
    const std::string bytes = WriteOptionsFile();
    // Wipes the values just written, so the checks below cannot pass on what was left in State.
    ResetState();
    std::string reason;
    ASSERT_TRUE(ReadOptionsFile(bytes, reason)) << reason;
    EXPECT_EQ(State.Model, EngineModel::MomentMethod);
    EXPECT_EQ(State.MainFore, 7);
    EXPECT_EQ(State.MainBack, 3);
    EXPECT_EQ(State.PopBack, 4);
    EXPECT_EQ(State.DirMask, "*.*");
    EXPECT_EQ(State.EgaGraphics, True);
    EXPECT_EQ(State.IbmPrinter, False);
    EXPECT_EQ(State.PlotColour, 14);
}

TEST_F(OptionsFileTest, EveryMaskTheDialogCanTypeReadsBack) {
    struct MaskCase {
        const char* Mask;
        const char* Line;  // line 10 of the file
    };
    // The mask is put in quotes when it is empty, begins or ends with a blank, or contains a
    // comma, since reading it bare would lose or split it. A quote in the middle needs none, so
    // A"B stays bare.
    const MaskCase cases[] = {
        {"*.KVN", "*.KVN"}, {"A\"B", "A\"B"},     {"", "\"\""},         {"  ", "\"  \""},
        {"A,B", "\"A,B\""}, {" *.K", "\" *.K\""}, {"*.K ", "\"*.K \""},
    };
    for (const MaskCase& c : cases) {
        SetDefaultOptions();
        // Colour 4 differs from the default 15 and comes before the mask, while the printer flag
        // comes after it. Checking both shows that the mask did not shift its neighbours.
        State.MainFore = 4;
        State.DirMask = c.Mask;
        const std::string bytes = WriteOptionsFile();
        size_t start = 0;
        for (int line = 1; line < 10; ++line) start = bytes.find("\r\n", start) + 2;
        EXPECT_EQ(bytes.substr(start, bytes.find("\r\n", start) - start), c.Line) << c.Mask;
        ResetState();
        std::string reason;
        EXPECT_TRUE(ReadOptionsFile(bytes, reason)) << c.Mask << ": " << reason;
        EXPECT_EQ(State.DirMask, c.Mask);
        EXPECT_EQ(State.MainFore, 4) << c.Mask;
        EXPECT_EQ(State.IbmPrinter, True) << c.Mask;
    }
}

TEST_F(OptionsFileTest, MasksTheFileCannotHoldAreKnown) {
    struct MaskCase {
        const char* Mask;
        bool Held;
    };
    // A mask that needs quotes because of a comma or an end blank cannot also contain a quote, and
    // one that starts with a quote would be taken for a quoted item. A"B is held, but the same
    // mask with a trailing blank is not.
    const MaskCase cases[] = {
        {"*.KVN", true},   {"A\"B", true}, {"A,B", true},     {"", true},
        {"a\"b,c", false}, {"\"A", false}, {"\"A,\"", false}, {"A\"B ", false},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(OptionsFileHoldsMask(c.Mask), c.Held) << c.Mask;
        // Every mask that is held reads back from a whole file.
        if (!c.Held) continue;
        SetDefaultOptions();
        State.DirMask = c.Mask;
        const std::string bytes = WriteOptionsFile();
        ResetState();
        std::string reason;
        EXPECT_TRUE(ReadOptionsFile(bytes, reason)) << c.Mask << ": " << reason;
        EXPECT_EQ(State.DirMask, c.Mask);
    }
}

TEST_F(OptionsFileTest, ItemsMaySitOnOneLineSeparatedByCommas) {
    std::string reason;
    // Fourteen items without the model. The comma inside the quotes belongs to the mask, so the
    // item after it is still -1, the EGA flag.
    ASSERT_TRUE(ReadOptionsFile("0,7,0,15,0,12,4,11,3,\"A,B\",-1,1,2,0\n", reason)) << reason;
    EXPECT_EQ(State.MainFore, 0);
    EXPECT_EQ(State.MainBack, 7);
    EXPECT_EQ(State.MenuFore, 15);
    EXPECT_EQ(State.PopFore, 12);
    EXPECT_EQ(State.PopHeadBack, 3);
    EXPECT_EQ(State.DirMask, "A,B");
    EXPECT_EQ(State.EgaGraphics, True);
    EXPECT_EQ(State.AxisColour, 1);
    EXPECT_EQ(State.PlotColour, 2);
    EXPECT_EQ(State.IbmPrinter, False);
}

// The model is the last item: 0 or 1 as written, and a file without it
// (written before the model was an option) selects the induced-EMF model.
TEST_F(OptionsFileTest, ModelIsTheFifteenthItem) {
    // Removes the 5 characters of the model line and keeps the line end of item 14, so cases can
    // append their own fifteenth item.
    const std::string fourteen(
        std::string(DefaultFile).substr(0, std::string(DefaultFile).size() - 5));
    struct ModelCase {
        const char* Name;
        std::string Bytes;
        EngineModel Before;
        EngineModel After;
    };
    // Before is the opposite of After in each case, so a reader that ignored the model would fail.
    // A missing item has to set the model, not leave the old one.
    const ModelCase cases[] = {
        {"moment method", fourteen + " 1 \r\n", EngineModel::InducedEmf, EngineModel::MomentMethod},
        {"induced EMF", fourteen + " 0 \r\n", EngineModel::MomentMethod, EngineModel::InducedEmf},
        {"no model item", fourteen, EngineModel::MomentMethod, EngineModel::InducedEmf},
        {"blank lines after 14 items", fourteen + "\r\n  \r\n", EngineModel::MomentMethod,
         EngineModel::InducedEmf},
        {"on one line", "15,1,1,1,7,14,2,14,2,*.KVN,0,7,14,-1,1\n", EngineModel::InducedEmf,
         EngineModel::MomentMethod},
    };
    for (const ModelCase& c : cases) {
        ResetState();
        State.Model = c.Before;
        std::string reason;
        ASSERT_TRUE(ReadOptionsFile(c.Bytes, reason)) << c.Name << ": " << reason;
        EXPECT_EQ(State.Model, c.After) << c.Name;
        EXPECT_EQ(State.IbmPrinter, True) << c.Name;
        // What is read is written back with the model in its place.
        const std::string written = WriteOptionsFile();
        EXPECT_EQ(written,
                  fourteen + (c.After == EngineModel::MomentMethod ? " 1 \r\n" : " 0 \r\n"))
            << c.Name;
    }
}

// korvane-calc sets the model from its command line and then takes the
// default colours for its pictures: the defaults leave the model alone.
TEST_F(OptionsFileTest, DefaultsLeaveTheModelAlone) {
    // Both models are tried, because with one alone a default that happened to match it would go
    // unnoticed.
    for (EngineModel model : {EngineModel::InducedEmf, EngineModel::MomentMethod}) {
        State.Model = model;
        SetDefaultOptions();
        EXPECT_EQ(State.Model, model);
    }
}

struct BrokenCase {
    const char* Name;
    std::string Bytes;
};

TEST_F(OptionsFileTest, UnusableFilesAreRefusedAndLeaveStateAlone) {
    const std::string good(DefaultFile);
    // Foregrounds run from 0 to 15 and backgrounds from 0 to 7, a mask has at most five
    // characters, and a foreground may not equal its background. The model takes 0 or 1, so -1 is
    // refused there although it means true for a flag.
    const BrokenCase cases[] = {
        {"empty", ""},
        {"thirteen items", good.substr(0, good.rfind("-1"))},
        {"not a number",
         "15\r\n1\r\nBLUE\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"foreground 16",
         "16\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"background 8",
         "15\r\n8\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"negative colour",
         "15\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n-3\r\n14\r\n-1\r\n"},
        {"mask of six",
         "15\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVNX\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"foreground equal to background",
         "15\r\n1\r\n1\r\n1\r\n7\r\n2\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"huge number",
         "1E30\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n"},
        {"model 2", good.substr(0, good.size() - 5) + " 2 \r\n"},
        {"model -1", good.substr(0, good.size() - 5) + "-1 \r\n"},
        {"model as a letter", good.substr(0, good.size() - 5) + "M\r\n"},
        {"huge model", good.substr(0, good.size() - 5) + "1E30\r\n"},
    };
    for (const BrokenCase& c : cases) {
        ResetState();
        // Marker values that differ from those in the files. "model 2" fails at item 15, after
        // fourteen good items, and MainFore must still be 3 and not 15, so nothing may be stored
        // until the whole file has been checked.
        State.MainFore = 3;
        State.DirMask = "KEEP";
        State.Model = EngineModel::MomentMethod;
        std::string reason;
        EXPECT_FALSE(ReadOptionsFile(c.Bytes, reason)) << c.Name;
        EXPECT_FALSE(reason.empty()) << c.Name;
        EXPECT_EQ(State.MainFore, 3) << c.Name;
        EXPECT_EQ(State.DirMask, "KEEP") << c.Name;
        EXPECT_EQ(State.Model, EngineModel::MomentMethod) << c.Name;
    }
}

TEST_F(OptionsFileTest, ReasonNamesTheProblem) {
    std::string reason;
    EXPECT_FALSE(ReadOptionsFile(" 15 \r\n 1 \r\n", reason));
    // Looks for a part of the reason only, so the wording around it may change. Items are numbered
    // from 1, which makes X on the second line ITEM 2.
    EXPECT_NE(reason.find("ENDS"), std::string::npos) << reason;
    EXPECT_FALSE(ReadOptionsFile("15\r\nX\r\n", reason));
    EXPECT_NE(reason.find("ITEM 2"), std::string::npos) << reason;
    const std::string good(DefaultFile);
    EXPECT_FALSE(ReadOptionsFile(good.substr(0, good.size() - 5) + " 3 \r\n", reason));
    EXPECT_NE(reason.find("ITEM 15"), std::string::npos) << reason;
}

}  // namespace
