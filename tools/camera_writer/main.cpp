// camera_writer: makes recordings in the dash camera's own formats from real
// H.264/AAC encodes (ffmpeg, libx264, aac): finished MP4 recordings, AVI
// recordings with their GPS sidecar, and unfinished recordings (the media
// data without a header, as a power cut leaves it).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "camera_layout.h"
#include "encoder.h"
#include "gps_drive.h"
#include "mp4_writer.h"

namespace {

// Falling below this size only causes a warning; the recording is still written and the exit code
// stays 0.
constexpr qint64 kProbeMinimumSize = 10 * 1024 * 1024;
// Seconds from 1904 (MP4 times) to 1970.
constexpr qint64 kMp4Epoch = 2082844800;

int Fail(const QString& message) {
  std::fprintf(stderr, "camera_writer: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// "0-2,7,10-12" -> {0,1,2,7,10,11,12}; false on a malformed list.
bool ParseRanges(const QString& text, std::set<int>* out) {
  // An option that was not given yields empty text, which means no seconds at all and is not an
  // error.
  if (text.isEmpty()) return true;
  for (const QString& part : text.split(',')) {
    const QStringList ends = part.split('-');
    bool ok1 = false, ok2 = false;
    const int a = ends.value(0).toInt(&ok1);
    // A single number serves as both ends, so "7" becomes 7 to 7. The comma expression marks the
    // missing second end as valid.
    const int b = ends.size() == 2 ? ends[1].toInt(&ok2) : (ok2 = true, a);
    // Negative numbers fail as well: "-3" splits into an empty first part, which toInt rejects.
    // The limit on b - a bounds how much one part can insert. Parts before a malformed one are
    // already in the set when false is returned.
    if (!ok1 || !ok2 || ends.size() > 2 || a < 0 || b < a || b - a > 100000) return false;
    for (int i = a; i <= b; ++i) out->insert(i);
  }
  return true;
}

// QSaveFile collects the data in a temporary file and replaces the target only in commit(), so a
// failed write leaves an existing file at that path as it was. An empty head or body is fine,
// since writing zero bytes returns 0.
bool WriteFile(const QString& path, const QByteArray& head, const QByteArray& body, QString* error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size() || f.write(body) != body.size() ||
      !f.commit()) {
    *error = "cannot write " + path + ": " + f.errorString();
    return false;
  }
  return true;
}

// The sidecar of an AVI recording: "KESP", one byte, then one record per
// second: a length byte and the sentence.
QByteArray Sidecar(const std::vector<QByteArray>& sentences) {
  QByteArray out = "KESP";
  out.append(char(0));
  for (const QByteArray& s : sentences) {
    // One byte can count up to 255, and an RMC sentence stays far below that.
    out.append(char(s.size()));
    out += s;
  }
  return out;
}

}  // namespace

// Runs in three stages: check all options, get the encode from the cache and build the sentences,
// then write either AVI plus sidecar or MP4. The option checks come first so that a bad value
// fails before any costly encoding. Each failure goes through Fail, which gives exit code 1.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("camera_writer");
  QCommandLineParser cli;
  cli.setApplicationDescription(
      "Writes a dash-camera recording made of real H.264 1920x1080 (30000/1001 fps) and AAC-LC 48 kHz\n"
      "stereo encodes, with one $GPRMC sentence per second along a synthetic drive.\n"
      "OUT ending in .mp4: a finished MP4 recording (ftyp, moov with the camera's udta, mdat).\n"
      "OUT ending in .avi: an AVI recording plus its GPS sidecar (OUT with its last three\n"
      "characters replaced by DAT).\n"
      "Encodes are kept in the cache folder and reused by later runs with the same\n"
      "seconds, B-picture, bit-rate, scene and hue options.\n\n"
      "Media data (the MP4's 'mdat' payload, and the whole of an unfinished recording): samples\n"
      "back to back from offset 0, starting with a key frame; per second the GPS text sample\n"
      "and the pictures and audio frames in time order.\n"
      "  picture: a key frame every 15 pictures (half a second), so that a repair, which takes\n"
      "    every fourth key frame as a sync sample, finds one per 60 pictures.\n"
      "    00 00 00 02 09 tt (access unit delimiter; tt 10 key frame, 30 other, 50 other\n"
      "    with --b-pictures) 00 00 ...; key frames: bytes 6-53 hold the encoder's SPS and PPS\n"
      "    and a filler NAL, the slice's 32-bit length is at byte 54 (size = it + 58); other\n"
      "    pictures: bytes 6-23 a picture-timing SEI whose byte 14 is twice the count of\n"
      "    pictures since the key frame, the slice's length at byte 24 (size = it + 28).\n"
      "  audio: one raw AAC-LC frame starting 21 (frames a scan would split or join are\n"
      "    replaced by a neighbour's copy).\n"
      "  GPS: 16-bit big-endian length, then the $GPRMC sentence with its checksum.\n"
      "Sample tables: one sample per chunk; video timescale 30000, 1001 per frame.");
  cli.addHelpOption();
  cli.addPositionalArgument("OUT", "the recording to write (.mp4 or .avi)");
  const QCommandLineOption seconds("seconds", "length in seconds (default 5; 10 MiB needs about 4 s at 24 Mbit/s)", "S", "5");
  const QCommandLineOption noAudio("no-audio", "leave out the audio track");
  const QCommandLineOption bPictures("b-pictures", "code two B pictures between reference pictures");
  const QCommandLineOption openGop("open-gop",
                                   "with --b-pictures: start on an I picture whose two leading B pictures refer to "
                                   "a picture before the recording, as the camera does (players cannot show those two)");
  const QCommandLineOption bitrate("bitrate", "video bit rate in bit/s (default 24000000)", "BPS", "24000000");
  const QCommandLineOption scene("scene",
                                 "what the pictures show: 'pattern' (a moving test pattern with noise, the default) "
                                 "or 'road' (a drawn country road in haze that thickens with the distance)",
                                 "NAME", "pattern");
  const QCommandLineOption hue("hue", "hue shift of the picture in degrees (varies recordings)", "DEG", "0");
  const QCommandLineOption start("start", "UTC date and time of the first second (default 2014-01-01T12:30:00)",
                                 "yyyy-MM-ddTHH:mm:ss", "2014-01-01T12:30:00");
  const QCommandLineOption offset("drive-offset", "seconds the drive had run before this recording (default 0)", "S", "0");
  const QCommandLineOption origin("origin", "signed start position of the drive (default 48.1173,11.51666)",
                                  "LAT,LON", "48.1173,11.51666");
  const QCommandLineOption voids("void", "seconds without a fix ('V' sentences), e.g. 0-2,10", "LIST");
  const QCommandLineOption badSums("bad-checksum", "seconds whose sentence has a wrong checksum, e.g. 4,6-7", "LIST");
  const QCommandLineOption samples("gps-samples", "number of GPS text samples or sidecar records (default: one per second)", "N");
  const QCommandLineOption unfinished("unfinished", "MP4 only: also write the media data without a header, as an unfinished recording, to FILE", "FILE");
  const QCommandLineOption vork("vork", "camera identification text of the VORK box (default PELVAR_0.00)", "TEXT", "PELVAR_0.00");
  const QCommandLineOption cache("cache", "folder for reusable encodes (default $TMPDIR/roavix-camera-writer)", "DIR");
  cli.addOptions({seconds, noAudio, bPictures, openGop, bitrate, scene, hue, start, offset, origin, voids, badSums, samples,
                  unfinished, vork, cache});
  // process() ends the program itself for --help and for unknown options, so the code below sees
  // only parsed arguments.
  cli.process(app);

