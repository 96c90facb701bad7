#pragma once

#include "ui/run_dialogs.h"

namespace velmarro {

// One press of the main dialog's button: the user picks the game log, then the
// schedule file; every game is converted, both files are closed, and the last
// notice says "Finished with <game log>", or what failed. The schedule is
// opened (created, or emptied to be written in place) only once the game log
// is open: a game log that cannot be read leaves the schedule as it was.
void ConversionRun(RunDialogs& dialogs);

}  // namespace velmarro
