#include "skin/res_storage.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>

#include "platform/program_files.h"
#include "skin/archive_key.h"
#include "skin/bitmap_member.h"
#include "skin/local_strings.h"
#include "skin/res_archive.h"

namespace {

constexpr int kSkinFolderLimit = 255;  // UTF-16 units, as the configuration allows
constexpr int kImageNameLimit = 255;
constexpr int kProgressLabelString = 169;
// The backslash matches members stored with either separator, as the archive normalizes both.
const char* const kConfigMember = "cfg\\cfg.xml";

QString ArchiveFileName() { return QStringLiteral("ResStorage.res"); }

// The search orders of the two lookups.
constexpr SkinKind kImageOrder[] = {SkinKind::Button, SkinKind::Static, SkinKind::Slider,
                                    SkinKind::List,   SkinKind::Dummy,  SkinKind::Combobox};
// Slider precedes Static here but follows it above, so an id used by both kinds yields the
// static's images and the slider's rectangle.
constexpr SkinKind kRectOrder[] = {SkinKind::Button, SkinKind::Slider, SkinKind::Static,
                                   SkinKind::List,   SkinKind::Dummy,  SkinKind::Combobox};

}  // namespace

ResStorage::ResStorage()
    : ResStorage(BesideProgram(ArchiveFileName()), BesideProgram(ArchiveKeyFileName())) {}

ResStorage::ResStorage(const QString& archivePath, const QString& keyPath)
    : archiveFile(archivePath) {
  ReadKeyFile(keyPath);
}

void ResStorage::ReadKeyFile(const QString& keyPath) {
  archivePassword.fill('\0');
  archivePassword.clear();
  keyError.clear();
  QString why;
  if (const auto block = ReadArchiveKeyFile(keyPath, &why))
    archivePassword = DeriveArchivePassword(*block);
  else
    keyError = QStringLiteral("the key file %1 gives no password: %2").arg(keyPath, why);
}

ResStorage::~ResStorage() {
  archivePassword.fill('\0');
  archive.reset();
  for (auto& table : tables) table.clear();
}

bool ResStorage::IsOpen() const { return archive != nullptr; }

void ResStorage::SetArchiveFile(const QString& path, const QString& keyPath) {
  if (archive) return;
  archiveFile = path;
  if (!keyPath.isEmpty()) ReadKeyFile(keyPath);
}

const std::map<std::int32_t, SkinItem>& ResStorage::Items(SkinKind kind) const {
  // SkinKind values serve directly as table indexes.
  return tables[static_cast<int>(kind)];
}

bool ResStorage::Load(const LoadingText& showLoadingText) {
  auto send = [&showLoadingText](const QString& text) {
    if (showLoadingText) showLoadingText(text);
  };
  auto fail = [this](const QString& why) {
    loadError = why;
    return false;
  };
  bool openedNow = false;
  QString openError;
  if (!archive) {
    archive = ResArchive::Open(archiveFile, &openError);
    openedNow = archive != nullptr;
  }
  if (archive) archive->SetPassword(archivePassword);
  // Already open (a second call) or not openable: nothing changes.
  if (!openedNow)
    return fail(archive ? QStringLiteral("the archive was loaded already")
                        : QStringLiteral("the archive %1 cannot be opened: %2").arg(archiveFile, openError));
  if (!keyError.isEmpty()) {
    archive.reset();
    return fail(keyError);
  }
  archivePath = archiveFile;

  send(QStringLiteral("Loading the configuration file..."));
  const auto config = ReadMember(QString::fromLatin1(kConfigMember));
  if (!config) return fail(QStringLiteral("the configuration cannot be read"));
  {
    tinyxml2::XMLDocument document;
    document.Parse(config->constData(), static_cast<size_t>(config->size()));
    if (const tinyxml2::XMLElement* cfg = document.FirstChildElement("cfg")) {
      uiLanguage = UserUiLanguage();
      const tinyxml2::XMLElement* skin0 = cfg->FirstChildElement("skin0");
      const char* folder = skin0 ? skin0->GetText() : nullptr;
      const QString text = folder ? QString::fromLocal8Bit(folder) : QString();
      // The skin folder must be named, within its field.
      if (text.isEmpty() || text.size() > kSkinFolderLimit)
        return fail(QStringLiteral("the configuration names no usable skin folder"));
      skinFolder = text;
    }
  }

  const QString progressLabel = LoadLocalString(kProgressLabelString, uiLanguage);
  const QString descriptionMember = skinFolder + QStringLiteral("\\skin.xml");
  // Two members of that name: which one is the skin is anybody's guess.
  if (archive->Repeated(descriptionMember))
    return fail(QStringLiteral("the skin description is damaged (the archive holds more than one)"));
  const auto description = ReadMember(descriptionMember);
  if (!description) return fail(QStringLiteral("the skin description cannot be read"));
  if (const auto damage = ReadSkinDescription(*description, progressLabel, showLoadingText)) {
    for (auto& table : tables) table.clear();
    return fail(QStringLiteral("the skin description is damaged (%1)").arg(*damage));
  }
  send(QStringLiteral("%1 100%").arg(progressLabel));
  loadError.clear();
  return true;
}

