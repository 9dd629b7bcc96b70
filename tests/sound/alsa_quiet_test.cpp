// A machine whose ALSA finds no sound card gets no lines of ALSA's own on stderr when the game
// opens its sound: the game says so in its Options menu instead. An empty ALSA configuration
// stands in for a machine without a card, whatever this one has.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "sound/audio_output.h"

using zumbra::sound::AudioOutput;

class AlsaQuietTest : public QObject {
  Q_OBJECT

 private slots:
  void noCardLeavesStderrToTheGame();
};

void AlsaQuietTest::noCardLeavesStderrToTheGame() {
  QTemporaryDir folder;
  const QString config = folder.filePath("empty.conf");
  QFile(config).open(QIODevice::WriteOnly);
  qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
  qputenv("SDL_AUDIODRIVER", "alsa");
  // stderr into a file for the opening.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* caught = std::tmpfile();
  ::dup2(::fileno(caught), STDERR_FILENO);
  const bool opened = AudioOutput::Open() != nullptr;
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(caught);
  for (int c; (c = std::fgetc(caught)) != EOF;) text += static_cast<char>(c);
  std::fclose(caught);
  QVERIFY2(!opened, "no PCM device in an empty configuration");
  QVERIFY2(text.find("ALSA lib") == std::string::npos, text.c_str());
}

QTEST_MAIN(AlsaQuietTest)
#include "alsa_quiet_test.moc"
