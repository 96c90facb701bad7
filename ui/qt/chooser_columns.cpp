#include "ui/qt/chooser_columns.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTime>
#include <QTreeView>

namespace velmarro {
namespace {

// The list's columns, as Qt's file system model orders them.
enum Column { kName, kSize, kType, kDateModified };

QTreeView* ListOf(QFileDialog& dialog) {
  return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
}

// The longest texts each column shows, formed as the file system model
// forms them: sizes and dates in the system's locale, types as the names of
// file types.
QStringList SizeTexts() {
  QStringList texts;
  for (qint64 bytes : {Q_INT64_C(1023), Q_INT64_C(1048575), Q_INT64_C(1073741823),
                       Q_INT64_C(1099511627775)}) {
    texts << QLocale::system().formattedDataSize(bytes);
  }
  return texts;
}

QStringList TypeTexts() {
  const QMimeDatabase types;
  return {types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
          types.mimeTypeForName(QStringLiteral("text/csv")).comment(),
          QStringLiteral("Folder")};
}

QStringList DateTexts() {
  QStringList texts;
  for (int month = 1; month <= 12; ++month) {
    const QDateTime date(QDate(2026, month, 28), QTime(23, 58, 58));
    texts << QLocale::system().toString(date, QLocale::ShortFormat);
  }
  return texts;
}

int WidestText(const QFontMetrics& metrics, const QStringList& texts) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

// The width each column but the name needs for its longest text.
std::vector<std::pair<Column, int>> NeededWidths(const QTreeView& list) {
  const QFontMetrics metrics(list.font());
  // The item view leaves this margin on each side of a cell's text.
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  const std::pair<Column, QStringList> columns[] = {
      {kSize, SizeTexts()}, {kType, TypeTexts()}, {kDateModified, DateTexts()}};
  std::vector<std::pair<Column, int>> widths;
  for (const auto& [column, texts] : columns) {
    widths.emplace_back(column, std::max(list.header()->sectionSizeHint(column),
                                         WidestText(metrics, texts) + 2 * margin + 2));
  }
  return widths;
}

}  // namespace

void WidenChooserColumns(QFileDialog& dialog) {
  QTreeView* list = ListOf(dialog);
  if (list == nullptr) return;
  for (const auto& [column, width] : NeededWidths(*list)) {
    list->header()->resizeSection(column, std::max(list->header()->sectionSize(column), width));
  }
}

void KeepChooserColumnsInView(QFileDialog& dialog) {
  QTreeView* list = ListOf(dialog);
  if (list == nullptr) return;
  int all_columns = list->header()->sectionSize(kName);
  for (const auto& [column, width] : NeededWidths(*list)) all_columns += width;
  list->setMinimumWidth(all_columns + list->verticalScrollBar()->sizeHint().width() +
                        2 * list->frameWidth());
}

}  // namespace velmarro
