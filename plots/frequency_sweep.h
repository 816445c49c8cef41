// Calculate / Sweep: gain, front-to-back ratio and input impedance over a
// frequency range, as four small graphs on the graphics screen. Also the
// frequency-range dialog, which the matched sweep asks with too.
#pragma once

#include <string>

// The dialog: "FREQUENCY FROM (MHz) : " and "FREQUENCY TO (MHz)   : " (1 to
// 2000 MHz, offered at 0.95 and 1.05 times Frequency). Esc or an out-of-range
// value in the first field gives from = 1, to = 2 with that key and skips the
// second field; otherwise key is the second field's exit key. The window is
// left on the screen.
void AskFrequencyRange(float& from, float& to, int& key);

// The range loop of both sweeps: the dialog and the main display until to is
// above from and no value was out of range ("TRY AGAIN!" and two bells
// otherwise). False when the user left with Esc.
bool AskSweepRange(float& from, float& to);

// The picture of the frequency labels, chosen by the top of the range.
std::string SweepLabelPicture(float to);

// The four graphs of the sweep.
enum SweepGraph { GainGraph, FrontToBackGraph, ResistanceGraph, ReactanceGraph };

// The screen row of the value q (dB or ohms) in that graph at vertical scale
// s, rounded halves to even; false when it lies outside the graph, where the
// point is skipped.
bool SweepPointRow(SweepGraph graph, float q, double s, int& row);

// Frequency := f and a full evaluation; false, with nothing evaluated, when
// the design lies outside the model at f.
bool EvaluateAtFrequency(float f);

// Enters the plot screen and draws the whole sweep from..to: labels, axis
// texts, axes, ticks and the points (f from `from` by (to - from)/50 in single
// precision while f <= to). Frequency is restored afterwards; the results are
// those of the last point evaluated. Points outside the model are skipped but
// keep their place on the x axis. Returns the number of frequencies stepped
// through (51, or 50 where single precision passes `to` early).
int DrawFrequencySweep(float from, float to);

// Calculate / Sweep.
void FrequencySweep();

// The end of both sweeps: "PRINT OR CONTINUE (P/C) ?" over the caption,
// printing on P, back to text mode, and the four results set to 0 (they are
// those of the last swept frequency).
void FinishSweep();