  if (cli.positionalArguments().size() != 1) return Fail("give exactly one OUT file (see --help)");
  const QString out = cli.positionalArguments().first();
  const bool avi = out.endsWith(".avi", Qt::CaseInsensitive);
  if (!avi && !out.endsWith(".mp4", Qt::CaseInsensitive)) return Fail("OUT must end in .mp4 or .avi");
  if (avi && cli.isSet(unfinished)) return Fail("--unfinished is for MP4 recordings");

  EncodeOptions enc;
  bool ok = true;
  // Each conversion sets ok to true or false anew, so it has to be tested before the next
  // conversion overwrites it.
  enc.seconds = cli.value(seconds).toDouble(&ok);
  if (!ok || enc.seconds < 1 || enc.seconds > 600) return Fail("--seconds must be 1 to 600");
  enc.bPictures = cli.isSet(bPictures);
  enc.openGop = cli.isSet(openGop);
  if (enc.openGop && !enc.bPictures) return Fail("--open-gop needs --b-pictures");
  if (enc.openGop && avi) return Fail("--open-gop is for MP4 recordings");
  enc.videoBitrate = cli.value(bitrate).toInt(&ok);
  if (!ok || enc.videoBitrate < 100000) return Fail("--bitrate is too small");
  enc.hueShift = cli.value(hue).toInt(&ok);
  if (!ok) return Fail("--hue must be a number");
  if (cli.value(scene) != "pattern" && cli.value(scene) != "road") return Fail("--scene must be pattern or road");
  enc.scene = cli.value(scene) == "road" ? Scene::kRoad : Scene::kPattern;

