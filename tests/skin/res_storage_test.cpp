// ResStorage::Load over archives made for each case: the order of the steps,
// the progress texts, the configuration, the skin item tables and lookups.
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

#include "skin/archive_fixture.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "support/test_paths.h"

namespace {

// These tests build a small archive in a temporary folder, open it with a matching key file and
// check what Load returned, which texts it sent and what it filed. Item, Counter and Description
// produce the XML; MakeSkin adds the configuration, Make writes the archive, and the fixture's
// Load collects the progress texts. The string bundle is loaded once for the suite, before SetUp
// reads the label that the percentage checks need. Tests that load several archives clear the
// collected texts between them, because the list keeps growing otherwise.
QByteArray Item(const char* type, const char* id, int x = 0, int y = 0, int w = 10, int h = 10,
                const QByteArray& images = "") {
  // The texts go in unescaped, so `images` can carry whole child elements such as
  // <normal>b.bmp</normal>. The id is written as given and is read as hexadecimal: "10000001" is
  // looked up as 0x10000001.
  return QByteArray("<item><type>") + type + "</type><id>" + id + "</id><location><x>" +
         QByteArray::number(x) + "</x><y>" + QByteArray::number(y) +
         "</y></location><size><width>" + QByteArray::number(w) + "</width><height>" +
         QByteArray::number(h) + "</height></size><image>" + images + "</image></item>";
}

QByteArray Counter(int n) {
  return "<item><type>counter</type><counter>" + QByteArray::number(n) + "</counter></item>";
}

QByteArray Description(const QByteArray& items) { return "<component>" + items + "</component>"; }

// The folder named here decides where the description is sought, so MakeSkin has to store it under
// look.
const QByteArray kConfig = "<?xml version=\"1.0\"?><cfg><skin0>look</skin0></cfg>";

class Storage : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }
  static void TearDownTestSuite() { UnloadStringBundle(); }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The same text serves twice: as the key file that ResStorage reads and as the source of the
    // archive's password in Make. Changing one without the other would leave the archive
    // unreadable.
    keyText = fixture::KeyFileText('s');
    keyPath = fixture::WriteFile(QDir(dir.path()), "ResStorage.key", keyText);
    // The label depends on the user's language, so it is looked up rather than written out in the
    // expectations. It must not be empty, or Percentages could not tell progress texts from
    // others.
    label = LoadLocalString(169, UserUiLanguage());
    ASSERT_FALSE(label.isEmpty());
  }

  // A storage over an archive of these members; Load reports into `texts`.
  std::unique_ptr<ResStorage> Make(const fixture::Members& members) {
    // The running number gives a1.res, a2.res and so on, so a test that loops over cases does not
    // write over an archive made earlier.
    const QString path = QDir(dir.path()).filePath(QString("a%1.res").arg(++archives));
    // This is EXPECT because gtest's ASSERT macros return without a value and so cannot be used in
    // a function that returns one.
    EXPECT_TRUE(fixture::WriteArchive(path, members, fixture::PasswordOf(keyText)));
    return std::make_unique<ResStorage>(path, keyPath);
  }
  std::unique_ptr<ResStorage> MakeSkin(const QByteArray& description, fixture::Members more = {}) {
    // Both are put in front of the extra members, the configuration last, so the archive starts
    // with cfg.xml, then skin.xml. The description's name has a backslash here while other tests
    // store it with a slash; both forms must load.
    more.prepend({"look\\skin.xml", description});
    more.prepend({"cfg/cfg.xml", kConfig});
    return Make(more);
  }
  bool Load(ResStorage& storage) {
    return storage.Load([this](const QString& text) { texts.append(text); });
  }
  // The percentages sent, without the label.
  QStringList Percentages() const {
    QStringList out;
    for (const QString& text : texts) {
      // The text must start with the label and a space, which drops the configuration message. For
      // "<label> 25%" the part kept is "25%".
      if (text.startsWith(label + " ")) out.append(text.mid(label.size() + 1));
    }
    return out;
  }

  QTemporaryDir dir;
  QByteArray keyText;
  QString keyPath, label;
  QStringList texts;
  int archives = 0;
};

