// The one design in memory, its last results, the working values, the user's
// options and the engine's work arrays: a single program-wide record that every
// part of KORVANE reads and writes directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr int MaxElements = 24;
constexpr int MaxMatrix = 300;  // 24 * 25 / 2 packed entries

// Flags hold -1 for true and 0 for false, as in the files.
constexpr int16_t True = -1;
constexpr int16_t False = 0;

// The engine's model of the antenna: the induced-EMF method with one
// sinusoidal current per element, or the thin-wire moment method with
// piecewise-sinusoidal currents on segments of every element.
enum class EngineModel : int16_t { InducedEmf = 0, MomentMethod = 1 };

// The design: what the design file stores besides its results.
struct DesignRecord {
    float Frequency = 0;
    int16_t ElementCount = 0;
    float ElementLength[MaxElements + 1] = {};
    float ElementSpacing[MaxElements + 1] = {};
    float ElementDiameter[MaxElements + 1] = {};
    std::string Title = "NONE";
    std::string Source = "NONE";
    std::string Comments = "NONE";
    std::string LastSaved = "NONE";
};

// The results of the last evaluation (or as loaded with the design); a Gain,
// FrontToBack or ZinReal of 0 means that none has been computed.
struct ResultsRecord {
    float Gain = 0;
    float FrontToBack = 0;
    float ZinReal = 0;
    float ZinImag = 0;
    // The model that computed them, set by every evaluation; none for results
    // read from a design file, which does not say which model computed them.
    std::optional<EngineModel> Model;
};

struct DesignState {
    // The design and its results (stored in the design file).
    DesignRecord Design;
    ResultsRecord Results;

    // Working values.
    std::string FileName = "NONE";
    // The Linux path of the file the design was last read from or written to,
    // and the FileName it belongs to: Save writes to FilePath while FileName
    // still reads FilePathName, since a DOS alias may come to name another file.
    std::string FilePath;
    std::string FilePathName;
    // The design changed since it was last opened, saved or created.
    bool DesignChanged = false;
    std::string MatchType;
    float MatchArmLength = 0, MatchArmSpacing = 0, MatchArmDiameter = 0;
    float MatchCapacitance = 0;
    // nH; only a folded match left with a negative reactance needs it.
    float MatchInductance = 0;
    float MatchImpedance = 0;
    float MatchReactance = 0, MatchStepUp = 0, MatchLineImpedance = 0;
    float BoomDiameter = 0;
    float BoomFactor = 0;
    float ScaleDiameter = 0;
    int16_t ErrorFlag = False;

    // Options (loaded from KORVANE.OPT).
    int16_t MainFore = 0, MainBack = 0, MainBorder = 0;
    int16_t MenuFore = 0, MenuBack = 0;
    int16_t PopFore = 0, PopBack = 0;
    int16_t PopHeadFore = 0, PopHeadBack = 0;
    std::string DirMask;
    int16_t EgaGraphics = False;
    int16_t AxisColour = 0, PlotColour = 0;
    int16_t IbmPrinter = False;
    std::string HomeDir;
    // The model every evaluation uses (a program-wide setting).
    EngineModel Model = EngineModel::InducedEmf;

    // Engine work state.
    float WaveNumber = 0;
    float GainRatio = 0;
    float FrontToBackRatio = 0;
    float CurrentReal[MaxElements + 1] = {};
    float CurrentImag[MaxElements + 1] = {};
    float Excitation[MaxElements + 1] = {};
    float ZReal[MaxMatrix + 1] = {};
    float ZImag[MaxMatrix + 1] = {};
    int16_t WorkArraysReady = False;
};

// The program-wide record.
extern DesignState State;

// Puts the whole record back to how a fresh program finds it (all zeros and
// "NONE", options unset). Start-up and tests begin here.
void ResetState();

// Start-up step 3 and the reset Open makes before reading: the design and its
// results to their start-up values (elements to 0, Frequency 0, the texts
// "NONE", the results 0) and FileName "NONE". ElementCount is left as it is
// until the editor or a file sets it. (Open also empties MatchType itself.)
void ResetDesign();

// Every command that changes the design calls this; Open, Save and Create
// clear the mark.
inline void MarkDesignChanged() {
    State.DesignChanged = true;
}

// A design exists when element 1 has a length.
inline bool DesignPresent() {
    return State.Design.ElementLength[1] != 0;
}
