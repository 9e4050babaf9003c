#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KRLabelValueTableCell;

// A settings row that names a choice and shows the one stored under its
// key; selecting it opens the list of choices. The settings screen and the
// first-run wizard's units page build their rows alike.
//
// Main thread only.
class ChoiceRow {
public:
    // A row labelled `label` whose list offers `choices`, nothing marked.
    static std::shared_ptr<KRLabelValueTableCell> make(const std::string& label,
                                                       const std::vector<std::string>& choices,
                                                       std::string reuseIdentifier = {});
    // Marks the choice whose index is stored under `key` (the first when
    // none is stored) and shows it as the row's value. A stored index
    // outside the choices marks none, and the value shows empty.
    static void markStored(KRLabelValueTableCell& row, std::string_view key);
};
