// Zumbra: start-up in its fixed order, then the event loop until the main window closes.

#include <QDir>

#include "desktop/dialogs/error_dialog.h"
#include "desktop/dialogs/help_window.h"
#include "desktop/window/application.h"
#include "desktop/window/command_line.h"
#include "desktop/window/platform_choice.h"
#include "desktop/window/space_form.h"
#include "desktop/window/startup.h"
#include "desktop/window/window_modes.h"
#include "desktop/x11/display_check.h"
#include "game/random.h"
#include "sound/audio_output.h"

int main(int argc, char** argv) {
  using namespace zumbra;
  app::CommandLine command_line;
  if (const auto status = app::AnswerCommandLine(argc, argv, command_line)) return *status;
  // Before any toolkit object: without a display the toolkit would abort.
  if (!app::DisplayCanBeOpened()) return 1;
  const app::PlayerSettings settings = app::ChoosePlatformAndScale(argv[0]);
  game::Random random;
  app::SetStartupDirectory(random);
  app::ZumbraApplication application(argc, argv);
  app::ReleaseDisplayProbe();
  app::InstallExceptionHandler();
  QCoreApplication::setApplicationName("Zumbra");
  const QString help_file = QDir(QString::fromStdString(app::DataFolder().string()))
                                .filePath(QString::fromLatin1(app::kHelpFileName));

  app::TSpaceFrm space_frm(random, help_file, settings);
  space_frm.Modes().ShowAsChosen();
  // Without a window manager nobody else hands the new window the focus.
  space_frm.activateWindow();
  if (command_line.replay) {
    space_frm.WatchReplayWhenActive(QString::fromStdString(*command_line.replay));
  }
  const int status = QApplication::exec();
  // The players are closed; the window's teardown need not wait for the audio thread.
  sound::AudioOutput::LeaveDeviceToProcessEnd();
  return status;
}
