#pragma once

class QFileDialog;

namespace velmarro {

// Qt sizes the columns of its chooser's list for short dates and sizes
// ("10/29/81 02:02PM", "128.88 GB"); the texts this system's locale and
// file types give are often longer and would be cut ("12 Dec…:46:40").
// Widens the Size, Type and Date Modified columns for the longest texts they
// show.
void WidenChooserColumns(QFileDialog& dialog);

// Keeps the list at least as wide as all its columns, and so the chooser.
// Called once the chooser is on the screen: a window that grows between
// being made and being shown would be placed by its client area's corner,
// not its frame's.
void KeepChooserColumnsInView(QFileDialog& dialog);

}  // namespace velmarro
