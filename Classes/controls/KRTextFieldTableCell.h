#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTextFieldTableCell.h"

// A labelled text field in the application's style; the text in value grey.
class KRTextFieldTableCell : public SXTextFieldTableCell {
public:
    KRTextFieldTableCell(fnd::Passkey, std::string reuseIdentifier);
    ~KRTextFieldTableCell() override;

    static std::shared_ptr<KRTextFieldTableCell> initWithReuseIdentifier(std::string reuseIdentifier = {});

    std::string className() const override;
};