// Without a counter the total is 255 and the division truncates: item 2 gives 200/255, still 0%,
// item 3 gives 300/255, so 1%, and item 10 gives 1000/255, so 3%. The closing 100% is sent
// whatever the count reached.
TEST_F(Storage, ProgressCountsAgainst255WithoutACounter) {
  QByteArray items;
  // Base 16 is needed because ids are read as hexadecimal; the ten items get 0x10000100 to
  // 0x10000109.
  for (int i = 0; i < 10; ++i) items += Item("dummy", QByteArray::number(0x10000100 + i, 16));
  auto storage = MakeSkin(Description(items));
  ASSERT_TRUE(Load(*storage));
  EXPECT_EQ(texts.first(), "Loading the configuration file...");
  EXPECT_EQ(Percentages(), QStringList({"0%", "0%", "1%", "1%", "1%", "2%", "2%", "3%", "3%", "3%", "100%"}));
  // One configuration text, ten items and the final 100% make twelve.
  EXPECT_EQ(texts.size(), 12);
  EXPECT_EQ(storage->Items(SkinKind::Dummy).size(), 10u);
  EXPECT_EQ(storage->SkinFolder(), "look");
  EXPECT_EQ(storage->UiLanguage(), UserUiLanguage());
  EXPECT_FALSE(storage->LoadedArchivePath().isEmpty());
}

// The counter is a divisor, not a limit: with 4 announced and 5 items present the fifth reports
// 125%, and 100% still follows. Zero and negative counters fall back to 255, which also avoids a
// division by zero.
TEST_F(Storage, ACounterItemSetsTheTotal) {
  struct Case {
    int counter;
    QStringList expected;
  };
  const Case cases[] = {
      {4, {"25%", "50%", "75%", "100%", "125%", "100%"}},
      {0, {"0%", "0%", "1%", "1%", "1%", "100%"}},
      {-3, {"0%", "0%", "1%", "1%", "1%", "100%"}},
  };
  for (const Case& c : cases) {
    texts.clear();
    QByteArray items = Counter(c.counter);
    for (int i = 0; i < 5; ++i) items += Item("static", QByteArray::number(0x10000200 + i, 16));
    auto storage = MakeSkin(Description(items));
    ASSERT_TRUE(Load(*storage));
    EXPECT_EQ(Percentages(), c.expected) << "counter " << c.counter;
    // The counter element itself is neither filed nor counted as one of the items.
    EXPECT_EQ(storage->Items(SkinKind::Static).size(), 5u);
  }
}

// Five items follow the counter of 10. The unknown types at places 1, 2 and 4 advance the count
// without sending a text, so the button at place 3 reports 30% and the slider at place 5 reports
// 50%.
TEST_F(Storage, ItemsOfNoKindAreCountedButNotFiled) {
  // "Button" is not "button"; a counter that is not first is no counter.
  const QByteArray items = Counter(10) + Item("Button", "10000001") + Item("counter", "10000002") +
                           Item("button", "10000003") + Item("", "10000004") + Item("slider", "10000005");
  auto storage = MakeSkin(Description(items));
  ASSERT_TRUE(Load(*storage));
  EXPECT_EQ(Percentages(), QStringList({"30%", "50%", "100%"}));
  EXPECT_FALSE(storage->GetImages(0x10000001));
  EXPECT_TRUE(storage->GetRect(0x10000002).IsNull());
  EXPECT_TRUE(storage->GetImages(0x10000003));
  EXPECT_TRUE(storage->GetImages(0x10000005));
}

