#pragma once
// The help viewer: shows one topic of the help file by its context number, with links
// between topics. A missing file or topic is told in the window; nothing else is affected.

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace zumbra::app {

// Help context numbers of the window, its controls and its menus.
inline constexpr int kHelpContents = 1;
inline constexpr int kHelpAbout = 1000;
inline constexpr int kHelpPlaying = 2000;
inline constexpr int kHelpScore = 3000;
inline constexpr int kHelpGameMenu = 4000;
inline constexpr int kHelpOptionsMenu = 5000;

// The help file's name; it is installed beside the program.
inline constexpr char kHelpFileName[] = "zumbra-help.txt";

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(QString help_file, QWidget* parent = nullptr);

  // Reads the file afresh and shows the topic, raising the window.
  void ShowContext(int context);
  int CurrentContext() const { return current_; }
  QString Text() const;

 private:
  void ShowPage(const QString& title, const QString& html);

  QString help_file_;
  QTextBrowser* browser_ = nullptr;
  int current_ = 0;
};

}  // namespace zumbra::app
