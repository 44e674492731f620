/*
 * Offers the save formats the list's file supports, settles the format from the chosen path, and
 * hands the file to the exchange module to write. Both a refusal and a failed write come back as
 * an error text, so success and failure each end in a single notice; only a cancelled dialog ends
 * silently.
 */
#include "shell/windows/ListExport.h"

#include <QDir>

#include "exchange/Exchange.h"
#include "exchange/ICalendar.h"
#include "platform/Dialogs.h"
#include "shell/windows/ListWindow.h"

namespace vs {

void exportListFile(ListWindow& list) {
  const FileDef& d = list.file().def();
  QStringList filters{QStringLiteral("CSV (*.csv)"), QStringLiteral("JSON Lines (*.jsonl)")};
  if (d.id == FileId::Contacts) filters << QStringLiteral("vCard (*.vcf)");
  if (exchange::hasCalendarEvents(d.id)) filters << QStringLiteral("iCalendar (*.ics)");
  const QString suggested = QDir(list.context().store().config().folder).filePath(QLatin1String(d.label) + ".csv");
  QString path =
      platform::dialogs().saveFileName(&list, QStringLiteral("Export"), suggested, filters.join(QLatin1String(";;")));
  if (path.isEmpty()) return;
  exchange::Format format = exchange::Format::Csv;
  if (!exchange::formatFromPath(path, &format)) path += QStringLiteral(".csv");
  exchange::ExportResult r;
  // The user can type an extension the dialog did not offer, so the format is checked against the
  // file here, before anything is written. A refusal takes the same error path as a failed export.
  if (const QString why = exchange::formatRefusal(d.id, format); !why.isEmpty())
    r.error = why;
  else
    r = exchange::exportToFile(list.file(), format, {}, path);
  if (!r.error.isEmpty()) {
    platform::dialogs().notice(&list, QStringLiteral("Export"),
                               QStringLiteral("The records could not be exported: %1.").arg(r.error));
    return;
  }
  QString text = QStringLiteral("%1 record%2 exported to %3.")
                     .arg(r.written)
                     .arg(r.written == 1 ? "" : "s")
                     .arg(QDir::toNativeSeparators(path));
  if (!r.notes.isEmpty()) text += QStringLiteral("\n%1 left out: %2.").arg(r.notes.size()).arg(r.notes.join("; "));
  platform::dialogs().notice(&list, QStringLiteral("Export"), text);
}

}  // namespace vs
