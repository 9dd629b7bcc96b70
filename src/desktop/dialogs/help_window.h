#pragma once
// The help viewer: shows one topic of the help file by its context number, with links
// between topics and Back, Forward and Contents buttons over the topics seen. A missing file
// or topic is told in the window; nothing else is affected.

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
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

  // Reads the file afresh and shows the topic, raising the window; it becomes the newest topic
  // seen, and those Back had left behind are forgotten.
  void ShowContext(int context);
  void Back();
  void Forward();
  int CurrentContext() const { return current_; }
  QString Text() const;

 private:
  void Display(int context);
  void ShowPage(const QString& title, const QString& html);
  void UpdateButtons();

  QString help_file_;
  QTextBrowser* browser_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  std::vector<int> seen_;
  std::size_t at_ = 0;  // index in seen_ of the topic shown
  int current_ = 0;
};

}  // namespace zumbra::app
