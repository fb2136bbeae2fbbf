#pragma once
// The map under the incident sheet's route: the tiles of the viewer's tile
// source (a folder on disk, or a server when the computer is online) that
// cover the route at the zoom that fits it into the box, as the map panel
// fits it (zoom 17 at most).
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

struct RouteMap {
  struct Tile {
    QImage image;
    QPointF at;  // its top left corner in the box
  };
  std::vector<Tile> tiles;  // empty when none could be had
  int zoom = 0;
  double left = 0, top = 0;  // the box's corner in world pixels at the zoom

  // Where a place lies in the box.
  QPointF At(double lat, double lng) const;
};

// Web Mercator world pixels (256 per tile) of a place at a zoom.
QPointF WorldPixel(double lat, double lng, int zoom);

// The map of the route (lat, lng) in a box of this size, with margin pixels
// kept free around it. tileTemplate: the map's address template ({z}, {x},
// {y}; file:// for a folder), empty for no tiles.
RouteMap LoadRouteMap(const std::vector<std::pair<double, double>>& route, QSize box, int margin,
                      const QString& tileTemplate);

// The viewer's tile template when its tiles can be had now: a folder
// always, a server only when the computer is online; else empty.
QString SheetTileTemplate();
