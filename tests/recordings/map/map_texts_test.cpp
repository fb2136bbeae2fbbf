// The texts the program hands to the map page, and the scripted page's rules.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include "platform/network_state.h"
#include "recordings/map/map_texts.h"
#include "recordings/map/map_tiles.h"
#include "recordings/map/scripted_map_page.h"

namespace {

// Checks how GPS samples become JavaScript text for the map page, how a page with scripted answers
// reacts to being offline, unloaded or not ready, and how settings turn into tile templates and
// network modes. Most tests walk a table of inputs and expected results. Sample builds the GPS
// input: 'S' and 'W' negate the degrees while the micro part stays positive, so 48, 117300, 'S' is
// stored as -48 and 117300. Zero degrees cannot hold a minus, so there only the hemisphere letter
// tells the side.
GpsSample Sample(char status, char latH, int latD, int latU, char lngH, int lngD, int lngU) {
  GpsSample s;
  s.status = status;
  s.isRmc = 1;
  s.latHemisphere = latH;
  s.latDegrees = latH == 'S' ? -latD : latD;
  s.latMicro = latU;
  s.lngHemisphere = lngH;
  s.lngDegrees = lngH == 'W' ? -lngD : lngD;
  s.lngMicro = lngU;
  return s;
}

// The degrees already carry their sign and micro is the unsigned fraction in millionths; a
// hemisphere of 0 means no letter was given.
struct CoordinateCase {
  int degrees, micro;
  char hemisphere;
  const char* text;
};

TEST(MapTexts, CoordinatesHaveSixDecimalsAndTheHemisphereSign) {
  // The sign comes from the degrees or, when they are 0, from the letter: 0, 500000, 'W' gives
  // -0.500000. A true zero gets no minus even with 'W' or 'S'. The fraction is padded to six
  // digits, so 7 and 5 give 7.000005.
  const CoordinateCase cases[] = {
      {-48, 117300, 'S', "-48.117300"}, {0, 500000, 'W', "-0.500000"}, {11, 516660, 'E', "11.516660"},
      {48, 117300, 'N', "48.117300"},   {0, 0, 'W', "0.000000"},       {0, 0, 'S', "0.000000"},
      {-179, 999999, 'W', "-179.999999"}, {7, 5, 0, "7.000005"},     {-3, 1, 0, "-3.000001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MapCoordinateText(c.degrees, c.micro, c.hemisphere), QString(c.text)) << c.text;
}

struct TrackCase {
  const char* name;
  std::vector<GpsSample> samples;
  const char* route;
  const char* marker;
};

TEST(MapTexts, RouteAndMarkerTexts) {
  GpsSample notRmc = Sample('A', 'N', 1, 0, 'E', 2, 0);
  // The status stays 'A', so this flag alone must keep the sample from becoming the marker.
  notRmc.isRmc = 0;
  // The route takes every sample, valid or not, while the marker takes just the first valid one.
  // In the first case sample 0 has status 'V', so the marker stands at sample 1 and its desc is
  // that index; the valid third sample adds no second marker.
  const TrackCase cases[] = {
      {"three samples, the first valid one second",
       {Sample('V', 'N', 48, 117300, 'E', 11, 516660), Sample('A', 'S', 48, 117300, 'W', 0, 500000),
        Sample('A', 'N', 48, 118000, 'E', 11, 517000)},
       "[new google.maps.LatLng(48.117300, 11.516660), new google.maps.LatLng(-48.117300, -0.500000), "
       "new google.maps.LatLng(48.118000, 11.517000)]",
       "[{\"title\": \"-48.117300/-0.500000\",\"lat\": \"-48.117300\",\"lng\": \"-0.500000\",\"desc\": \"1\"}]"},
      {"none valid",
       {Sample('V', 'N', 1, 0, 'E', 2, 0), notRmc, Sample(0, 0, 0, 0, 0, 0, 0)},
       "[new google.maps.LatLng(1.000000, 2.000000), new google.maps.LatLng(1.000000, 2.000000), "
       "new google.maps.LatLng(0.000000, 0.000000)]",
       "[]"},
      {"one valid sample", {Sample('A', 'N', 35, 6, 'E', 139, 700000)},
       "[new google.maps.LatLng(35.000006, 139.700000)]",
       "[{\"title\": \"35.000006/139.700000\",\"lat\": \"35.000006\",\"lng\": \"139.700000\",\"desc\": \"0\"}]"},
      {"no samples", {}, "[]", "[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RouteText(c.samples), QString(c.route)) << c.name;
    EXPECT_EQ(MarkerText(c.samples), QString(c.marker)) << c.name;
  }
}

TEST(MapTexts, Scripts) {
  const GpsSample s = Sample('A', 'S', 48, 117300, 'W', 0, 500000);
  EXPECT_EQ(MoveToScript(s), QString("javascript:MoveTo(-48.117300, -0.500000);"));
  EXPECT_EQ(DrivePathScript("[a]", "[]"), QString("javascript:AddDrivePath([a], []);"));
  EXPECT_EQ(kShowNoticeScript, QString("javascript:ShowNotice(true);"));
  EXPECT_EQ(kHideNoticeScript, QString("javascript:ShowNotice(false);"));
  EXPECT_EQ(SpeedUnitScript(true), QString("javascript:SetSpeedUnit(\"mph\");"));
  EXPECT_EQ(SpeedUnitScript(false), QString("javascript:SetSpeedUnit(\"kmh\");"));
}

// Speeds are numbers with one decimal (anything else is unknown, -1); texts
// are JSON strings, so that a quote or a script tag stays text.
TEST(MapTexts, RouteSpeedsAreNumbersAndEscapedStrings) {
  EXPECT_EQ(RouteSpeedsScript({18.52, 0, -3, std::nan(""), std::numeric_limits<double>::infinity()}, {"0:00", "a\"b\\", "</script>", "%1", "\n"}),
            QString("javascript:SetRouteSpeeds([18.5,0,-1,-1,-1], [\"0:00\",\"a\\\"b\\\\\",\"</script>\",\"%1\",\"\\n\"]);"));
  EXPECT_EQ(RouteSpeedsScript({}, {}), QString("javascript:SetRouteSpeeds([], []);"));
}

// The scripts are the full list expected after both calls, in the order they were run.
struct PageCase {
  const char* name;
  bool online, loaded;
  int moveResult, pathResult;
  QStringList scripts;
};

TEST(ScriptedMapPage, OfflineDrawsWithTheOneLineNoticeAndAnUnloadedPageDropsTexts) {
  const GpsSample s = Sample('A', 'N', 1, 0, 'E', 2, 0);
  const PageCase cases[] = {
      {"online", true, true, 1, 1,
       {"javascript:MoveTo(1.000000, 2.000000);", "javascript:AddDrivePath([r], [m]);"}},
      {"offline: told once, then the move and the route as online", false, true, 1, 1,
       {kShowOfflineScript, "javascript:MoveTo(1.000000, 2.000000);", "javascript:AddDrivePath([r], [m]);"}},
      {"online, still loading", true, false, 1, 0, {}},
      {"offline, still loading", false, false, 1, 0, {}},
  };
  for (const auto& c : cases) {
    ScriptedMapPage page;
    page.online = c.online;
    page.loaded = c.loaded;
    EXPECT_EQ(page.SendMoveTo(s), c.moveResult) << c.name;
    EXPECT_EQ(page.SendDrivePath("[r]", "[m]"), c.pathResult) << c.name;
    EXPECT_EQ(page.scripts, c.scripts) << c.name;
  }
}

TEST(ScriptedMapPage, ThePageHearsWhenTheComputerGoesOfflineAndComesBack) {
  const GpsSample s = Sample('A', 'N', 1, 0, 'E', 2, 0);
  ScriptedMapPage page;
  page.online = false;
  page.loaded = false;
  page.SendMoveTo(s);  // dropped: told again once the page runs texts
  page.loaded = true;
  page.SendMoveTo(s);
  page.SendMoveTo(s);
  page.online = true;
  page.SendMoveTo(s);
  page.SendMoveTo(s);
  const QString move = "javascript:MoveTo(1.000000, 2.000000);";
  EXPECT_EQ(page.scripts, QStringList({kShowOfflineScript, move, move, kHideOfflineScript, move, move}));
}

TEST(ScriptedMapPage, ARouteClickWithinTheTrackSeeks) {
  ScriptedMapPage page;
  std::vector<int> seeks;
  page.SetRouteSeekHandler([&](int second) { seeks.push_back(second); });
  page.ClickRoute(2);  // no track
  page.SetTrackLength(5);
  for (int index : {-1, 0, 4, 5, 70000}) page.ClickRoute(index);
  EXPECT_EQ(seeks, std::vector<int>({0, 4}));
  page.SetRouteSeekHandler({});
  page.ClickRoute(1);
  EXPECT_EQ(seeks.size(), 2u);
}

TEST(ScriptedMapPage, ReadyAnswersAndReloads) {
  ScriptedMapPage page;
  page.online = false;  // the map needs no network to be ready
  page.readyAnswers = {1};
  EXPECT_EQ(page.CheckPageReady(), 1);
  page.online = true;
  page.readyAnswers = {-1, 1};
  EXPECT_EQ(page.CheckPageReady(), -1);
  EXPECT_EQ(page.reloads, 1);
  EXPECT_EQ(page.CheckPageReady(), 1);
  EXPECT_EQ(page.CheckPageReady(), 1);
  EXPECT_EQ(page.readyChecks, 4);
}

TEST(MapTiles, TheSettingGivesATemplate) {
  // A blank setting gives the public default. A plain folder gets the file scheme and the usual
  // tile path, without doubling a slash at its end. A setting that already has the placeholders
  // keeps its own pattern and extension, and a bare path gains only the scheme.
  const struct {
    const char* setting;
    const char* tileTemplate;
    bool local;
  } cases[] = {
      {"", "https://tile.openstreetmap.org/{z}/{x}/{y}.png", false},
      {"  ", "https://tile.openstreetmap.org/{z}/{x}/{y}.png", false},
      {"https://tiles.example.org/{z}/{x}/{y}.png", "https://tiles.example.org/{z}/{x}/{y}.png", false},
      {"/home/u/tiles", "file:///home/u/tiles/{z}/{x}/{y}.png", true},
      {"/home/u/tiles/", "file:///home/u/tiles/{z}/{x}/{y}.png", true},
      {"file:///srv/t", "file:///srv/t/{z}/{x}/{y}.png", true},
      {"file:///srv/t/{z}/{x}/{y}.jpg", "file:///srv/t/{z}/{x}/{y}.jpg", true},
      {"/srv/t/{z}-{x}-{y}.png", "file:///srv/t/{z}-{x}-{y}.png", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TileTemplateFor(c.setting), QString(c.tileTemplate)) << c.setting;
    // Asks about the finished template and not the raw setting, so a bare path is judged after it
    // has become a file URL.
    EXPECT_EQ(TilesAreLocal(TileTemplateFor(c.setting)), c.local) << c.setting;
  }
}

TEST(NetworkState, TheSettingForcesTheState) {
  // Case and surrounding spaces do not matter, and an unknown word such as "maybe" falls back to
  // Auto instead of forcing a state.
  const struct {
    const char* text;
    NetworkMode mode;
  } cases[] = {{"auto", NetworkMode::Auto},      {"online", NetworkMode::Online}, {"Offline", NetworkMode::Offline},
               {" online ", NetworkMode::Online}, {"", NetworkMode::Auto},       {"maybe", NetworkMode::Auto}};
  for (const auto& c : cases) EXPECT_EQ(NetworkModeFromText(c.text), c.mode) << c.text;
}

}  // namespace
