// Zumbra: start-up in its fixed order, then the event loop until the main window closes.

#include <QDir>

#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/about_box.h"
#include "app/application.h"
#include "app/error_dialog.h"
#include "app/help_window.h"
#include "app/replay_option.h"
#include "app/space_form.h"
#include "app/startup.h"
#include "game/random.h"
#include "scores/high_scores_dialog.h"

int main(int argc, char** argv) {
  using namespace zumbra;
  std::optional<std::string> replay;
  try {
    replay = app::ReplayFileArgument(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "zumbra: " << error.what() << "\nusage: zumbra [--replay FILE.zrp]\n";
    return 2;
  }
  game::Random random;
  app::SetStartupDirectory(random);
  app::ZumbraApplication application(argc, argv);
  app::InstallExceptionHandler();
  QCoreApplication::setApplicationName("Zumbra");
  const QString help_file = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QString::fromLatin1(app::kHelpFileName));

  app::TSpaceFrm space_frm(random, help_file);
  scores::THighScores high_scores(&space_frm);
  app::TAboutBox about_box(&space_frm);
  space_frm.AttachDialogs(high_scores, about_box);
  space_frm.show();
  // Without a window manager nobody else hands the new window the focus.
  space_frm.activateWindow();
  if (replay) space_frm.WatchReplayWhenActive(QString::fromStdString(*replay));
  return QApplication::exec();
}
