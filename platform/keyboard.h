// The keyboard's part inside the platform: what the presenter and the speaker
// ask of the key queue. The program reads keys through platform/console.h.
#pragma once

#include <string>

// Reads the bytes already waiting on the terminal (keys typed before the start)
// into the key queue, without waiting.
void KeyboardTakeTypedAhead();
// True when a key is queued or bytes wait on the terminal.
bool KeyboardKeyWaiting();
// True when a key is queued (bytes waiting on the terminal not counted).
bool KeyboardKeyQueued();
// Decodes bytes read elsewhere from the terminal (the graphics probe) into
// the key queue; replies of the terminal in them are dropped by the decoder.
void KeyboardFeed(const std::string& bytes);
// One more wait counted while no terminal is attached (the test driver reads
// them as WaitedMilliseconds).
void CountWait(int ms);