  DriveOptions drive;
  drive.start = QDateTime::fromString(cli.value(start), Qt::ISODate);
  // Text without a zone is parsed as local time. Setting the zone keeps the clock reading and only
  // changes what it refers to, so 12:30 stays 12:30 in UTC on any machine; converting to UTC would
  // shift it.
  drive.start.setTimeZone(QTimeZone::utc());
  if (!drive.start.isValid()) return Fail("--start must read yyyy-MM-ddTHH:mm:ss");
  drive.driveOffset = cli.value(offset).toInt(&ok);
  if (!ok || drive.driveOffset < 0) return Fail("--drive-offset must be a number of seconds");
  // value() returns an empty string for a missing part, so "48.1" alone fails the conversion below
  // instead of indexing past the list.
  const QStringList ll = cli.value(origin).split(',');
  bool okLat = false, okLon = false;
  drive.originLat = ll.value(0).toDouble(&okLat);
  drive.originLon = ll.value(1).toDouble(&okLon);
  // The latitude limit also matters to DriveAt, which divides by the cosine of the latitude: near
  // a pole the longitude steps would become huge.
  if (ll.size() != 2 || !okLat || !okLon || std::abs(drive.originLat) > 80 || std::abs(drive.originLon) > 179)
    return Fail("--origin must be LAT,LON within +-80 and +-179 degrees");
  std::set<int> voidSeconds, badSeconds;
  if (!ParseRanges(cli.value(voids), &voidSeconds)) return Fail("--void must be a list such as 0-2,10");
  if (!ParseRanges(cli.value(badSums), &badSeconds)) return Fail("--bad-checksum must be a list such as 4,6-7");
  // A started second gets its own sentence: 4.5 seconds give 5.
  int gpsCount = int(std::ceil(enc.seconds));
  // This count replaces the one derived from the length and may be smaller or larger than it. With
  // 0 the sentence list stays empty, and a sidecar then consists of its five leading bytes.
  if (cli.isSet(samples)) {
    gpsCount = cli.value(samples).toInt(&ok);
    if (!ok || gpsCount < 0 || gpsCount > 100000) return Fail("--gps-samples must be 0 to 100000");
  }
  const QString cacheDir = cli.isSet(cache) ? cli.value(cache) : QDir::temp().filePath("roavix-camera-writer");

  QString error;
  // An empty path is the failure signal; error then holds the message.
  const QString encoded = EncodeToCache(enc, cacheDir, &error);
  if (encoded.isEmpty()) return Fail(error);

  std::vector<QByteArray> sentences;
  // k counts from the start of the recording, not of the drive, and so do the --void and
  // --bad-checksum lists. Listed seconds at or beyond gpsCount have no effect.
  for (int k = 0; k < gpsCount; ++k)
    sentences.push_back(RmcSentence(drive, k, voidSeconds.count(k) > 0, badSeconds.count(k) > 0));

