// The music's text notation reads notes, chords and drum steps as written, and refuses a bar
// that does not add up, so a slip in the note data stops the build instead of the tune.
#include <QTest>

#include <stdexcept>

#include "score_notation.h"

using namespace zumbra::soundgen;

// Feeds short strings to the melody, chord and drum parsers and checks the timed events they
// return. Starts and lengths are compared as fractions of kBarTicks or multiples of
// kSixteenthTicks, so the tests do not depend on the tick resolution. Malformed melodies and chord
// names must raise std::invalid_argument.
class NotationTest : public QObject {
  Q_OBJECT

 private slots:
  void notesKeepTheirLengthUntilTheNextOne();
  void accidentalsAndOctaves_data();
  void accidentalsAndOctaves();
  void badBarsAndTokensAreRefused_data();
  void badBarsAndTokensAreRefused();
  void chordsShareTheirBar();
  void drumStepsBecomeHits();
};

void NotationTest::notesKeepTheirLengthUntilTheNextOne() {
  // A token without a length takes the previous one: d4 and the rest are quarters like c4, and f4
  // is an eighth like e4. The rest takes up time but yields no note, hence five notes from six
  // tokens.
  const std::vector<TimedNote> notes = ParseMelody("c4:4 d4 r e4:8 f4 | g4:1");
  QCOMPARE(notes.size(), std::size_t{5});
  QCOMPARE(notes[1].start, kBarTicks / 4);
  QCOMPARE(notes[1].length, kBarTicks / 4);
  QCOMPARE(notes[2].start, 3 * kBarTicks / 4);  // after the rest
  QCOMPARE(notes[3].length, kBarTicks / 8);
  QCOMPARE(notes[4].start, kBarTicks);
  QCOMPARE(notes[4].key, 67);
}

// Keys are 12 * (octave + 1) plus the semitone above C, so a6 is 84 + 9 = 93. The octave belongs
// to the letter before the accidental applies, so cb4 is 60 - 1 = 59.
void NotationTest::accidentalsAndOctaves_data() {
  QTest::addColumn<QString>("note");
  QTest::addColumn<int>("key");
  QTest::newRow("middle C") << "c4" << 60;
  QTest::newRow("sharp") << "c#4" << 61;
  QTest::newRow("B flat") << "bb4" << 70;
  QTest::newRow("B") << "b4" << 71;
  QTest::newRow("high A") << "a6" << 93;
  QTest::newRow("C flat drops an octave") << "cb4" << 59;
}

void NotationTest::accidentalsAndOctaves() {
  QFETCH(QString, note);
  QFETCH(int, key);
  // A whole note fills the bar, so the check on bar length cannot reject the row.
  const std::vector<TimedNote> notes = ParseMelody(note.toStdString() + ":1");
  QCOMPARE(notes.size(), std::size_t{1});
  QCOMPARE(notes[0].key, key);
}

void NotationTest::badBarsAndTokensAreRefused_data() {
  QTest::addColumn<QString>("melody");
  QTest::newRow("bar too short") << "c4:4 d4 e4";
  // The half length carries over to d4 and e4, which makes one and a half bars.
  QTest::newRow("bar too long") << "c4:2 d4 e4";
  QTest::newRow("no octave") << "c:1";
  QTest::newRow("not a note") << "h4:1";
  QTest::newRow("unknown length") << "c4:3";
}

void NotationTest::badBarsAndTokensAreRefused() {
  QFETCH(QString, melody);
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseMelody(melody.toStdString()));
}

void NotationTest::chordsShareTheirBar() {
  const std::vector<TimedChord> chart = ParseChordChart("Am | Dm E7 | Bb");
  QCOMPARE(chart.size(), std::size_t{4});
  QCOMPARE(BarCount(chart), 3);
  // Two chords split their bar evenly, so E7 starts halfway through the second bar.
  QCOMPARE(chart[2].start, kBarTicks + kBarTicks / 2);
  // Roots count semitones up from C: E is 4 and B flat is 10.
  QCOMPARE(chart[2].chord.root, 4);
  QCOMPARE(chart[2].chord.intervals, (std::vector<int>{0, 4, 7, 10}));
  QCOMPARE(chart[3].chord.root, 10);
  QCOMPARE(chart[0].chord.intervals, (std::vector<int>{0, 3, 7}));
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseChordChart("Aq"));
}

void NotationTest::drumStepsBecomeHits() {
  // Each character is one sixteenth and a dot is silent, so the hits fall on steps 0, 3 and 5. X
  // is the loudest, then x, then o.
  const std::vector<DrumHit> hits = ParseDrumPattern("X..x.o");
  QCOMPARE(hits.size(), std::size_t{3});
  QCOMPARE(hits[1].start, 3 * kSixteenthTicks);
  QVERIFY(hits[0].velocity > hits[1].velocity && hits[1].velocity > hits[2].velocity);
}

QTEST_GUILESS_MAIN(NotationTest)
#include "notation_test.moc"