std::optional<QString> ResStorage::ReadDescriptionText(const QByteArray& text) {
  // Fills the tables from text in memory, without archive or progress reports, and clears them on
  // damage just as Load does.
  const auto damage = ReadSkinDescription(text, QString(), {});
  if (damage)
    for (auto& table : tables) table.clear();
  return damage;
}

std::optional<QByteArray> ResStorage::ReadMember(const QString& memberPath) const {
  if (!archive) return std::nullopt;
  const auto index = archive->Find(memberPath);
  if (!index) return std::nullopt;
  return archive->Extract(*index);
}

QImage ResStorage::LoadBitmap(const QByteArray& imageName) const {
  if (!archive) return {};
  // A longer name is cut to the limit rather than refused, so it will usually just not be found.
  const QString name = QString::fromLocal8Bit(imageName).left(kImageNameLimit);
  const auto member = ReadMember(QStringLiteral("%1\\%2").arg(skinFolder, name));
  if (!member) return {};
  return DecodeBitmapMember(*member);
}

// The first kind in the order that holds the id wins. The pointer refers into the table and is
// valid only until that entry is removed, as when the tables are cleared.
const SkinItem* ResStorage::Find(std::int32_t id, const SkinKind* order, int count) const {
  for (int i = 0; i < count; ++i) {
    const auto& table = tables[static_cast<int>(order[i])];
    const auto it = table.find(id);
    if (it != table.end()) return &it->second;
  }
  return nullptr;
}

std::optional<SkinImageSet> ResStorage::GetImages(std::int32_t id) const {
  if (const SkinItem* item = Find(id, kImageOrder, std::size(kImageOrder))) return item->images;
  return std::nullopt;
}

SkinRect& ResStorage::GetRect(SkinRect& out, std::int32_t id, int x0, int y0) const {
  // Reset first, so an unknown id gives a default rectangle instead of what the caller passed in.
  out = SkinRect{};
  if (const SkinItem* item = Find(id, kRectOrder, std::size(kRectOrder))) {
    // The items' numbers are small (Load refuses others), but an origin may
    // be anything: the sums are made in 64 bits and saturated.
    auto fit = [](std::int64_t v) {
      // With x = 10 and x0 = INT_MIN the difference is 2147483658, which becomes INT_MAX instead
      // of wrapping to a negative edge.
      return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    };
    const std::int64_t x = item->x, y = item->y;
    out.left = fit(x - x0);
    out.top = fit(y - y0);
    // Right and bottom lie one past the last pixel: x = 10, width 50 and x0 = 4 give left 6 and
    // right 56.
    out.right = fit(x + item->width - x0);
    out.bottom = fit(y + item->height - y0);
  }
  return out;
}

SkinRect ResStorage::GetRect(std::int32_t id, int x0, int y0) const {
  SkinRect rect;
  // The returned reference is to the local rect and is copied into the result before rect goes
  // away.
  return GetRect(rect, id, x0, y0);
}
