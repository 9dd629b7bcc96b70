// The playfield view repaints every changed rectangle of the frame, on the field's edges too,
// and little beyond the cells around them.
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <vector>

#include "app/playfield_view.h"
#include "game/damage_list.h"
#include "gfx/surface.h"

using zumbra::app::PlayfieldView;
using zumbra::game::PlayfieldRect;

namespace {

// Shows a real view, lets its first paint pass, then attaches a recorder and marks one set of
// rectangles as changed. The painted region is checked from both sides: it must cover each
// rectangle as far as it lies in the view, and it must stay within the 8-pixel cells that
// CellBounds works out.
constexpr int kWidth = 569;
constexpr int kHeight = 385;

// Gathers the regions of the paint events the view receives.
class PaintRecorder : public QObject {
 public:
  QRegion painted;

 protected:
  // Returning false passes the event on, so the view still paints. Regions are added up because
  // one change may arrive as several paint events.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Each rectangle widened to whole 8-pixel cells: the most the view may repaint for it.
QRegion CellBounds(const std::vector<PlayfieldRect>& rects) {
  QRegion bounds;
  for (const PlayfieldRect& r : rects) {
    const QRect area = QRect(r.left, r.top, r.width, r.height) & QRect(0, 0, kWidth, kHeight);
    if (area.isEmpty()) continue;
    // The clipped area has no negative coordinates, so integer division rounds down to the cell's
    // start. For {101, 53, 40, 40} the inclusive right and bottom are 140 and 92, giving cells
    // from (96, 48) to (143, 95).
    const QPoint first(area.left() / 8 * 8, area.top() / 8 * 8);
    const QPoint last(area.right() / 8 * 8 + 7, area.bottom() / 8 * 8 + 7);
    bounds += QRect(first, last);
  }
  return bounds;
}

}  // namespace

class PlayfieldViewTest : public QObject {
  Q_OBJECT

 private slots:
  void changedRectanglesAreRepainted_data();
  void changedRectanglesAreRepainted();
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
      // Lefts run up to 559 and tops up to 379, so some of the 40-pixel squares hang over the
      // right or bottom edge.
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
  view.resize(kWidth, kHeight);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  // Late paints from showing the window must be over before the recorder is attached, or they
  // would count as painted beyond the cells.
  QTest::qWait(50);
  PaintRecorder recorder;
  view.installEventFilter(&recorder);

  view.MarkChanged(changed);
  QTRY_VERIFY(!recorder.painted.isEmpty());

  for (const PlayfieldRect& r : changed) {
    // The part outside the view can never be painted, so only the clipped part is required.
    const QRect area = QRect(r.left, r.top, r.width, r.height) & view.rect();
    QVERIFY2(recorder.painted.intersected(area) == QRegion(area), "a change left unpainted");
  }
  QVERIFY2((recorder.painted - CellBounds(changed)).isEmpty(), "painted beyond the cells");
}

QTEST_MAIN(PlayfieldViewTest)
#include "playfield_view_test.moc"
