// A damaged sound font silences the game with at most one line of ours on standard error,
// never the synthesiser's or its font reader's own messages.
#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "sound/audio_output.h"
#include "sound/gm_synth.h"
#include "sound/sound_system.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

// Feeds damaged sound fonts to the synthesiser and looks at what reaches standard error. One test
// loads the font in this process through GmSynth; the other opens and closes the whole sound
// system with the font named by an environment variable. Both run the work inside StandardErrorOf
// and check its text only afterwards, when standard error is restored.
class SoundFontTest : public QObject {
  Q_OBJECT

 private slots:
  void aDamagedFontIsRefusedWithOneLineOfOurs_data();
  void aDamagedFontIsRefusedWithOneLineOfOurs();
  void aFontThatCannotBeReadSilencesTheWholeGame_data();
  void aFontThatCannotBeReadSilencesTheWholeGame();
};

namespace {

// What `work` writes to standard error, caught in a file.
QString StandardErrorOf(const std::function<void()>& work) {
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/stderr").toLocal8Bit();
  // Flushing first sends text already buffered to the real standard error, so that it is not
  // counted as the work's.
  std::fflush(stderr);
  const int saved = ::dup(2);
  // The redirection is made on descriptor 2 itself, so it catches C library output and that of
  // child processes, which inherit the descriptor.
  const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  ::close(file);
  work();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  return QString::fromLocal8Bit(QByteArray(reinterpret_cast<const char*>(ReadBytes(path).data()),
                                           static_cast<qsizetype>(ReadBytes(path).size())));
}

// Starts from the real default font; a name that matches no case returns it undamaged.
std::vector<std::uint8_t> DamagedFont(const QString& damage) {
  std::vector<std::uint8_t> font = ReadBytes(GmSynth::kDefaultSoundFont);
  if (damage == "cut short") font.resize(20000);
  // The RIFF length promises 16 bytes after it, but only 8 follow: the form type and the tag of a
  // list that never comes.
  if (damage == "header only")
    font = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T'};
  if (damage == "empty") font.clear();
  if (damage == "noise") {
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    font.assign(4096, 0);
    for (auto& byte : font) byte = static_cast<std::uint8_t>(random());
  }
  return font;
}

}  // namespace

void SoundFontTest::aDamagedFontIsRefusedWithOneLineOfOurs_data() {
  QTest::addColumn<QString>("damage");
  for (const char* damage : {"cut short", "header only", "empty", "noise"})
    QTest::newRow(damage) << damage;
}

void SoundFontTest::aDamagedFontIsRefusedWithOneLineOfOurs() {
  QFETCH(QString, damage);
  QTemporaryDir dir;
  const QString font = dir.path() + "/damaged.sf2";
  WriteBytes(font, DamagedFont(damage));
  // Starts as true so that only a load that really returned null passes the check below.
  bool loaded = true;
  const QString err = StandardErrorOf(
      [&] { loaded = GmSynth::Load(font.toStdString(), AudioOutput::kSampleRate) != nullptr; });
  QVERIFY(!loaded);
  // The prefix together with exactly one line break rules out any further complete line from the
  // synthesiser.
  QVERIFY2(err.startsWith("zumbra: cannot read the sound font ") && err.count('\n') == 1,
           qPrintable(err));
}

void SoundFontTest::aFontThatCannotBeReadSilencesTheWholeGame_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<int>("lines");  // of ours on standard error
  QTest::newRow("missing") << "missing" << 0;
  QTest::newRow("cut short") << "cut short" << 1;
}

// The font is read by the tune renderer, a process of its own, whose line must still reach the
// game's standard error.
void SoundFontTest::aFontThatCannotBeReadSilencesTheWholeGame() {
  QFETCH(QString, damage);
  QFETCH(int, lines);
  QTemporaryDir dir;
  const QString font = dir.path() + "/damaged.sf2";
  // For the missing case nothing is written, so the path names no file.
  if (damage != "missing") WriteBytes(font, DamagedFont(damage));
  FillSoundDir(dir.path());
  // Set before the sound system opens, since the renderer's process takes its environment from
  // this one.
  qputenv(GmSynth::kSoundFontVariable, font.toLocal8Bit());
  MenuChecks checks;
  bool sound_available = false;
  const QString err = StandardErrorOf([&] {
    // Built inside the lambda, so that messages from its destruction are caught too.
    SoundSystem sound(checks, sound_available);
    sound.OpenMediaPlayers(dir.path().toStdString());
    sound.CloseMediaPlayers();
  });
  // Cleared before the checks, because a failing QVERIFY returns at once and would leave the
  // variable set for later rows.
  qunsetenv(GmSynth::kSoundFontVariable);
  QVERIFY(!sound_available);
  QVERIFY(!checks.sound && !checks.music);
  QVERIFY2(err.count('\n') == lines && !err.contains("CRITICAL"), qPrintable(err));
  if (lines > 0) QVERIFY2(err.startsWith("zumbra: cannot read the sound font " + font), qPrintable(err));
}

QTEST_GUILESS_MAIN(SoundFontTest)
#include "sound_font_test.moc"
