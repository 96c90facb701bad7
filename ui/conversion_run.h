#pragma once

#include "ui/run_dialogs.h"

namespace velmarro {

// One press of the main dialog's button: the user picks the game log, then the
// schedule file; every game is converted, both files are closed, and the last
// notice says "Finished with <game log>", or what failed.
void ConversionRun(RunDialogs& dialogs);

}  // namespace velmarro
