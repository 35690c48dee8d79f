// TextInputTarget — a text field that takes the keyboard's typing while it is attached to the input
// router (InputRouter::attachTextInput). Typed text arrives as UTF-8 pieces as the platform composed
// them (a key, a dead-key accent, an input method's word); the field filters what it accepts.
#pragma once

#include <string>

namespace zen {

class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    /// One piece of typed text, UTF-8.
    virtual void insertText(const std::string& utf8) = 0;
    /// Backspace (and its auto-repeat).
    virtual void deleteBackward() = 0;
    /// Enter: the typing is done.
    virtual void submit() = 0;
};

/// Whether `text` is well-formed UTF-8 with no control characters (what a text event may carry).
bool isPrintableUtf8(const std::string& text);

}  // namespace zen
