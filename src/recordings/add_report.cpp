#include "recordings/add_report.h"

#include <algorithm>

#include "platform/native_path.h"
#include "recordings/recording_file.h"
#include "skin/local_strings.h"

namespace {

constexpr int kStringFilesNotAdded = 261;
// Names shown in the message itself; the details list them all.
constexpr int kNamesShown = 5;

struct Reason {
  int stringNumber;
  std::vector<QString> paths;
};

}  // namespace

AddMessage ComposeAddMessage(const std::vector<AddRefusal>& refusals, std::uint16_t language) {
  if (refusals.empty()) return {};
  if (refusals.size() == 1)
    return {LoadLocalString(refusals[0].stringNumber, language) + "\n( " + DisplayPath(refusals[0].path) + " )", {}};

  std::vector<Reason> reasons;  // in the order first met
  for (const AddRefusal& r : refusals) {
    auto it = std::find_if(reasons.begin(), reasons.end(),
                           [&](const Reason& reason) { return reason.stringNumber == r.stringNumber; });
    if (it == reasons.end()) it = reasons.insert(reasons.end(), Reason{r.stringNumber, {}});
    it->paths.push_back(r.path);
  }
  // Each reason's files by name, whatever order the folder listed them in.
  for (Reason& reason : reasons) std::sort(reason.paths.begin(), reason.paths.end());
  QString text = LoadLocalString(kStringFilesNotAdded, language).arg(refusals.size());
  QString details;
  int shown = 0;
  for (const Reason& reason : reasons) {
    const QString why = LoadLocalString(reason.stringNumber, language);
    text += QString("\n\n%1 (%2)").arg(why).arg(reason.paths.size());
    std::size_t i = 0;
    for (; i < reason.paths.size() && shown < kNamesShown; ++i, ++shown)
      text += "\n    " + DisplayPath(RecordingFileName(reason.paths[i]));
    if (i < reason.paths.size()) text += QString("\n    … (+%1)").arg(reason.paths.size() - i);
    if (!details.isEmpty()) details += "\n\n";
    details += why;
    for (const QString& path : reason.paths) details += "\n" + DisplayPath(path);
  }
  return {text, details};
}