  if (avi) {
    // The AVI muxer needs the pictures with a constant frame rate: the
    // encode's video goes through a raw H.264 stream first.
    const QString raw = encoded + ".h264";
    // ffmpeg writes to a temporary name next to OUT, so a failed run does not leave a broken file
    // under the final name.
    const QString tmp = out + ".part.avi";
    auto run = [](const QStringList& args) {
      QProcess ffmpeg;
      ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      ffmpeg.start("ffmpeg", args);
      // The -1 switches off the default 30 second limit, which a long recording could exceed.
      // Waiting for the start first catches a missing ffmpeg, and a crash counts as a failure just
      // like a non-zero exit code.
      return ffmpeg.waitForStarted() && ffmpeg.waitForFinished(-1) &&
             ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    };
    // size() is 0 for a missing file as well as an empty one, so both lead to extraction.
    // Otherwise the stream kept beside the cached encode is used again.
    if (QFileInfo(raw).size() == 0 &&
        !run({"-v", "error", "-nostdin", "-y", "-i", encoded, "-map", "0:v", "-c", "copy", "-bsf:v",
              "h264_mp4toannexb", "-f", "h264", raw})) {
      // A partial stream must go, or the size test above would accept it in the next run.
      QFile::remove(raw);
      return Fail("ffmpeg could not extract the H.264 stream");
    }
    // The order of the inputs fixes the map numbers: input 0 is the raw stream and supplies the
    // video, input 1 is the encode and supplies the audio. A raw stream has no timestamps, hence
    // -framerate in front of its -i.
    QStringList args = {"-v", "error", "-nostdin", "-y", "-framerate", "30000/1001", "-i", raw,
                        "-i", encoded, "-map", "0:v"};
    if (!cli.isSet(noAudio)) args << "-map" << "1:a";
    args << "-c" << "copy" << "-r" << "30000/1001" << "-f" << "avi" << tmp;
    if (!run(args)) {
      QFile::remove(tmp);
      return Fail("ffmpeg could not write the AVI file");
    }
    // QFile::rename does not overwrite an existing file, so the old recording has to be removed
    // first.
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) return Fail("cannot write " + out);
    // For "trip.avi" the sidecar is "trip.DAT".
    const QString sidecar = out.left(out.size() - 3) + "DAT";
    if (!WriteFile(sidecar, Sidecar(sentences), {}, &error)) return Fail(error);
    if (QFileInfo(out).size() < kProbeMinimumSize)
      std::fprintf(stderr, "camera_writer: warning: %s is below 10 MiB\n", qPrintable(out));
    return 0;
  }

  EncodedMedia media;
  if (!ReadEncoded(encoded, &media, &error)) return Fail(error);
  if (enc.openGop) {
    // Drop the first group (it starts on an IDR picture): the recording then
    // starts on an open-group I picture, and the audio as much later.
    std::size_t first = 1;
    while (first < media.video.size() && !media.video[first].key) ++first;
    if (first >= media.video.size()) return Fail("the encode has only one group of pictures");
    media.video.erase(media.video.begin(), media.video.begin() + first);
    // Converts the dropped pictures to the nearest number of 1024-sample audio frames. For first =
    // 15: 15 * 1001 / 30000 = 0.5005 s, or 24024 samples, or 23.46 frames, so 23 are dropped.
    const std::size_t audioFrames = std::size_t(std::llround(first * 1001.0 / 30000.0 * 48000.0 / 1024.0));
    // The min keeps the erase inside the list when there is less audio than that, or none.
    media.audio.erase(media.audio.begin(), media.audio.begin() + std::min(audioFrames, media.audio.size()));
  }
  std::vector<QByteArray> video;
  if (!MakeVideoSamples(media, enc.bPictures, &video, &error)) return Fail(error);
  std::vector<QByteArray> audio;
  if (!cli.isSet(noAudio))
    for (const EncodedPacket& p : media.audio) audio.push_back(p.data);
  std::vector<QByteArray> text;
  for (const QByteArray& s : sentences) {
    QByteArray t;
    // Big-endian length, high byte first; the cast to char keeps the low eight bits. A 70-byte
    // sentence is preceded by 00 46.
    t.append(char(s.size() >> 8)).append(char(s.size()));
    text.push_back(t + s);
  }

  CameraLayout layout;
  if (!LayOut(video, audio, text, &layout, &error)) return Fail(error);
  // Composition offsets from the encoder's timestamps, in whole frames.
  const double frameSeconds = 1001.0 / 30000.0;
  // Packets are in decoding order, so with B pictures the first packet need not have the lowest
  // timestamp; the loop looks for it.
  long long firstPts = media.video.front().pts;
  for (const auto& p : media.video) firstPts = std::min(firstPts, p.pts);
  int shift = 0;
  std::vector<int> shown;
  for (std::size_t i = 0; i < media.video.size(); ++i) {
    // Position of this picture in display order, counted from 0. Rounding absorbs the error of a
    // time base that cannot express 1001/30000 s exactly.
    const int frame = int(std::llround((media.video[i].pts - firstPts) * media.videoTimeBase / frameSeconds));
    shown.push_back(frame);
    // Tracks how far a picture's decoding index runs ahead of its display index. Display positions
    // 0, 3, 1, 2 give the differences 0, -2, 1, 1, so shift becomes 1.
    shift = std::max(shift, int(i) - frame);
  }
  // Needs a loop of its own because shift is final only after all pictures were seen. Adding it
  // keeps each offset at 0 or more: positions 0, 3, 1, 2 with shift 1 give 1, 3, 0, 0.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    layout.videoCtsFrames.push_back(shown[i] - int(i) + shift);
    // Byte 5 is the access unit delimiter's type byte, 10 for a key frame. Index i is used for
    // both lists, so MakeVideoSamples has to return one sample per packet in the same order.
    layout.videoKey.push_back(uchar(video[i][5]) == 0x10);
  }
  layout.ctsShiftFrames = shift;

  Mp4Options mp4;
  mp4.vork = cli.value(vork);
  // The default start is 1388579400 s after 1970, which becomes 3471424200. That needs the
  // unsigned type, as it is above the signed 32-bit range.
  mp4.creationTime = std::uint32_t(drive.start.toSecsSinceEpoch() + kMp4Epoch);
  mp4.sps = media.sps;
  mp4.pps = media.pps;
  mp4.audioConfig = media.audioConfig;
  mp4.bPictures = enc.bPictures;
  // The header ends with the 'mdat' size and type, so layout.data has to follow it directly in the
  // file.
  const QByteArray header = BuildMp4Header(layout, mp4);
  if (!WriteFile(out, header, layout.data, &error)) return Fail(error);
  // The same media bytes with an empty head, so offsets in this file count from 0.
  if (cli.isSet(unfinished) && !WriteFile(cli.value(unfinished), {}, layout.data, &error)) return Fail(error);
  if (layout.data.size() < kProbeMinimumSize)
    std::fprintf(stderr, "camera_writer: warning: the media data of %s is below 10 MiB\n", qPrintable(out));
  return 0;
}
