#pragma once
// The start every group of dialog tests shares: each case in an empty folder of its own with
// no error reported yet, and a main that runs the group under the recording application.

#include <QObject>
#include <QTest>

#include <memory>

#include "dialog_test_support.h"
#include "work_dir.h"

namespace zumbra::scores::testing {

class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<ScopedWorkDir>();
    App().errors.clear();
  }
  void cleanup() { dir_.reset(); }

 protected:
  std::unique_ptr<ScopedWorkDir> dir_;
};

template <class Group>
int RunDialogTests(int argc, char** argv) {
  RecordingApplication app(argc, argv);
  Group tests;
  return QTest::qExec(&tests, argc, argv);
}

}  // namespace zumbra::scores::testing
