#pragma once

#include <string>

namespace ui {

class SearchBar;

// What a search bar asks and tells while its text is edited. Every callback
// is optional; the questions answer yes by default.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // After the user changed the text (typing, deleting, clearing).
    virtual void searchBarTextDidChange(SearchBar&, const std::string& text) { (void)text; }
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

} // namespace ui
