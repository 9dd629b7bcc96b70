#pragma once
// The application-wide keyboard hook: every key press of every window of the program passes
// here before any widget sees it, so the game's keys steer and fire whichever control has the
// focus. F1 over a highlighted menu item asks for that item's help topic.

#include <QObject>

#include <cstdint>
#include <functional>

namespace zumbra::app {

// The property of a QAction that holds its help context number.
inline constexpr char kHelpContextProperty[] = "helpContext";

class KeyboardHook : public QObject {
  Q_OBJECT

 public:
  // Answers whether the key-down was taken (the event is then eaten).
  using MessageHandler = std::function<bool(std::uint16_t message, std::uint16_t key)>;
  using HelpHandler = std::function<void(int context)>;

  KeyboardHook(MessageHandler app_message, HelpHandler menu_help, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleMenuHelp(QEvent* event);

  MessageHandler app_message_;
  HelpHandler menu_help_;
};

}  // namespace zumbra::app
