#pragma once

#include <string>

namespace velmarro::win32 {

// One line of text in a task-modal box captioned "Brannick", after a pause of
// 5 ms; returns once the user has dismissed it.
void ShowNotice(const std::string& text);

}  // namespace velmarro::win32
