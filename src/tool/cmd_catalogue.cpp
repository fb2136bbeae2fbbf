// roavix-tool catalogue FOLDER [--filter all|normal|readonly] [--order asc|desc]
// [--grouped]: the recording list of a folder as the viewer lists it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "tool/tool_catalogue.h"
#include "tool/tool_command.h"

namespace {

// Fields for scripts, which the localized type label and the short date do
// not serve: the lock as a flag, and the date and time the name gives (an MP4
// name has no year and no seconds: those are null, and so is the full form).
void AddEntryFields(QJsonObject& row, const RecordingEntry& e) {
  const bool full = e.kind == KindAvi;
  AddPathFields(row, e.path);
  row["readOnly"] = (e.flags & FlagReadOnly) != 0;
  row["year"] = full ? QJsonValue(e.year) : QJsonValue();
  row["month"] = e.month;
  row["day"] = e.day;
  row["hour"] = e.hour;
  row["minute"] = e.minute;
  row["second"] = full ? QJsonValue(e.second) : QJsonValue();
  row["recorded"] = full ? QJsonValue(QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", e.year, e.month,
                                                        e.day, e.hour, e.minute, e.second))
                         : QJsonValue();
}

int RunCatalogue(const QStringList& args) {
  QString folder;
  int filter = FilterAll, order = 1;
  bool grouped = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--filter" || a == "--order") {
      if (i + 1 >= args.size()) return ToolUsageError(a + " needs a value");
      const QString v = args[++i];
      if (a == "--filter") {
        if (v == "all") filter = FilterAll;
        else if (v == "normal") filter = FlagNormal;
        else if (v == "readonly") filter = FlagReadOnly;
        else return ToolUsageError(QString("--filter '%1' is not all, normal or readonly").arg(v));
      } else {
        if (v == "asc") order = 1;
        else if (v == "desc") order = 0;
        else return ToolUsageError(QString("--order '%1' is not asc or desc").arg(v));
      }
    } else if (a == "--grouped") {
      grouped = true;
    } else if (a.startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(a));
    } else if (folder.isEmpty()) {
      folder = a;
    } else {
      return ToolUsageError("give one FOLDER");
    }
  }
  if (folder.isEmpty())
    return ToolUsageError(ToolUsage("catalogue"));
  QJsonArray refused;
  DataDirStruct catalogue(RefusalsInto(refused));
  MemoryRecordingList list;
  if (const int error = LoadFolderCatalogue(folder, catalogue, list, filter, order, grouped)) return error;

  QJsonArray rows;
  for (int r = 0; r < list.RowCount(); ++r) {
    // "key" stays the lower-cased name that scripts have always matched on;
    // the recording's identity is its path.
    QJsonObject row{{"key", list.RowText(r, 3)},
                    {"type", list.RowText(r, 1)},
                    {"datetime", list.RowText(r, 2)},
                    {"name", list.RowText(r, 3)}};
    if (const RecordingEntry* e = catalogue.Entry(list.RowKey(r))) AddEntryFields(row, *e);
    rows.append(row);
  }
  const QJsonObject out{{"rows", rows}, {"refused", refused}};
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return 0;
}

// Constructed during static initialisation, before main runs, so the command needs no call from
// elsewhere to be registered.
const ToolCommandRegistration registration(
    {"catalogue", "FOLDER [--filter all|normal|readonly] [--order asc|desc] [--grouped]",
     "the recordings of a folder as the list shows them, and the refused files (JSON)", RunCatalogue});

}  // namespace