// An item lacking an id, location or size, or with a text that is no number, is passed over and
// Load still succeeds. That differs from numbers that are readable but out of range, which make
// the whole description fail.
TEST_F(Storage, UnusableItemsCommentsAndTextAreSkipped) {
  const QByteArray items =
      "<!-- a comment before the first item -->" + Item("dummy", "10000001") +
      "<!-- between items -->loose text" +
      "<item><type>dummy</type><location><x>1</x><y>1</y></location><size><width>1</width><height>1</height></size></item>" +
      "<item><type>dummy</type><id>10000003</id><size><width>1</width><height>1</height></size></item>" +
      "<item><type>dummy</type><id>10000004</id><location><x>1</x><y>1</y></location></item>" +
      "<item><type>dummy</type><id>zz</id><location><x>1</x><y>1</y></location><size><width>1</width><height>1</height></size></item>" +
      "<item><type>dummy</type><id>10000006</id><location><x>a</x><y>1</y></location><size><width>1</width><height>1</height></size></item>" +
      "<item/><item><type/></item>" +
      "<item><type>button</type><id>10000008</id><location><x>1</x><y>2</y></location><size><width>3</width><height>4</height></size></item>" +
      Item("static", "10000009", 0, 0, 1, 1, "<start/><middle></middle><end>   </end>");
  auto storage = MakeSkin(Description(items));
  ASSERT_TRUE(Load(*storage));
  EXPECT_TRUE(storage->GetImages(0x10000001));
  // The items with no id or with "zz" have no key to look up; the size check below covers them by
  // allowing one dummy in total.
  for (std::int32_t id : {0x10000003, 0x10000004, 0x10000006}) EXPECT_FALSE(storage->GetImages(id)) << id;
  EXPECT_EQ(storage->Items(SkinKind::Dummy).size(), 1u);
  // A button without an image element is filed, without images.
  const auto button = ImagesOf<ButtonImages>(storage->GetImages(0x10000008));
  EXPECT_TRUE(button.normal.isNull() && button.mask.isNull());
  // Rectangles are kept as edges, not as sizes: x 1 with width 3 gives right 4, and y 2 with
  // height 4 gives bottom 6.
  EXPECT_EQ(storage->GetRect(0x10000008), (SkinRect{1, 2, 4, 6}));
  EXPECT_TRUE(ImagesOf<StaticImages>(storage->GetImages(0x10000009)).start.isNull());
}

// When kinds share an id, images and rectangles are searched in different orders. Images prefer
// button to static and static to slider; rectangles prefer button to static but slider to static.
// The static item is written first in both pairs, so document order cannot explain the results.
TEST_F(Storage, LookupsSearchTheKindsInTheirOwnOrders) {
  const QByteArray items =
      Item("static", "10000010", 5, 5, 5, 5, "<start>s.bmp</start>") +
      Item("button", "10000010", 1, 1, 1, 1, "<normal>b.bmp</normal>") +
      Item("static", "10000020", 7, 7, 7, 7, "<start>s.bmp</start>") +
      Item("slider", "10000020", 2, 2, 2, 2, "<thumb_normal>b.bmp</thumb_normal>") +
      // The first item of an id stays within a kind.
      Item("dummy", "10000030", 110, 60, 30, 20, "<bg>b.bmp</bg>") +
      Item("dummy", "10000030", 0, 0, 1, 1, "<bg>s.bmp</bg>") +
      Item("list", "80000001", -4, 9, 8, 3);
  // The two bitmaps differ in width, 2 and 3 pixels, so the width of a returned image tells which
  // item answered.
  QImage one(2, 1, QImage::Format_RGB32), two(3, 1, QImage::Format_RGB32);
  one.fill(Qt::red);
  two.fill(Qt::green);
  auto storage = MakeSkin(Description(items), {{"look/b.bmp", fixture::Bmp(one)}, {"look/s.bmp", fixture::Bmp(two)}});
  ASSERT_TRUE(Load(*storage));

  EXPECT_EQ(ImagesOf<ButtonImages>(storage->GetImages(0x10000010)).normal.width(), 2) << "button's images";
  EXPECT_EQ(storage->GetRect(0x10000010), (SkinRect{1, 1, 2, 2})) << "button's rectangle";
  EXPECT_EQ(ImagesOf<StaticImages>(storage->GetImages(0x10000020)).start.width(), 3) << "static's images";
  EXPECT_EQ(storage->GetRect(0x10000020), (SkinRect{2, 2, 4, 4})) << "slider's rectangle";
  EXPECT_EQ(ImagesOf<DummyImages>(storage->GetImages(0x10000030)).bg.width(), 2) << "first dummy";

  SkinRect out{9, 9, 9, 9};
  // This overload fills the caller's rectangle and returns a reference to it. The origin is
  // subtracted from all edges: 110-100 and 60-50 give 10 and 10, 140-100 gives 40 and 80-50 gives
  // 30.
  EXPECT_EQ(&storage->GetRect(out, 0x10000030, 100, 50), &out);
  EXPECT_EQ(out, (SkinRect{10, 10, 40, 30}));
  // An unknown id yields an all-zero rectangle that is not shifted by the origin; otherwise it
  // would read -100, -50.
  EXPECT_EQ(storage->GetRect(0x7fffffff, 100, 50), (SkinRect{})) << "no such id";
  EXPECT_FALSE(storage->GetImages(0x7fffffff));
  // An id with the top bit set is a negative key, found all the same.
  EXPECT_EQ(storage->GetRect(static_cast<std::int32_t>(0x80000001u)), (SkinRect{-4, 9, 4, 12}));
  EXPECT_TRUE(std::holds_alternative<ListImages>(*storage->GetImages(static_cast<std::int32_t>(0x80000001u))));
}

