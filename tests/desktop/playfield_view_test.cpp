// The playfield view repaints every changed rectangle of the frame, on the field's edges too,
// and little beyond the cells around them; given a presenter that can draw, it hands the
// changes to it instead, except under a word written over the field and while paused.
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <memory>
#include <vector>

#include "desktop/window/playfield_presenter.h"
#include "desktop/window/playfield_view.h"
#include "game/damage_list.h"
#include "gfx/surface.h"

using zumbra::app::PlayfieldView;
using zumbra::game::PlayfieldRect;

namespace {

constexpr int kWidth = 569;
constexpr int kHeight = 385;

// Gathers the regions of the paint events the view receives.
class PaintRecorder : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Shows the view and lets its first, whole paint pass before the recorder listens: on a busy
// machine that paint may come well after the view is exposed.
bool ShowSettled(PlayfieldView& view, PaintRecorder& recorder) {
  view.resize(kWidth, kHeight);
  view.installEventFilter(&recorder);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) return false;
  const auto whole = [&] { return (QRegion(view.rect()) - recorder.painted).isEmpty(); };
  if (!QTest::qWaitFor(whole, 10000)) return false;
  recorder.painted = QRegion();
  return true;
}

// Each rectangle widened to whole 8-pixel cells: the most the view may repaint for it.
QRegion CellBounds(const std::vector<PlayfieldRect>& rects) {
  QRegion bounds;
  for (const PlayfieldRect& r : rects) {
    const QRect area = QRect(r.left, r.top, r.width, r.height) & QRect(0, 0, kWidth, kHeight);
    if (area.isEmpty()) continue;
    const QPoint first(area.left() / 8 * 8, area.top() / 8 * 8);
    const QPoint last(area.right() / 8 * 8 + 7, area.bottom() / 8 * 8 + 7);
    bounds += QRect(first, last);
  }
  return bounds;
}

// Records what it is given to present.
class FakePresenter : public zumbra::app::PlayfieldPresenter {
 public:
  explicit FakePresenter(bool ready, QRegion& presented) : ready_(ready), presented_(presented) {}
  bool CanPresent(const QWidget&) override { return ready_; }
  void Present(const zumbra::gfx::Surface&, const QRegion& region, QWidget&) override {
    presented_ += region;
  }
  void BeforeFrameChanges() override {}

 private:
  bool ready_;
  QRegion& presented_;
};

}  // namespace

class PlayfieldViewTest : public QObject {
  Q_OBJECT

 private slots:
  void changedRectanglesAreRepainted_data();
  void changedRectanglesAreRepainted();
  void aPresenterTakesTheChangesItCanDraw_data();
  void aPresenterTakesTheChangesItCanDraw();
};

void PlayfieldViewTest::changedRectanglesAreRepainted_data() {
  QTest::addColumn<std::vector<PlayfieldRect>>("changed");
  QTest::newRow("one bee") << std::vector<PlayfieldRect>{{101, 53, 40, 40}};
  QTest::newRow("overlapping old and new places")
      << std::vector<PlayfieldRect>{{200, 100, 40, 40}, {203, 102, 40, 40}, {205, 300, 40, 60}};
  QTest::newRow("last column and row") << std::vector<PlayfieldRect>{{568, 384, 1, 1}};
  QTest::newRow("across the right and bottom edges")
      << std::vector<PlayfieldRect>{{550, 360, 40, 40}};
  QTest::newRow("across the left and top edges") << std::vector<PlayfieldRect>{{-20, -30, 40, 40}};
  QTest::newRow("a crowd") << [] {
    std::vector<PlayfieldRect> many;
    for (int i = 0; i < 120; ++i) {
      many.push_back({static_cast<std::int16_t>(i * 37 % 560), static_cast<std::int16_t>(i * 13 % 380),
                      40, 40});
    }
    return many;
  }();
}

void PlayfieldViewTest::changedRectanglesAreRepainted() {
  QFETCH(std::vector<PlayfieldRect>, changed);
  zumbra::gfx::Surface surface(kWidth, kHeight);
  PlayfieldView view(surface, nullptr);
  PaintRecorder recorder;
  QVERIFY(ShowSettled(view, recorder));

  view.MarkChanged(changed);
  QTRY_VERIFY(!recorder.painted.isEmpty());

  for (const PlayfieldRect& r : changed) {
    const QRect area = QRect(r.left, r.top, r.width, r.height) & view.rect();
    QVERIFY2(recorder.painted.intersected(area) == QRegion(area), "a change left unpainted");
  }
  QVERIFY2((recorder.painted - CellBounds(changed)).isEmpty(), "painted beyond the cells");
}

void PlayfieldViewTest::aPresenterTakesTheChangesItCanDraw_data() {
  QTest::addColumn<bool>("ready");
  QTest::addColumn<bool>("paused");
  QTest::addColumn<QString>("word");
  QTest::addColumn<bool>("presents");
  QTest::addColumn<bool>("paints");
  QTest::newRow("ready") << true << false << QString() << true << false;
  QTest::newRow("a word in the corner") << true << false << QString("Replay") << true << true;
  QTest::newRow("not ready") << false << false << QString() << false << true;
  QTest::newRow("paused") << true << true << QString() << false << true;
}

void PlayfieldViewTest::aPresenterTakesTheChangesItCanDraw() {
  QFETCH(bool, ready);
  QFETCH(bool, paused);
  QFETCH(QString, word);
  QFETCH(bool, presents);
  QFETCH(bool, paints);
  zumbra::gfx::Surface surface(kWidth, kHeight);
  PlayfieldView view(surface, nullptr);
  QRegion presented;
  view.SetPresenter(std::make_unique<FakePresenter>(ready, presented));
  view.SetOverlay(word);
  view.SetPaused(paused);
  PaintRecorder recorder;
  QVERIFY(ShowSettled(view, recorder));

  // One change in the top right corner, where the word is written, and one in the middle.
  const std::vector<PlayfieldRect> changed = {{500, 0, 69, 40}, {250, 150, 40, 40}};
  QRegion changed_area;
  for (const PlayfieldRect& r : changed) changed_area += QRect(r.left, r.top, r.width, r.height);
  view.MarkChanged(changed);
  // What is painted comes through the event loop: wait until every change is drawn one way
  // or the other, then a moment more for a paint that should not come.
  QTRY_VERIFY_WITH_TIMEOUT((changed_area - presented - recorder.painted).isEmpty(), 10000);
  QTest::qWait(50);

  QCOMPARE(!presented.isEmpty(), presents);
  QCOMPARE(!recorder.painted.isEmpty(), paints);
  QVERIFY2((presented & recorder.painted).isEmpty(), "drawn twice");
  for (const PlayfieldRect& r : changed) {
    const QRegion area(QRect(r.left, r.top, r.width, r.height));
    QVERIFY2((presented + recorder.painted).intersected(area) == area, "a change left undrawn");
  }
  if (presents && paints) {
    QVERIFY2(recorder.painted.boundingRect().top() < 40 &&
                 recorder.painted.boundingRect().left() >= 300,
             "only the word's corner is painted");
  }
}

QTEST_MAIN(PlayfieldViewTest)
#include "playfield_view_test.moc"
