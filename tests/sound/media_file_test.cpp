// A file read within a limit comes back byte for byte at every size around the steps its buffer
// grows by, and one past the limit comes back as limit + 1 bytes, which tells it too large.
#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "sound/media_file.h"
#include "sound_test_support.h"

using namespace zumbra;
using namespace zumbra::sound::testing;

class MediaFileTest : public QObject {
  Q_OBJECT

 private slots:
  void aFileReadsBackWithinItsLimit_data();
  void aFileReadsBackWithinItsLimit();
};

void MediaFileTest::aFileReadsBackWithinItsLimit_data() {
  QTest::addColumn<qsizetype>("size");
  QTest::addColumn<qsizetype>("limit");
  constexpr qsizetype kStep = 64 * 1024;  // the buffer's first size, doubled as it fills
  for (const qsizetype size : {qsizetype{0}, qsizetype{1}, kStep - 1, kStep, kStep + 1,
                               2 * kStep + 1, 5 * kStep + 7}) {
    QTest::addRow("%lld bytes, far below the limit", static_cast<long long>(size))
        << size << qsizetype{sound::kMaxMediaFileBytes};
    if (size > 0) {
      QTest::addRow("%lld bytes, at the limit", static_cast<long long>(size)) << size << size;
      QTest::addRow("%lld bytes, one past the limit", static_cast<long long>(size))
          << size << size - 1;
    }
  }
}

void MediaFileTest::aFileReadsBackWithinItsLimit() {
  QFETCH(qsizetype, size);
  QFETCH(qsizetype, limit);
  QTemporaryDir dir;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  WriteBytes(dir.path() + "/file", bytes);
  const int fd = ::open(QFile::encodeName(dir.path() + "/file").constData(), O_RDONLY);
  QVERIFY(fd >= 0);
  const std::optional<std::string> read = files::ReadAtMost(fd, static_cast<std::size_t>(limit));
  ::close(fd);
  QVERIFY(read);
  const std::size_t expected = std::min(bytes.size(), static_cast<std::size_t>(limit) + 1);
  QCOMPARE(read->size(), expected);
  QVERIFY(std::equal(read->begin(), read->end(), bytes.begin(),
                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

QTEST_GUILESS_MAIN(MediaFileTest)
#include "media_file_test.moc"
