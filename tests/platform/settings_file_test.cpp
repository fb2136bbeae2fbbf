// The settings reader: the INI text read as Qt's settings store reads it,
// and the settings files read without ever waiting on or allocating for a
// file that is not one.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app_settings.h"
#include "platform/settings_file.h"
#include "support/special_files.h"

namespace {

// Texts as users and Qt's settings store write them; each is read by our
// reader and by QSettings, and the two must agree on every key.
TEST(SettingsText, ReadsAsQtsSettingsStoreReadsIt) {
  const char* const texts[] = {
      "[Settings]\nSystemColor\\clrBase=13158600\nMap\\tileUrl=/home/me/tiles\nMap\\network=offline\n",
      "[Settings]\r\nMap\\tileUrl = https://tile.example/{z}/{x}/{y}.png \r\n",
      "\xef\xbb\xbf[Settings]\nMap\\network=online\n",
      "; a comment\n[Settings] ; here too\n  Map\\network=auto ; and here\n",
      "[Settings]\nMap\\tileUrl=\"  /a path/with spaces  \"\nMap\\network=\"off\"line\n",
      "[Settings]\nMap\\tileUrl=\"a;b=c,d\"\nlist=one, two ,three\nquotedlist=\" one \",two\n",
      "[Settings]\nescapes=tab\\there\\nnew\\x41\\101\\\\ \\\"q\\\" \\z\nhex=\\x263a!\n",
      "[Settings]\ncontinued=one\\\ntwo\\\r\nthree\n",
      "[General]\ntop=1\n[%General]\ninner=2\n[general]\ntop2=3\n",
      "[Set%74ings]\nMap%5CtileUrl=x\nsnow%U2603man=y\nbad%zz=z\nend%=w\n",
      "[Settings]\nkey=first\n[Other]\nkey=other\n[Settings]\nkey=second\n",
      "[Settings]\nat=@@home\nstr=@String(text)\nbytes=@ByteArray(raw)\nunknown=@Unknown(x)\n",
      "[Settings]\nno equals sign here\n#hash=1\n=empty key\nempty=\nonly spaces=   \n",
      "[Settings\nopen=1\n[ Spaced ]\nspaced=2\n",
      "[Settings]\nunfinished=\"quote runs on\nnext=line\n",
      "[Settings]\nutf8=K\xc3\xb6ln \xe6\x9d\xb1\xe4\xba\xac\n",
      "top=1\n[]\nempty section=2\n[a]\n\\\\b=3\n",
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int n = 0;
  for (const char* text : texts) {
    const QString path = QDir(dir.path()).filePath(QString("case%1.ini").arg(++n));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
    QSettings qt(path, QSettings::IniFormat);
    const SettingsValues ours = ParseSettingsText(QByteArray(text));
    QStringList ourKeys;
    for (const auto& [key, value] : ours) ourKeys.append(key);
    // Keys with an empty part are Qt's too, but no lookup can reach them.
    QStringList qtKeys;
    for (const QString& key : qt.allKeys()) {
      if (NormalSettingsKey(key) == key) qtKeys.append(key);
    }
    qtKeys.sort();
    EXPECT_EQ(ourKeys, qtKeys) << text;
    for (const QString& key : qtKeys) {
      const QVariant theirs = qt.value(key);
      const auto it = ours.find(key);
      if (it == ours.end()) continue;
      EXPECT_EQ(it->second.toString(), theirs.toString()) << text << " key " << key.toStdString();
      EXPECT_EQ(it->second.toStringList(), theirs.toStringList()) << text << " key " << key.toStdString();
    }
  }
}

TEST(SettingsText, ValuesOfKindsTheProgramDoesNotReadAreNone) {
  const SettingsValues values = ParseSettingsText(
      "[Settings]\nrect=@Rect(1 2 3 4)\nvariant=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\"\ninvalid=@Invalid()\n");
  for (const char* key : {"Settings/rect", "Settings/variant", "Settings/invalid"}) {
    ASSERT_EQ(values.count(key), 1u) << key;
    EXPECT_FALSE(values.at(key).isValid()) << key;
  }
}

class SettingsFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetUserSettingsFolder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Roavix"));
  }
  void TearDown() override { SetUserSettingsFolder({}); }
  QString AppFile() const { return QDir(dir.path()).filePath("Roavix/Roavix.conf"); }
  QString OrgFile() const { return QDir(dir.path()).filePath("Roavix.conf"); }
  static void Write(const QString& path, const QByteArray& text) {
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QTemporaryDir dir;
};

TEST_F(SettingsFiles, TheUsersFileWinsOverTheOrganisationsAndChangesAreSeen) {
  EXPECT_EQ(SettingsFilePaths().mid(0, 2), QStringList({AppFile(), OrgFile()}));
  Write(OrgFile(), "[Settings]\nSystemColor\\clrBase=7\nMap\\network=online\n");
  Write(AppFile(), "[Settings]\nMap\\network=offline\n");
  EXPECT_EQ(ReadSettingString("Settings/Map", "network", "auto"), "offline");
  EXPECT_EQ(ReadSettingInt("Settings/SystemColor", "clrBase", -1), 7);
  EXPECT_EQ(ReadSettingString("Settings/Map", "tileUrl", "none"), "none");

  Write(AppFile(), "[Settings]\nMap\\network=online, but a list\nSystemColor\\clrBase=blue\n");
  EXPECT_EQ(ReadSettingString("Settings/Map", "network", "auto"), "") << "a list is no text";
  EXPECT_EQ(ReadSettingInt("Settings/SystemColor", "clrBase", -1), -1) << "not a number";

  // What the store writes, the reader reads.
  QFile::remove(AppFile());
  WriteSetting("Settings/Map", "tileUrl", "/tiles, \"here\"; and there");
  WriteSetting("Settings/SystemColor", "clrBase", 4242);
  EXPECT_EQ(ReadSettingString("Settings/Map", "tileUrl", {}), "/tiles, \"here\"; and there");
  EXPECT_EQ(ReadSettingInt("Settings/SystemColor", "clrBase", -1), 4242);
}

TEST_F(SettingsFiles, AFileThatIsNoSettingsFileLeavesTheDefaults) {
  Write(OrgFile(), "[Settings]\nMap\\network=online\n");
  auto replace = [this](const char* what) {
    QFile::remove(AppFile());
    if (QByteArray(what) == "a named pipe") {
      ASSERT_TRUE(PutSpecialFile(AppFile(), SpecialFile::NamedPipe));
    } else if (QByteArray(what) == "a link to /dev/zero") {
      ASSERT_TRUE(PutSpecialFile(AppFile(), SpecialFile::DeviceLink));
    } else if (QByteArray(what) == "a sparse terabyte") {
      ASSERT_TRUE(PutSpecialFile(AppFile(), SpecialFile::SparseTerabyte));
    } else {
      Write(AppFile(), "[Settings]\nMap\\network=offline\n" + QByteArray(kSettingsFileLimit, ' '));
    }
  };
  for (const char* what : {"a named pipe", "a link to /dev/zero", "a sparse terabyte", "past the size limit"}) {
    replace(what);
    // The user's file is passed over; the next file still counts.
    EXPECT_EQ(ReadSettingString("Settings/Map", "network", "auto"), "online") << what;
    EXPECT_EQ(ReadSettingInt("Settings/SystemColor", "clrBase", 99), 99) << what;
  }
}

}  // namespace
