#pragma once

#include <memory>

namespace kit {
class FormRoot;
}

// Builds the feedback form: e-mail address, subject, description and a
// Submit button that runs the showing controller's "submitAction:".
class SupportBuilder {
public:
    static std::shared_ptr<kit::FormRoot> create();
};
