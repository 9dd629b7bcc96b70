// Music kept as mu-law must come back close to what was rendered: within a few percent of a
// loud sample and within a few steps of a quiet one, with its sign, and silence as silence.
#include <QTest>

#include <cstdlib>

#include "sound/mu_law.h"

using namespace zumbra::sound;

class MuLawTest : public QObject {
  Q_OBJECT

 private slots:
  void samplesComeBackClose() {
    for (int s = -32768; s <= 32767; s += 7) {
      const auto sample = static_cast<std::int16_t>(s);
      const int back = kMuLawSamples[MuLawFromLinear(sample)];
      const int error = std::abs(back - s);
      // Steps grow with loudness: 1/16 of the magnitude at most, 8 near silence.
      QVERIFY2(error <= std::abs(s) / 16 + 8,
               qPrintable(QString("sample %1 came back as %2").arg(s).arg(back)));
      if (std::abs(s) > 16) QCOMPARE(back < 0, s < 0);
    }
    QCOMPARE(kMuLawSamples[MuLawFromLinear(0)], std::int16_t{0});
  }
};

QTEST_APPLESS_MAIN(MuLawTest)
#include "mu_law_test.moc"
