/*
 * Declares a switch row that differs from its base in styling and class name; the factory supplies
 * an empty identifier when none is given.
 */
#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXSwitchTableCell.h"

// A labelled on/off switch in the application's style.
class KRSwitchTableCell : public SXSwitchTableCell {
public:
    KRSwitchTableCell(fnd::Passkey, std::string reuseIdentifier);
    ~KRSwitchTableCell() override;

    static std::shared_ptr<KRSwitchTableCell> initWithReuseIdentifier(std::string reuseIdentifier = {});

    std::string className() const override;
};