// The folder and the file name both differ in case between the archive and the description. A
// missing member or a broken bitmap leaves just that image null and does not fail Load.
TEST_F(Storage, ImagesAreFoundInAnyLetterCaseAndMissingOnesStayNull) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  const QByteArray items = Item("button", "10000001", 0, 0, 4, 3,
                                "<normal>Play_N.BMP</normal><hover>missing.bmp</hover><mask>not_a_bitmap.bmp</mask>");
  auto storage = MakeSkin(Description(items), {{"LOOK/play_n.bmp", fixture::Bmp(image)},
                                               {"look/not_a_bitmap.bmp", "BM garbage"}});
  ASSERT_TRUE(Load(*storage));
  const auto button = ImagesOf<ButtonImages>(storage->GetImages(0x10000001));
  ASSERT_FALSE(button.normal.isNull());
  EXPECT_EQ(button.normal.size(), QSize(4, 3));
  // The mask drops the alpha byte, so the comparison covers colour alone.
  EXPECT_EQ(button.normal.pixel(0, 0) & 0xffffff, 0xff00ffu);
  EXPECT_TRUE(button.hover.isNull());
  EXPECT_TRUE(button.press.isNull());
  EXPECT_TRUE(button.mask.isNull());
  // The name is given without a folder, and the bitmap is found in the skin's folder.
  EXPECT_FALSE(storage->LoadBitmap("PLAY_n.bmp").isNull());
}

// The second call has to fail before it sends a text or touches the tables, so a storage already
// in use keeps its items, folder and open archive.
TEST_F(Storage, ASecondLoadFailsAndChangesNothing) {
  auto storage = MakeSkin(Description(Item("button", "10000001", 1, 2, 3, 4)));
  ASSERT_TRUE(Load(*storage));
  texts.clear();
  EXPECT_FALSE(Load(*storage));
  EXPECT_TRUE(texts.isEmpty());
  EXPECT_TRUE(storage->IsOpen());
  EXPECT_EQ(storage->GetRect(0x10000001), (SkinRect{1, 2, 4, 6}));
  EXPECT_EQ(storage->SkinFolder(), "look");
  // The member was stored with a slash and is read here with a backslash.
  EXPECT_TRUE(storage->ReadMember("cfg\\cfg.xml"));
}

// Load stops after its first text in all these cases. Most archives do contain look/skin.xml, so
// the failure comes from the configuration and not from an absent description.
TEST_F(Storage, AMissingConfigurationOrDescriptionFailsBeforeTheLabel) {
  struct Case {
    const char* what;
    fixture::Members members;
  };
  const QByteArray skin = Description(Item("dummy", "10000001"));
  const Case cases[] = {
      {"no configuration", {{"look/skin.xml", skin}}},
      {"no skin description", {{"cfg/cfg.xml", kConfig}}},
      {"no cfg element: the description is looked up as \\skin.xml",
       {{"cfg/cfg.xml", "<config><skin0>look</skin0></config>"}, {"look/skin.xml", skin}, {"skin.xml", skin}}},
      {"no skin0", {{"cfg/cfg.xml", "<cfg><skin1>look</skin1></cfg>"}, {"look/skin.xml", skin}}},
      {"empty skin0", {{"cfg/cfg.xml", "<cfg><skin0></skin0></cfg>"}, {"look/skin.xml", skin}}},
      {"skin0 too long", {{"cfg/cfg.xml", "<cfg><skin0>" + QByteArray(256, 'x') + "</skin0></cfg>"}, {"look/skin.xml", skin}}},
      {"not XML", {{"cfg/cfg.xml", "\x01\x02garbage<<"}, {"look/skin.xml", skin}}},
  };
  for (const Case& c : cases) {
    texts.clear();
    auto storage = Make(c.members);
    EXPECT_FALSE(Load(*storage)) << c.what;
    EXPECT_EQ(texts, QStringList({"Loading the configuration file..."})) << c.what;
    EXPECT_TRUE(storage->Items(SkinKind::Dummy).empty()) << c.what;
  }
}

