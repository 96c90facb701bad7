#pragma once

#include <string>

namespace velmarro {

// Shows `text` in a message box captioned "Brannick" with one OK button and no
// icon, modal to the whole program, and returns once the user has dismissed
// it (OK, Enter, Esc or the close box).
void ShowNotice(const std::string& text);

}  // namespace velmarro
