#pragma once
// Shared by the sound tests: the generated sound files, short stand-ins for the music, and
// check marks kept the way the main window keeps them.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_system.h"

namespace zumbra::sound::testing {

// Where the build put zusnd1.wav, zusnd2.wav and flight.mid.
inline QString GeneratedDir() {
  return QStringLiteral(ZUMBRA_GENERATED_SOUND_DIR);
}

inline std::vector<std::uint8_t> ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

inline void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A MIDI file of one short plucked note (about a quarter of a second before its release).
inline std::vector<std::uint8_t> ShortTuneMidi() {
  return {'M',  'T',  'h',  'd', 0, 0, 0, 6,  0, 0, 0, 1, 0, 96,  // format 0, one track, 96 ppq
          'M',  'T',  'r',  'k', 0, 0, 0, 15,                     // track of 15 bytes
          0x00, 0xC0, 45,                                         // pizzicato strings
          0x00, 0x90, 60,   100,                                  // note on
          0x30, 0x80, 60,   0,                                    // off after 48 ticks
          0x00, 0xFF, 0x2F, 0x00};                                // end of track
}

// Copies the generated files into dir, with the music replaced when a stand-in is given.
inline void FillSoundDir(const QString& dir, const std::vector<std::uint8_t>& music = {}) {
  for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid"}) {
    QFile::remove(dir + "/" + name);
    QFile::copy(GeneratedDir() + "/" + name, dir + "/" + name);
  }
  if (!music.empty()) WriteBytes(dir + "/flight.mid", music);
}

// The Options menu's check marks; both set at start, as in the menu.
class MenuChecks : public SoundSwitches {
 public:
  bool SoundChecked() const override { return sound; }
  void SetSoundChecked(bool checked) override { sound = checked; }
  bool MusicChecked() const override { return music; }
  void SetMusicChecked(bool checked) override { music = checked; }

  bool sound = true;
  bool music = true;
};

// Lets every report already posted be handled.
inline void HandlePostedReports() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace zumbra::sound::testing