// The archive also holds other/skin.xml, which would load without items. Looking up the dummy
// therefore shows that the first cfg was followed. Two top-level elements are not well-formed XML,
// so the reader has to accept more than strict XML.
TEST_F(Storage, OnlyTheFirstCfgCountsAndOtherChildrenAreIgnored) {
  const QByteArray config =
      "<cfg><theme>x</theme><skin0>look</skin0><skin1>other</skin1></cfg><cfg><skin0>other</skin0></cfg>";
  const QByteArray skin = Description(Item("dummy", "10000001"));
  auto storage = Make({{"cfg/cfg.xml", config}, {"look/skin.xml", skin}, {"other/skin.xml", Description("")}});
  ASSERT_TRUE(Load(*storage));
  EXPECT_EQ(storage->SkinFolder(), "look");
  EXPECT_TRUE(storage->GetImages(0x10000001));
}

// A description that is not whole XML, or from which no window would get a
// control, is damaged: Load fails with the reason and files nothing.
TEST_F(Storage, ADescriptionThatDoesNotParseOrHoldsNoComponentIsDamaged) {
  struct Case {
    const char* what;
    QByteArray text;
    const char* reason;
  };
  const QByteArray item = Item("dummy", "10000001");
  const QByteArray deep = QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000);
  QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY e" + QByteArray::number(i) + " \"" + ("&e" + QByteArray::number(i - 1) + ";").repeated(10) +
            "\">";
  bomb += "]><b>&e9;</b>";
  const Case cases[] = {
      {"no component element", "<skin/>", "no component element"},
      {"an empty component", "<component/>", "no skin item in its component"},
      {"no item element", "<component><other/></component>", "no skin item in its component"},
      {"a counter only", Description(Counter(3)), "no skin item of a kind the windows use"},
      {"items of no kind", Description(Item("Button", "10000001")), "no skin item of a kind the windows use"},
      {"nesting 200000 deep", Description(item + deep), "not well-formed XML: XML_ELEMENT_DEPTH_EXCEEDED"},
      {"an entity bomb", bomb, "no component element"},
      {"cut short", Description(item).chopped(5), "not well-formed XML: "},
      {"a second root after the component", Description(item) + "<component>", "not well-formed XML: "},
  };
  for (const Case& c : cases) {
    texts.clear();
    auto storage = MakeSkin(c.text);
    EXPECT_FALSE(Load(*storage)) << c.what;
    EXPECT_TRUE(storage->LoadError().startsWith("the skin description is damaged (" + QString(c.reason)))
        << c.what << ": " << storage->LoadError().toStdString();
    for (SkinKind kind : {SkinKind::Button, SkinKind::Slider, SkinKind::Static, SkinKind::List,
                          SkinKind::Dummy, SkinKind::Combobox})
      EXPECT_TRUE(storage->Items(kind).empty()) << c.what;
    EXPECT_FALSE(texts.contains(label + " 100%")) << c.what;
  }
}

// Two members named as the description, the one read first well formed or
// not: which is the skin cannot be told.
TEST_F(Storage, TwoDescriptionMembersAreDamaged) {
  const QByteArray good = Description(Item("dummy", "10000001"));
  for (const auto& [first, second] : {std::pair{good, QByteArray("<component>")}, std::pair{QByteArray("<x/>"), good}}) {
    auto storage = Make({{"cfg/cfg.xml", kConfig}, {"look\\skin.xml", first}, {"LOOK/Skin.xml", second}});
    EXPECT_FALSE(Load(*storage));
    EXPECT_EQ(storage->LoadError(), "the skin description is damaged (the archive holds more than one)");
    EXPECT_TRUE(storage->Items(SkinKind::Dummy).empty());
  }
}

// An item with these texts as its numbers (nullptr: the element is empty).
QByteArray RawItem(const char* x, const char* y, const char* w, const char* h) {
  // A null text gives <x/> and an empty one gives <x></x>, so both spellings of an empty element
  // can be tried.
  auto field = [](const char* name, const char* text) {
    return text ? QByteArray("<") + name + ">" + text + "</" + name + ">" : QByteArray("<") + name + "/>";
  };
  return "<item><type>button</type><id>10000002</id><location>" + field("x", x) + field("y", y) +
         "</location><size>" + field("width", w) + field("height", h) + "</size></item>";
}

