#include "skin/res_storage.h"

class ResArchive {};

ResStorage::ResStorage() {}
ResStorage::ResStorage(const QString& archivePath, const QString&) : archiveFile(archivePath) {}
ResStorage::~ResStorage() = default;
bool ResStorage::Load(const LoadingText&) { return false; }
std::optional<QByteArray> ResStorage::ReadMember(const QString&) const { return std::nullopt; }
QImage ResStorage::LoadBitmap(const QByteArray&) const { return {}; }
std::optional<SkinImageSet> ResStorage::GetImages(std::int32_t) const { return std::nullopt; }
SkinRect& ResStorage::GetRect(SkinRect& out, std::int32_t, int, int) const { return out = SkinRect{}; }
SkinRect ResStorage::GetRect(std::int32_t id, int x0, int y0) const {
  SkinRect r;
  return GetRect(r, id, x0, y0);
}
bool ResStorage::IsOpen() const { return false; }
void ResStorage::SetArchiveFile(const QString& path) { archiveFile = path; }
const std::map<std::int32_t, SkinItem>& ResStorage::Items(SkinKind kind) const {
  return tables[static_cast<int>(kind)];
}
