#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;

namespace velmarro {

// Qt's own chooser, with what this program adds to it.
//
// A name typed into an open chooser is understood as the Windows chooser
// understands it: an existing name as it is; else the name with the default
// extension in any case (GL2019 finds GL2019.TXT or gl2019.txt, the one in
// the case typed first); and a folder, relative to the one shown or
// absolute, with or without a trailing slash, is opened. Any other name, and
// every name a save chooser is given, is left to Qt, which warns when a file
// to open was not found. The Open button is enabled whenever Return would
// open what is typed, by the same rule.
//
// Once on the screen, it grows as wide as the columns of its list need.
class ChooserDialog final : public QFileDialog {
 public:
  ChooserDialog(QWidget* parent, const QString& caption, const QString& folder);

  // The file accepted by the name typed; empty when Qt's own rules chose.
  const QString& TypedChoice() const { return typed_choice_; }

  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What Return does with the name in the name field.
  struct TypedName {
    enum Kind { kLeftToQt, kFolder, kFile, kNotADiskFile } kind = kLeftToQt;
    QString path;  // the folder or file the name leads to
  };
  TypedName ReadTypedName() const;

  // Enables the Open button where the typed name opens a file or a folder,
  // and disables it where Return would refuse the file; else Qt decides.
  void ShowWhetherReturnOpens();

  QLineEdit* name_field_ = nullptr;
  QPointer<QPushButton> open_button_;
  QString typed_choice_;
  bool columns_in_view_ = false;
};

}  // namespace velmarro
