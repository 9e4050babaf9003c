#pragma once

namespace ui {

// What a text input asks of the keyboard. The keyboard stand-in only
// records them; tests read them back.
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

enum class AutocorrectionType { Default, No, Yes };

// The keyboard's colours: light keys by default, dark ones for dark screens.
enum class KeyboardAppearance { Default, Dark, Light };

// The keyboard a text input asks for, kept alike by text fields and text
// views.
class TextInputTraits {
public:
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }
    AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(AutocapitalizationType type) { autocapitalization_ = type; }
    AutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(AutocorrectionType type) { autocorrection_ = type; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKeyAutomatically_ = enables; }

protected:
    TextInputTraits() = default;
    ~TextInputTraits() = default;

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    AutocapitalizationType autocapitalization_ = AutocapitalizationType::Sentences;
    AutocorrectionType autocorrection_ = AutocorrectionType::Default;
    bool enablesReturnKeyAutomatically_ = false;
};

} // namespace ui
