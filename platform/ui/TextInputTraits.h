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

} // namespace ui
