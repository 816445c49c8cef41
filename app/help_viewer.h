#pragma once

// Shows KORVANE.HLP from the home directory, 15 lines a page.
void ShowHelp();
