#include "app/view/view_state.h"

#include <QFileInfo>

#include "platform/app_settings.h"

namespace {

const char* const kKeys[] = {"volume",      "muted",        "speedUnit",       "lastFolder",
                             "snapshotFolder", "listShown", "mapShown",        "listPosition",
                             "mapPosition", "windowPosition", "tripsShown"};
constexpr int kMaxVolume = 128;

std::optional<bool> Flag(const QVariant& value) {
  const QString text = value.toString().trimmed().toLower();
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<int> Integer(const QVariant& value) {
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return number;
}

// "x,y" in whole pixels.
std::optional<QPoint> Point(const QVariant& value) {
  const QStringList parts = value.toString().split(',');
  if (parts.size() != 2) return std::nullopt;
  const std::optional<int> x = Integer(parts[0]), y = Integer(parts[1]);
  if (!x || !y) return std::nullopt;
  return QPoint(*x, *y);
}

QString PointText(const std::optional<QPoint>& point) {
  return point ? QString("%1,%2").arg(point->x()).arg(point->y()) : QString();
}

QString Folder(const QVariant& value) {
  const QString path = value.toString();
  if (path.isEmpty() || path.contains(QChar(0))) return {};
  const QFileInfo info(path);
  return info.isAbsolute() && info.isDir() ? path : QString();
}

std::optional<QPoint> Place(const QVariant& value, const QSize& size, const QList<QRect>& screens) {
  const std::optional<QPoint> point = Point(value);
  if (point && PlaceOnAScreen(*point, size, screens)) return point;
  return std::nullopt;
}

}  // namespace

bool PlaceOnAScreen(const QPoint& topLeft, const QSize& size, const QList<QRect>& screens) {
  const QRect window(topLeft, size.isValid() && !size.isEmpty() ? size : QSize(kMinimumOnScreen, kMinimumOnScreen));
  for (const QRect& screen : screens) {
    const QRect seen = window.intersected(screen);
    const int needW = std::min(kMinimumOnScreen, window.width()), needH = std::min(kMinimumOnScreen / 2, window.height());
    if (window.top() >= screen.top() && window.top() <= screen.bottom() && seen.width() >= needW &&
        seen.height() >= needH)
      return true;
  }
  return false;
}

ViewState CheckedViewState(const QVariantMap& stored, const QList<QRect>& screens, const StateSizes& sizes) {
  ViewState state;
  if (const std::optional<int> volume = Integer(stored.value("volume")); volume && *volume >= 0 && *volume <= kMaxVolume)
    state.volume = *volume;
  state.muted = Flag(stored.value("muted")).value_or(false);
  const QString unit = stored.value("speedUnit").toString().trimmed().toLower();
  state.mph = unit == "mph";
  state.lastFolder = Folder(stored.value("lastFolder"));
  state.snapshotFolder = Folder(stored.value("snapshotFolder"));
  state.listShown = Flag(stored.value("listShown")).value_or(true);
  state.mapShown = Flag(stored.value("mapShown")).value_or(true);
  state.tripsShown = Flag(stored.value("tripsShown")).value_or(false);
  state.listPosition = Place(stored.value("listPosition"), sizes.list, screens);
  state.mapPosition = Place(stored.value("mapPosition"), sizes.map, screens);
  state.windowPosition = Place(stored.value("windowPosition"), sizes.window, screens);
  return state;
}

QVariantMap StoredViewState(const ViewState& state) {
  return {{"volume", QString::number(state.volume)},
          {"muted", state.muted ? "true" : "false"},
          {"speedUnit", state.mph ? "mph" : "kmh"},
          {"lastFolder", state.lastFolder},
          {"snapshotFolder", state.snapshotFolder},
          {"listShown", state.listShown ? "true" : "false"},
          {"mapShown", state.mapShown ? "true" : "false"},
          {"tripsShown", state.tripsShown ? "true" : "false"},
          {"listPosition", PointText(state.listPosition)},
          {"mapPosition", PointText(state.mapPosition)},
          {"windowPosition", PointText(state.windowPosition)}};
}

ViewState ReadViewState(const QList<QRect>& screens, const StateSizes& sizes) {
  QVariantMap stored;
  for (const char* key : kKeys) {
    const QString value = ReadSettingString(kStateGroup, key, QString());
    if (!value.isNull()) stored.insert(key, value);
  }
  return CheckedViewState(stored, screens, sizes);
}

void WriteViewState(const ViewState& state) { WriteSettings(kStateGroup, StoredViewState(state)); }

void ForgetViewState() { RemoveSettingGroup(kStateGroup); }
