#pragma once

#include "ui/run_dialogs.h"

namespace velmarro {

// One press of the main dialog's button: the user picks the game log, then the
// schedule file; every game is converted, both files are closed, and the last
// notice says "Finished with <game log>", or what failed. The schedule is
// written into a new file beside it, opened only once the game log is open,
// and put in its place only when the whole run succeeded: a game log that
// cannot be read, a full disk or any other failure leaves it as it was.
void ConversionRun(RunDialogs& dialogs);

}  // namespace velmarro
