#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
class PickerView;
class TextField;
} // namespace ui

// Changes the stored primary activity: a wheel of "Windsurf", "Kite",
// "Sail", "Fish" and "Other", where "Other" shows a field for the user's own
// word. Whatever the wheel shows when the screen goes away is stored as
// "primaryActivity", reported, and the side menu is rebuilt. Main thread.
class KRActivitySelectionViewController : public ui::ViewController,
                                          public ui::PickerViewDataSource,
                                          public ui::PickerViewDelegate,
                                          public ui::TextFieldDelegate {
public:
    explicit KRActivitySelectionViewController(fnd::Passkey);
    ~KRActivitySelectionViewController() override;

    // The screen of the interface file "ActivitySelectionView".
    static std::shared_ptr<KRActivitySelectionViewController> initWithView();

    std::string className() const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::optional<gfx::AttributedString>
    pickerViewAttributedTitleForRowForComponent(ui::PickerView& pickerView, long row,
                                                long component) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row, long component) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    const std::shared_ptr<ui::Label>& explainationText() const { return explainationText_; }
    const std::shared_ptr<ui::TextField>& otherTextField() const { return otherTextField_; }
    const std::shared_ptr<ui::PickerView>& activityPickerView() const { return activityPickerView_; }
    const std::vector<std::string>& activityStringArray() const { return activityStringArray_; }

    // The value the screen stores: the free text without surrounding blanks
    // and tabs for the last row, the row's word otherwise.
    std::string chosenActivity() const;
    // What leaving stores: the stored activity as it was when the user
    // changed neither the wheel nor the field, else chosenActivity().
    std::string activityToStore() const;

    static constexpr const char* kInterfaceFileName = "ActivitySelectionView";

private:
    std::shared_ptr<ui::Label> explainationText_;
    std::shared_ptr<ui::TextField> otherTextField_;
    std::shared_ptr<ui::PickerView> activityPickerView_;
    std::vector<std::string> activityStringArray_;
    // The stored activity the screen appeared with, and the row and field
    // text it showed for it.
    std::optional<std::string> shownActivity_;
    long shownRow_ = 0;
    std::string shownFieldText_;
};
