// TMVCompactString: a string field for values most owners never set (an item's hint). It is one
// pointer, null while the string is empty, so an unset value costs eight bytes instead of a
// full std::string in every item of a document.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// Each assignment keeps one invariant: FText is either null or points to a string of at least one
// character. empty() relies on it and tests only the pointer. Copies are deep, while a move hands
// the pointer over and leaves the source empty.
class TMVCompactString {
public:
  TMVCompactString() = default;
  explicit TMVCompactString(std::string_view Text) { Assign(Text); }
  TMVCompactString(const TMVCompactString& Source) { Assign(Source.View()); }
  TMVCompactString(TMVCompactString&&) noexcept = default;
  TMVCompactString& operator=(const TMVCompactString& Source) {
    if (this != &Source) Assign(Source.View());
    return *this;
  }
  TMVCompactString& operator=(TMVCompactString&&) noexcept = default;
  TMVCompactString& operator=(std::string_view Text) {
    Assign(Text);
    return *this;
  }
  // Takes over the argument's contents instead of copying the characters, and reuses the string
  // object already allocated when there is one.
  TMVCompactString& operator=(std::string&& Text) {
    if (Text.empty()) FText.reset();
    else if (FText) *FText = std::move(Text);
    else FText = std::make_unique<std::string>(std::move(Text));
    return *this;
  }
  // A literal converts equally well to string_view and to std::string, so without this overload
  // such an assignment would be ambiguous. Text must not be null.
  TMVCompactString& operator=(const char* Text) { return *this = std::string_view(Text); }

  bool empty() const { return !FText; }
  size_t size() const { return FText ? FText->size() : 0; }
  // The reference points into the owned string or to the shared empty one, so it must not be kept
  // across an assignment to this object.
  const std::string& str() const { return FText ? *FText : Empty(); }
  std::string_view View() const { return FText ? std::string_view(*FText) : std::string_view(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return View(); }

  friend bool operator==(const TMVCompactString& A, const TMVCompactString& B) { return A.View() == B.View(); }
  friend bool operator==(const TMVCompactString& A, std::string_view B) { return A.View() == B; }
  friend std::string operator+(const std::string& A, const TMVCompactString& B) { return A + B.str(); }
  friend std::string operator+(const TMVCompactString& A, const std::string& B) { return A.str() + B; }
  friend std::string operator+(const char* A, const TMVCompactString& B) { return A + B.str(); }
  friend std::string operator+(const TMVCompactString& A, const char* B) { return A.str() + B; }
  friend std::ostream& operator<<(std::ostream& Out, const TMVCompactString& S) { return Out << S.View(); }

private:
  static const std::string& Empty() {
    static const std::string None;
    return None;
  }
  // An empty text frees the allocation, which is what keeps null and empty the same state.
  void Assign(std::string_view Text) {
    if (Text.empty()) FText.reset();
    else if (FText) FText->assign(Text);
    else FText = std::make_unique<std::string>(Text);
  }

  std::unique_ptr<std::string> FText;
};