// Numbers that no rectangle could be drawn with make the description damaged:
// Load fails with a reason and files nothing, not even the sound items.
TEST_F(Storage, RectanglesThatCannotBeDrawnMakeTheDescriptionDamaged) {
  struct Case {
    const char *x, *y, *w, *h, *reason;
  };
  // Numbers too long for 64 bits are clamped to the nearest 64-bit limit before the range check,
  // which is why the reason shows 9223372036854775807. In the last two cases both numbers are
  // within range, but 16000+385 and 10000+6385 come to 16385, one past the limit.
  const Case cases[] = {
      {"0", "0", "65536", "10", "width 65536 is outside 0..16384"},
      {"0", "0", "10", "1073741824", "height 1073741824 is outside 0..16384"},
      {"2147483647", "0", "10", "10", "x 2147483647 is outside -16384..16384"},
      {"0", "-2147483648", "10", "10", "y -2147483648 is outside -16384..16384"},
      {"0", "0", "-1", "10", "width -1 is outside 0..16384"},
      {"0", "0", "99999999999999999999", "10", "width 9223372036854775807 is outside"},
      {"0", "0", "-99999999999999999999", "10", "width -9223372036854775808 is outside"},
      {"16000", "0", "385", "10", "the rectangle ends beyond 16384 pixels"},
      {"0", "10000", "1", "6385", "the rectangle ends beyond 16384 pixels"},
  };
  for (const Case& c : cases) {
    texts.clear();
    // The sound item stands before the bad one, so finding no dummy afterwards shows that items
    // already read are not kept.
    auto storage = MakeSkin(Description(Item("dummy", "10000001") + RawItem(c.x, c.y, c.w, c.h)));
    EXPECT_FALSE(Load(*storage)) << c.reason;
    EXPECT_TRUE(storage->LoadError().contains("skin description is damaged")) << c.reason;
    EXPECT_TRUE(storage->LoadError().contains("skin item 10000002: " + QString(c.reason)))
        << storage->LoadError().toStdString();
    EXPECT_TRUE(storage->Items(SkinKind::Dummy).empty()) << c.reason;
    EXPECT_EQ(storage->GetRect(0x10000001), SkinRect{}) << c.reason;
    EXPECT_FALSE(texts.contains(label + " 100%")) << c.reason;
  }
}

// The largest numbers allowed, "-0" and empty or absent numbers (the item is
// skipped, as before) load.
TEST_F(Storage, RectanglesAtTheLimitsLoad) {
  const QByteArray items = "<item><type>dummy</type><id>10000001</id><location><x>-16384</x><y>-0</y>"
                           "</location><size><width>16384</width><height>16384</height></size></item>" +
                           RawItem("", "0", "1", "1") + RawItem(nullptr, "0", "1", "1") +
                           RawItem("0", "0", "x", "1");
  auto storage = MakeSkin(Description(items));
  ASSERT_TRUE(Load(*storage)) << storage->LoadError().toStdString();
  EXPECT_TRUE(storage->LoadError().isEmpty());
  // The right edge is -16384+16384, so 0, and the bottom edge is exactly 16384, the furthest
  // allowed.
  EXPECT_EQ(storage->GetRect(0x10000001), (SkinRect{-16384, 0, 0, 16384}));
  EXPECT_TRUE(storage->Items(SkinKind::Button).empty());
  // An origin far away saturates instead of wrapping.
  EXPECT_EQ(storage->GetRect(0x10000001, INT_MIN, INT_MAX),
            (SkinRect{INT_MAX - 16383, INT_MIN + 1, INT_MAX, INT_MIN + 16385}));
}

// The description given as text, without an archive: the same reader.
TEST_F(Storage, ADescriptionTextIsReadWithoutAnArchive) {
  ResStorage storage(dir.filePath("none.res"), keyPath);
  // The result is empty when the text was read and holds the reason when it is damaged, so false
  // means success here.
  EXPECT_FALSE(storage.ReadDescriptionText(Description(Item("dummy", "10000001", 5, 6, 7, 8))));
  EXPECT_EQ(storage.GetRect(0x10000001), (SkinRect{5, 6, 12, 14}));
  const auto damage = storage.ReadDescriptionText(Description(RawItem("0", "0", "65536", "1")));
  ASSERT_TRUE(damage);
  EXPECT_EQ(*damage, "skin item 10000002: width 65536 is outside 0..16384");
  // The dummy filed by the first text is gone as well: a damaged text empties the tables instead
  // of leaving the earlier items.
  EXPECT_TRUE(storage.Items(SkinKind::Dummy).empty());
}

}  // namespace
