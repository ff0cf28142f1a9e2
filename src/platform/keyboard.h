// Keys: from the terminal in raw mode, or the bytes of standard input when it
// is not a terminal (one byte a key; end of input means no key is waiting).
#ifndef FOLIOSET_PLATFORM_KEYBOARD_H_
#define FOLIOSET_PLATFORM_KEYBOARD_H_

#include <functional>
#include <string>

namespace folioset::platform {

constexpr char kEscape = 27;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns at once: "" when no key is waiting, else one key (one character,
  // or two for a special key).
  virtual std::string poll() = 0;
  // Waits for a key; "" when no key can ever come (end of input).
  virtual std::string wait() = 0;
  // Drops the keys typed ahead (a no-op when keys come from a file or pipe,
  // whose bytes are the user's answers in order).
  virtual void discardWaiting() = 0;
  // True once no key can ever come again, so a poll can be skipped.
  virtual bool exhausted() const { return false; }
  // Standard input carries the data: keys come from the controlling
  // terminal from now on, or none come at all.
  virtual void leaveStandardInput() {}
};

// Standard input, or the controlling terminal once standard input carries
// the data. A terminal is put in non-canonical, non-echo mode for the
// keyboard's lifetime and restored on every way out.
class StdinKeyboard : public Keyboard {
 public:
  StdinKeyboard();
  ~StdinKeyboard() override;
  std::string poll() override;
  std::string wait() override;
  void discardWaiting() override;
  bool exhausted() const override { return atEnd_; }
  void leaveStandardInput() override;

  // Called before waiting for a key, so that a prompt written through a
  // buffered console is visible first.
  std::function<void()> beforeWait;

 private:
  std::string readKey(int timeoutMs);
  void useTerminal(int fd);
  int fd_ = 0;
  bool terminal_ = false;
  bool atEnd_ = false;
};

// A fixed sequence of keys, for tests.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::string keys = "") : keys_(std::move(keys)) {}
  std::string poll() override;
  std::string wait() override { return poll(); }
  void discardWaiting() override {}
  size_t remaining() const { return keys_.size() - next_; }

 private:
  std::string keys_;
  size_t next_ = 0;
};

// Restores the terminal if a keyboard changed it; safe in a signal handler.
void restoreTerminal();

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_KEYBOARD_H_
