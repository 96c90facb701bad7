#pragma once

#include <QFileDialog>
#include <QString>

namespace velmarro {

// Qt's own chooser, with what this program adds to it.
//
// A name typed into an open chooser is understood as the Windows chooser
// understands it: an existing name as it is; else the name with the default
// extension in any case (GL2019 finds GL2019.TXT or gl2019.txt, the one in
// the case typed first); and a folder, relative to the one shown or
// absolute, with or without a trailing slash, is opened. Any other name, and
// every name a save chooser is given, is left to Qt, which warns when a file
// to open was not found.
//
// Once on the screen, it grows as wide as the columns of its list need.
class ChooserDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The file accepted by the name typed; empty when Qt's own rules chose.
  const QString& TypedChoice() const { return typed_choice_; }

  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString typed_choice_;
  bool columns_in_view_ = false;
};

}  // namespace velmarro
