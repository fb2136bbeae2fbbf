#pragma once
// ResStorage: the resource archive beside the program (an encrypted ZIP file),
// the configuration read from it, and the skin item tables built from its
// skin description. The main view owns the one instance and lends it to the
// panels. User-interface thread only.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "skin/local_strings.h"
#include "skin/skin_items.h"

class ResArchive;

class ResStorage {
 public:
  // Sends one progress text to the loading dialog (the main view's
  // ShowLoadingText); the text is valid only during the call.
  using LoadingText = std::function<void(const QString& text)>;

  // The archive "ResStorage.res" and its key file beside the program.
  ResStorage();
  // An archive and key file elsewhere (the tool, tests).
  ResStorage(const QString& archivePath, const QString& keyPath);
  virtual ~ResStorage();
  ResStorage(const ResStorage&) = delete;
  ResStorage& operator=(const ResStorage&) = delete;

  // Opens the archive, reads the configuration, chooses the language, reads
  // the skin description and decodes every bitmap, reporting progress. False
  // for any failure (an archive or key file that is missing, not a regular
  // file, too large or not what it should be, too), and for every call after
  // the archive was opened once.
  // A description that is not well-formed XML, holds no component element
  // or no item of a kind the windows use, or a skin item whose rectangle
  // cannot be drawn (a position outside -16384..16384, a size outside
  // 0..16384, or an edge beyond 16384 pixels) makes the whole description
  // damaged, as do two members of its name: Load fails and files no item.
  bool Load(const LoadingText& showLoadingText);
  // Why the last Load failed, in a few words for a tool's message; empty
  // after a Load that succeeded.
  QString LoadError() const { return loadError; }

  // Files the items of a skin description given as its text, as Load does
  // with the archive's member (bitmaps from the archive when it is open,
  // else null; no progress texts); what is damaged in it, or nothing, and
  // then no item is filed. For the fuzz target.
  std::optional<QString> ReadDescriptionText(const QByteArray& text);

  // A member extracted whole; nothing when the archive is closed, the member
  // is missing or cannot be extracted. Paths compare without regard to case,
  // "/" and "\" alike.
  std::optional<QByteArray> ReadMember(const QString& memberPath) const;

  // The BMP member "<skin folder>\<imageName>" as an image; a null image when
  // the archive is closed, the member is missing, cannot be extracted or is
  // not a bitmap that fits its member.
  QImage LoadBitmap(const QByteArray& imageName) const;

  // A copy of the item's image set; searched button, static, slider, list,
  // dummy, combobox; nothing when no item has that id.
  std::optional<SkinImageSet> GetImages(std::int32_t id) const;

  // The item's rectangle relative to the origin (x0, y0), written to `out`
  // and returned; all zero when no item has that id. Searched button,
  // slider, static, list, dummy, combobox.
  SkinRect& GetRect(SkinRect& out, std::int32_t id, int x0 = 0, int y0 = 0) const;
  SkinRect GetRect(std::int32_t id, int x0 = 0, int y0 = 0) const;

  // The language of every resource-library string: English until Load sets it.
  std::uint16_t UiLanguage() const { return uiLanguage; }
  // The skin folder inside the archive, empty before Load.
  QString SkinFolder() const { return skinFolder; }
  // The archive's path, kept once Load has opened it; empty before.
  QString LoadedArchivePath() const { return archivePath; }
  bool IsOpen() const;

  // Points an unopened store at another archive file and, when given,
  // another key file (tests); ignored once the archive is open.
  void SetArchiveFile(const QString& path, const QString& keyPath = {});

  // The items of one kind, by id (the skin sheet, tests).
  const std::map<std::int32_t, SkinItem>& Items(SkinKind kind) const;

 private:
  // Files the items; what is damaged in the description, or nothing.
  std::optional<QString> ReadSkinDescription(const QByteArray& text, const QString& progressLabel,
                                             const LoadingText& showLoadingText);
  const SkinItem* Find(std::int32_t id, const SkinKind* order, int count) const;
  // The password from the key file, or why the file gave none.
  void ReadKeyFile(const QString& keyPath);

  QString archivePath;           // set by Load once the archive is open
  QString skinFolder;            // from the configuration, at most 255 units
  std::uint16_t uiLanguage = kLangEnglish;
  QByteArray archivePassword;    // derived at construction; never shown or written
  QString keyError;              // why the key file gave no password, naming it
  QString archiveFile;           // where Load looks for the archive
  std::unique_ptr<ResArchive> archive;
  std::map<std::int32_t, SkinItem> tables[6];  // indexed by SkinKind
  QString loadError;
};
