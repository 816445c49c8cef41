// The user's options: loaded once at start-up, changed in the options dialog.
#pragma once

void LoadOptions();
void OptionsDialog();
