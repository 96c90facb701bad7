#pragma once

#include <string>

namespace velmarro {

// Shows `text` in a message box captioned "Brannick" with one OK button and no
// icon, modal to the whole program, and returns once the user has dismissed
// it (OK, Enter, Esc or the close box). The box is wide enough for its
// caption, and a code that ends the text or its first sentence, "(error 76)",
// is never broken over two lines: it is shown with a non-breaking space,
// U+00A0, after "(error".
void ShowNotice(const std::string& text);

}  // namespace velmarro
